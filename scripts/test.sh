#!/usr/bin/env bash
# make test: the plain suite, the sanitized suite, the fuzz runs and the package checks,
# each run whatever became of the others, then one line of counts over all of them.
# Scratch files and tmux sockets go to a scratch folder that is removed at the end.
set -uo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvalin-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch TMUX_TMPDIR=$scratch
passed=0
failed=0

# ctest ends with "N% tests passed, F tests failed out of T"; a suite that never got
# that far (a build error) counts as one failure.
count_suite() {
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  read -r bad total < <(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

# The fuzz and package scripts print one "<kind> <name>: passed|failed" line a run.
count_runs() {
  local good bad
  good=$(grep -cE '^(fuzz|package) .*: passed$' "$1")
  bad=$(grep -cE '^(fuzz|package) .*: failed$' "$1")
  passed=$((passed + good))
  failed=$((failed + bad))
  [ "$2" -ne 0 ] && [ "$bad" -eq 0 ] && failed=$((failed + 1))  # ended before reporting
}

# The plain and the sanitized suite build and run side by side: their build folders are
# apart, and every test gives its scratch files and tmux server names of its own. The
# sanitized suite's log is shown when the plain one has ended, so their lines do not mix.
make --no-print-directory asan >"$scratch/asan.log" 2>&1 &
asan=$!
make --no-print-directory unit 2>&1 | tee "$scratch/unit.log"
count_suite "$scratch/unit.log"
wait "$asan"
cat "$scratch/asan.log"
count_suite "$scratch/asan.log"
make --no-print-directory fuzz 2>&1 | tee "$scratch/fuzz.log"
count_runs "$scratch/fuzz.log" "${PIPESTATUS[0]}"
scripts/package-test.sh build 2>&1 | tee "$scratch/package.log"
count_runs "$scratch/package.log" "${PIPESTATUS[0]}"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
