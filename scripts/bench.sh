#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark executables and the bench/*.sh scripts.
set -uo pipefail
build=${1:-build}
for b in "$build"/bench_*; do [ -x "$b" ] && "$b"; done
for s in bench/*.sh; do [ -f "$s" ] && bash "$s" "$build"; done
