#!/usr/bin/env bash
# Builds every fuzz/<name>.cpp against the core library with clang's libFuzzer (see
# cmake/fuzz.cmake) and runs it for a bounded time on fuzz/corpus/<name>/ (new inputs go
# to a scratch folder, the kept corpus is not touched). The targets run side by side, as
# many at once as there are processors. Each target ends in one line, "fuzz <name>:
# passed" or "fuzz <name>: failed".
set -uo pipefail
out=${1:-build-fuzz}
seconds=${2:-20}
shopt -s nullglob
targets=(fuzz/*.cpp)
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
if [ ! -f "$out/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVALIN_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
# The screen compiler runs during the build; a leak check there would only slow it.
if ! ASAN_OPTIONS=detect_leaks=0 cmake --build "$out" --target fuzz_targets -j "$(nproc)"; then
  for t in "${targets[@]}"; do echo "fuzz $(basename "$t" .cpp): failed"; done
  exit 1
fi
# One target's run; its report (the end of its log and its result line) goes to a file of
# its own, so targets run side by side do not mix their lines.
fuzz_one() {
  local name=$1 result=failed
  mkdir -p "$out/$name.new" "fuzz/corpus/$name"
  if "$out/fuzz_$name" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 \
    "$out/$name.new" "fuzz/corpus/$name" 2>"$out/$name.log"; then
    tail -3 "$out/$name.log"
    result=passed
  else
    tail -50 "$out/$name.log"
  fi
  echo "fuzz $name: $result"
}
# Each target is one process on one core: up to nproc of them run side by side, each for
# its own full time on its own corpus.
slots=$(nproc)
names=()
for t in "${targets[@]}"; do
  name=$(basename "$t" .cpp)
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n; done
  echo "fuzzing $name for ${seconds}s"
  fuzz_one "$name" >"$out/$name.report" &
done
wait
failures=0
for name in "${names[@]}"; do
  cat "$out/$name.report"
  grep -qx "fuzz $name: passed" "$out/$name.report" || failures=$((failures + 1))
done
[ $failures -eq 0 ]
