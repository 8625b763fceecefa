#!/usr/bin/env bash
# Installs the Debian packages one kind of work needs, when missing:
#   deps.sh program   building the program (make run, make install)
#   deps.sh deb       that and the Debian packaging tools (make deb)
#   deps.sh test      all of that and the test tools (make test)
# As root it runs apt-get; otherwise it prints the command and fails.
set -euo pipefail
program=(cmake ninja-build g++ pkg-config libncurses-dev libphonenumber-dev)
deb=(debhelper dpkg-dev fakeroot lintian)
tests=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev tmux ncurses-term baresip-core
       khard abook python3-vobject vdirsyncer xandikos strace)
case ${1:-test} in
  program) packages=("${program[@]}") ;;
  deb) packages=("${program[@]}" "${deb[@]}") ;;
  test) packages=("${program[@]}" "${deb[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 program|deb|test" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
