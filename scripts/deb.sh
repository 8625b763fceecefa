#!/usr/bin/env bash
# Builds the Debian package from a scratch copy of the working tree (dpkg-buildpackage
# writes into the tree and into the folder above it), checks it with lintian and leaves
# corvalin_<version>_<arch>.deb in the folder given.
set -euo pipefail
out=$(realpath "${1:-.}")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvalin-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/src"
# Tracked and new files as they stand, without the ignored build folders.
git ls-files -z -co --exclude-standard |
  tar --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -xf - -C "$scratch/src"
echo "building the Debian package"
if ! (cd "$scratch/src" && dpkg-buildpackage -b -us -uc -j"$(nproc)") >"$scratch/build.log" 2>&1; then
  tail -40 "$scratch/build.log"
  exit 1
fi
# As root lintian says so on every run; that line is no finding.
lintian --fail-on error,warning "$scratch"/*.changes 2>&1 | { grep -v 'running with root privileges' || true; }
rm -f "$out"/corvalin_*.deb
cp "$scratch"/corvalin_*.deb "$out/"
ls "$out"/corvalin_*.deb
