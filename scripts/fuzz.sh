#!/usr/bin/env bash
# Builds every fuzz/<name>.cpp with clang's libFuzzer and runs it for a bounded time
# on fuzz/corpus/<name>/ (new inputs go to a scratch folder, the kept corpus is not touched).
set -euo pipefail
out=${1:-build-fuzz}
seconds=${2:-20}
shopt -s nullglob
targets=(fuzz/*.cpp)
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
mkdir -p "$out"
for t in "${targets[@]}"; do
  name=$(basename "$t" .cpp)
  deps_file="fuzz/$name.sources"
  # A target lists the library sources it needs, one per line, in fuzz/<name>.sources.
  list=$(cat "$deps_file")
  clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -Isrc $t $list -o "$out/$name"
  mkdir -p "$out/$name.new" "fuzz/corpus/$name"
  echo "fuzzing $name for ${seconds}s"
  "$out/$name" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 \
    "$out/$name.new" "fuzz/corpus/$name" 2>"$out/$name.log" || { tail -50 "$out/$name.log"; exit 1; }
  tail -3 "$out/$name.log"
done
