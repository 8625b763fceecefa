#!/usr/bin/env bash
# The package checks of make test: the Debian package builds lintian-clean, holds the
# files it should, depends on runtime libraries only, would install with apt, and its
# program runs from a scratch root. BUILD is the build folder whose form files the
# package must hold. Each check ends in one line, "package <check>: passed|failed".
set -uo pipefail
build=${1:-build}
work=$(mktemp -d "${TMPDIR:-/tmp}/corvalin-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

report() {
  if [ "$2" -eq 0 ]; then echo "package $1: passed"; else echo "package $1: failed"; fi
}

scripts/deb.sh "$work"
report build $?
debs=("$work"/corvalin_*.deb)
[ -f "${debs[0]}" ] || exit 1
deb=${debs[0]}

expected_files() {
  printf '%s\n' ./usr/bin/corvalin ./usr/share/man/man1/corvalin.1.gz \
    ./usr/share/doc/corvalin/README.md ./usr/share/doc/corvalin/changelog.gz \
    ./usr/share/doc/corvalin/copyright
  for f in "$build"/*.KSL "$build"/*.Frm; do
    [ -f "$f" ] && echo "./usr/share/corvalin/$(basename "$f")"
  done
}
# Whether the README is compressed depends on its size, so both forms count.
packaged_files() {
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's/README\.md\.gz$/README.md/'
}
diff <(expected_files | sort) <(packaged_files | sort)
report "file list" $?

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
! grep -qE -- '-dev\b|gtest|gmock|benchmark|clang|tmux' <<<"$depends"
report "runtime dependencies" $?

apt-get install --simulate -qq "$deb" >"$work/apt.log" 2>&1
status=$?
[ $status -eq 0 ] || cat "$work/apt.log"
report "apt install" $status

dpkg-deb -x "$deb" "$work/root"
version=$("$work/root/usr/bin/corvalin" --version)
echo "$version"
[ "$version" = "corvalin $(dpkg-deb -f "$deb" Version)" ]
report "version from a scratch root" $?
