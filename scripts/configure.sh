#!/usr/bin/env bash
# Configures a Ninja build folder: a new one with the given settings and defaults, an
# existing one again only when one of the settings it must have differs (configuring an
# unchanged folder again would still cost seconds and, for the prefix, a rebuild).
# Usage: configure.sh FOLDER "NAME=VALUE... that must hold" "NAME=VALUE... for a new folder"
set -euo pipefail
folder=$1
read -ra must <<<"${2:-}"
read -ra fresh <<<"${3:-}"
cache=$folder/CMakeCache.txt
if [ -f "$folder/build.ninja" ] && [ -f "$cache" ]; then
  stale=()
  for setting in "${must[@]}"; do
    name=${setting%%=*}
    [ "$(sed -n "s/^$name:[A-Z]*=//p" "$cache")" = "${setting#*=}" ] || stale+=("-D$setting")
  done
  [ ${#stale[@]} -eq 0 ] && exit 0
  exec cmake -S . -B "$folder" "${stale[@]}"
fi
exec cmake -S . -B "$folder" -G Ninja "${fresh[@]/#/-D}" "${must[@]/#/-D}"
