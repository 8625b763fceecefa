#!/usr/bin/env bash
# Runs each screen transition on the terminal host under a pseudo-terminal and reports
# its duration against the expected pace (goal: within 25%) and the bytes it sent.
set -euo pipefail
build=${1:-build}
exe="$build/bench_transitions"
if [ ! -x "$exe" ]; then echo "transitions: $exe is not built"; exit 0; fi
python3 - "$exe" <<'PY'
import fcntl, os, pty, struct, sys, tempfile, termios, time

exe = sys.argv[1]
handle, results = tempfile.mkstemp(prefix="transitions.")
os.close(handle)
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.environ["TERM"] = "xterm-256color"
    os.environ.pop("NO_COLOR", None)
    os.execv(exe, [exe, results])

chunks = []  # (monotonic microseconds, bytes)
while True:
    try:
        data = os.read(fd, 65536)
    except OSError:
        break
    if not data:
        break
    chunks.append((time.monotonic() * 1e6, len(data)))
_, status = os.waitpid(pid, 0)
with open(results) as f:
    runs = [tuple(int(v) for v in line.split()) for line in f if line.strip()]
os.unlink(results)
if status != 0 or not runs:
    sys.exit(f"transitions: the driver failed (status {status})")

tick = 1000 / 18.2065  # ms
unit = tick / 44
calibration = 1.5 * tick  # the delay count is measured over one to two tick changes
names = {0: "over the screen", 1: "cleared first", 2: "split", 3: "dissolve",
         4: "exploding box", 5: "from the top", 6: "from the left", 7: "from the right",
         8: "from the bottom", 9: "wipe", 10: "blinds", 11: "over from the left"}
paced = {2: 819 * unit, 4: 220 * unit + calibration, 5: 24 * tick, 8: 24 * tick,
         9: 711 * unit, 10: 10 * tick}
print("transitions on an 80x25 pseudo-terminal (goal: paced ones within 25% of the figure)")
print(f"{'code':>4}  {'transition':<24}{'ms':>8}{'figure':>9}{'off':>7}  {'bytes':>7}")
failed = 0
seen = set()
for code, start, end in runs:
    ms = (end - start) / 1000
    sent = sum(n for t, n in chunks if start <= t <= end + 100000)
    measuring = code in (2, 9) and not (seen & {2, 9})
    name = names[code] + (" (measuring)" if measuring else "")
    figure = paced.get(code)
    if measuring:
        figure += calibration
    seen.add(code)
    if figure is None:
        print(f"{code:>4}  {name:<24}{ms:>8.1f}{'-':>9}{'':>7}  {sent:>7}")
        continue
    off = (ms - figure) / figure * 100
    verdict = "ok" if abs(off) <= 25 else "SLOW" if off > 0 else "FAST"
    failed += verdict != "ok"
    print(f"{code:>4}  {name:<24}{ms:>8.1f}{figure:>9.1f}{off:>+6.0f}%  {sent:>7}  {verdict}")
sys.exit(1 if failed else 0)
PY
