#!/usr/bin/env bash
# The exchange commands on 32,767 contacts, as a user runs them: --export vcard and csv
# and --import of each into an empty folder (goal under 300 ms and 64 MiB each, and at
# most abook's time and peak memory, measured in the same run: medians of interleaved
# rounds, as ratios ours/abook's), the import of the cards again into the folder that
# holds them (every one unchanged), the export to a folder of cards and its import, and
# --find (goal under 50 ms). Those last are the best wall time of five runs and the
# largest peak memory.
set -euo pipefail
build=${1:-build}
exe="$build/corvalin"
if [ ! -x "$exe" ]; then echo "exchange: $exe is not built"; exit 0; fi
python3 - "$(realpath "$exe")" "$(dirname "$0")" <<'PY'
import os, shutil, subprocess, sys, tempfile, time

exe = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from contacts import fill_directory, sample_contact
root = tempfile.mkdtemp(prefix="corvalin-exchange.")
full = os.path.join(root, "full")
os.mkdir(full)
fill_directory(exe, full, (sample_contact(n) for n in range(32767)))

def run(args, folder, stdin=None, fresh=True):
    """Best wall time in ms of five runs, and the peak memory in MiB of any run."""
    best, peak = 1e9, 0
    for attempt in range(5):
        target = folder
        if args[0] == "--export" and args[1].endswith("/"):  # a folder of cards made anew
            shutil.rmtree(args[1], ignore_errors=True)
        if args[0] == "--import" and fresh:  # each import goes into an empty folder
            target = os.path.join(root, f"import{attempt}")
            shutil.rmtree(target, ignore_errors=True)
            os.mkdir(target)
        start = time.perf_counter()
        with open(os.devnull, "wb") as null:
            child = subprocess.Popen([exe, "--dir", target] + args, stdout=null)
            _, status, usage = os.wait4(child.pid, 0)
        best = min(best, (time.perf_counter() - start) * 1000)
        peak = max(peak, usage.ru_maxrss / 1024)
        if os.waitstatus_to_exitcode(status) not in ((0, 1) if args[0] == "--find" else (0,)):
            sys.exit(f"exchange: corvalin {' '.join(args)} failed")
    return best, peak

peak_memory = os.path.join(os.path.dirname(exe), "bench_peak_memory")
def once(argv):
    """Wall ms and peak MiB of one run, its output thrown away."""
    done = subprocess.run([peak_memory] + argv, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"exchange: {' '.join(argv)} failed")
    ms, kib = done.stdout.split()
    return float(ms), int(kib) / 1024

failed = False
print("exchange: 32767 contacts" + ("" if shutil.which("abook") else " (abook is not installed: no ratios)"))
files = {}
for fmt in ("vcard", "csv"):
    files[fmt] = os.path.join(root, "all." + fmt)
    with open(files[fmt], "wb") as out:
        subprocess.run([exe, "--dir", full, "--export", fmt], stdout=out, check=True)
# abook's own data file of the same contacts, made once from our export.
book = os.path.join(root, "addressbook")
abook = shutil.which("abook")
if abook:
    subprocess.run([abook, "--convert", "--informat", "vcard", "--infile", files["vcard"],
                    "--outformat", "abook", "--outfile", book], check=True, stdout=subprocess.DEVNULL)
steps = []  # label, our argv (by round), abook's argv
for fmt in ("vcard", "csv"):
    steps.append((f"--export {fmt}", lambda r, fmt=fmt: [exe, "--dir", full, "--export", fmt],
                  [abook, "--convert", "--informat", "abook", "--infile", book, "--outformat", fmt,
                   "--outfile", "/dev/stdout"]))
    steps.append((f"--import {fmt}", lambda r, fmt=fmt: [exe, "--dir", os.path.join(root, f"import{r}"),
                                                         "--import", files[fmt]],
                  [abook, "--convert", "--informat", fmt, "--infile", files[fmt], "--outformat", "abook",
                   "--outfile", "/dev/stdout"]))
rounds = int(os.environ.get("ROUNDS", "7"))
ours = {label: [] for label, _, _ in steps}
theirs = {label: [] for label, _, _ in steps}
for r in range(rounds):
    for label, argv, peer in steps:
        if label.startswith("--import"):  # each import goes into an empty folder
            target = os.path.join(root, f"import{r}")
            shutil.rmtree(target, ignore_errors=True)
            os.mkdir(target)
        ours[label].append(once(argv(r)))
        if abook:
            theirs[label].append(once(peer))
def median(values):
    values = sorted(values)
    return values[len(values) // 2]
for label, _, _ in steps:
    ms, mib = median([t for t, _ in ours[label]]), max(m for _, m in ours[label])
    ok = ms < 300 and mib < 64
    line = f"  {label:15} {ms:6.0f} ms (goal under 300), peak {mib:5.1f} MiB (goal under 64)"
    if theirs[label]:
        ams, amib = median([t for t, _ in theirs[label]]), max(m for _, m in theirs[label])
        ok = ok and ms <= ams and mib <= amib
        line += f"; {ms / ams:.2f}x abook's time ({ams:.0f} ms), {mib / amib:.2f}x its memory ({amib:.1f} MiB) (goal 1.00)"
    failed |= not ok
    print(line)
cards = os.path.join(root, "cards")
for label, args, fresh in (("--import again", ["--import", os.path.join(root, "all.vcard")], False),
                           ("--export folder", ["--export", cards + "/"], True),
                           ("--import folder", ["--import", cards], True)):
    ms, mib = run(args, full, fresh=fresh)
    # A folder is a file a contact: the file system's own work for 32,767 of them.
    goal = 2000 if "folder" in label else 300
    ok = ms < goal and mib < 64
    failed |= not ok
    print(f"  {label:15} {ms:6.0f} ms (goal under {goal}), peak {mib:5.1f} MiB (goal under 64)")
for text in ("5550199", "smith"):
    ms, _ = run(["--find", text], full)
    failed |= ms >= 50
    print(f"  --find {text:8} {ms:6.1f} ms (goal under 50)")
shutil.rmtree(root)
sys.exit(1 if failed else 0)
PY
