#!/usr/bin/env bash
# Builds every fuzz/<name>.cpp with clang's libFuzzer and runs it for a bounded time
# on fuzz/corpus/<name>/ (new inputs go to a scratch folder, the kept corpus is not touched).
# Each target ends in one line, "fuzz <name>: passed" or "fuzz <name>: failed".
set -uo pipefail
out=${1:-build-fuzz}
seconds=${2:-20}
shopt -s nullglob
targets=(fuzz/*.cpp)
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
mkdir -p "$out"
failures=0
for t in "${targets[@]}"; do
  name=$(basename "$t" .cpp)
  # A target lists the library sources it needs, one per line, in fuzz/<name>.sources.
  list=$(cat "fuzz/$name.sources")
  result=failed
  # shellcheck disable=SC2086 # the source list is split into words on purpose
  if clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -Isrc "$t" $list -o "$out/$name"; then
    mkdir -p "$out/$name.new" "fuzz/corpus/$name"
    echo "fuzzing $name for ${seconds}s"
    if "$out/$name" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 \
      "$out/$name.new" "fuzz/corpus/$name" 2>"$out/$name.log"; then
      tail -3 "$out/$name.log"
      result=passed
    else
      tail -50 "$out/$name.log"
    fi
  fi
  echo "fuzz $name: $result"
  [ $result = passed ] || failures=$((failures + 1))
done
[ $failures -eq 0 ]
