#!/usr/bin/env bash
# The CPU a keystroke costs on an 80x25 pseudo-terminal, on every kind of screen (the main
# menu, the selection and picking windows of a 32,767-contact book, the record form and
# the memo editor), beside a raw echo of the same bytes (bench_raw_echo: a read and a
# write a key, the least any program can do) on a pseudo-terminal of its own set up the
# same way, and, on the lists, beside abook (Debian's package, installed here when missing
# as root) moving through the very same book. The three get each key in turn, so a change
# in the machine's load falls on all alike; the medians are given as ratios (goal: at
# most twice the raw echo's CPU), since times move between machines. Other work on the
# machine moves the ratios by a tenth or more: judge them on a quiet one.
set -euo pipefail
build=${1:-build}
exe="$build/corvalin"
for b in "$exe" "$build/bench_raw_echo" "$build/bench_contact_book"; do
  if [ ! -x "$b" ]; then echo "keys: $b is not built"; exit 0; fi
done
if ! command -v abook >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq abook >/dev/null || true
  fi
  command -v abook >/dev/null || echo "keys: abook is not installed (apt-get install abook); it is left out"
fi
python3 - "$(realpath "$exe")" "$(realpath "$build")" "$(dirname "$0")" <<'PY'
import atexit, os, shutil, statistics, subprocess, sys, tempfile

exe, build = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from pty_run import Run
# Everything on one processor, so each program wakes to the same caches whichever the
# kernel would have picked.
os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})
root = tempfile.mkdtemp(prefix="corvalin-keys.")
atexit.register(shutil.rmtree, root, True)
book = os.path.join(root, "book")
os.mkdir(book)
abook_file = os.path.join(root, "addressbook")
subprocess.run([os.path.join(build, "bench_contact_book"), book, "32767", abook_file], check=True)
open(os.path.join(root, "abookrc"), "w").close()


def run(args, keys, settle):
    """On its own pseudo-terminal in the book's folder, led to the screen by `keys`."""
    r = Run(args, book, root, settle)
    for k in keys:
        os.write(r.fd, k.encode())
        r.drain(settle)
    return r


UP, DOWN, F3, F4, BS = "\x1b[A", "\x1b[B", "\x1bOR", "\x1bOS", "\x7f"
LIST = [DOWN] * 16 + [UP] * 16   # the bar moves and, past the window's end, the list scrolls
TYPING = ["a", "b", "c", BS, BS, BS]
screens = [  # name, the keys that lead there, the keys measured, whether abook takes part
    ("main menu", ["x"], [DOWN, UP] * 8, False),
    ("selection window", ["x", "\r"], LIST, True),
    ("picking window", ["x", DOWN, "\r", F3], LIST, True),
    ("record form", ["x", DOWN, "\r"], TYPING, False),
    ("memo editor", ["x", "\r", "\r", F4], TYPING + [" ", BS], False),
]
ROUNDS = int(os.environ.get("ROUNDS", "4"))  # the first warms up

print("keys: CPU a keystroke on an 80x25 pseudo-terminal, medians as ratios (32,767 contacts)")
print(f"  {'screen':<18}{'keys':>6}{'CPU / raw echo':>16}{'goal':>7}{'CPU / abook':>13}{'time / abook':>14}")
failed = False
for name, path, keys, with_abook in screens:
    runs = [run([exe], path, 1.5), run([os.path.join(build, "bench_raw_echo"), "--raw"], [], 0.2)]
    if with_abook and shutil.which("abook"):
        runs.append(run(["abook", "--config", os.path.join(root, "abookrc"), "--datafile", abook_file], [], 1.5))
    samples = {r.name: [] for r in runs}
    for round in range(ROUNDS):
        for k in keys:
            for r in runs:
                s = r.key(k, 0.015)
                if round > 0:
                    samples[r.name].append(s)
    for r in runs:
        r.end()
    silent = sum(s.bytes == 0 for s in samples["corvalin"])
    if silent:
        sys.exit(f"keys: corvalin did not answer {silent} of the {name}'s keys")
    cpu = {n: statistics.median(s.cpu for s in v) for n, v in samples.items()}
    ms = {n: statistics.median(s.ms for s in v) for n, v in samples.items()}
    ratio = cpu["corvalin"] / cpu["bench_raw_echo"]
    met = ratio <= 2.0
    failed |= not met
    peer = (f"{cpu['corvalin'] / cpu['abook']:>13.2f}{ms['corvalin'] / ms['abook']:>14.2f}"
            if "abook" in cpu else f"{'':>13}{'':>14}")
    print(f"  {name:<18}{len(samples['corvalin']):>6}{ratio:>16.2f}{'<= 2':>7}{peer}{'' if met else '  MISSED'}")
sys.exit(1 if failed else 0)
PY
