#!/usr/bin/env bash
# --sync on 32,767 contacts: the first sync into an empty folder of cards (goal: a few
# times a folder export, here under 3 times the least any folder export does, the export's
# cards written one file each through a scratch file and a rename), and a sync in which
# nothing changed (goal under 1 s: no card already seen is read again). The best wall
# time of three runs.
set -euo pipefail
build=${1:-build}
exe="$build/corvalin"
if [ ! -x "$exe" ]; then echo "sync: $exe is not built"; exit 0; fi
python3 - "$(realpath "$exe")" "$(dirname "$0")" <<'PY'
import os, shutil, subprocess, sys, tempfile, time

exe = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from contacts import fill_directory, sample_contact
root = tempfile.mkdtemp(prefix="corvalin-sync.")
full = os.path.join(root, "full")
os.mkdir(full)
fill_directory(exe, full, (sample_contact(n) for n in range(32767)))

def timed(args, expect=(0,)):
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        code = subprocess.run([exe] + args, stdout=null).returncode
    if code not in expect:
        sys.exit(f"sync: corvalin {' '.join(args)} exited with {code}")
    return (time.perf_counter() - start) * 1000

def best(make, args):
    runs = []
    for attempt in range(3):
        make(attempt)
        runs.append(timed(args(attempt)))
    return min(runs)

export = best(lambda a: None, lambda a: ["--dir", full, "--export", "vcard"])
text = subprocess.run([exe, "--dir", full, "--export", "vcard"], check=True, capture_output=True).stdout
split = [b"BEGIN:VCARD" + c for c in text.split(b"BEGIN:VCARD")[1:]]
def folder_export():
    folder = tempfile.mkdtemp(dir=root)
    start = time.perf_counter()
    for n, card in enumerate(split):
        scratch = os.path.join(folder, f".scratch{n}")
        fd = os.open(scratch, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        os.write(fd, card)
        os.close(fd)
        os.rename(scratch, os.path.join(folder, f"{n}.vcf"))
    took = (time.perf_counter() - start) * 1000
    shutil.rmtree(folder)
    return took
folder = min(folder_export() for _ in range(3))
def fresh(attempt):
    for d in (f"data{attempt}", f"cards{attempt}"):
        shutil.rmtree(os.path.join(root, d), ignore_errors=True)
    shutil.copytree(full, os.path.join(root, f"data{attempt}"))
    os.mkdir(os.path.join(root, f"cards{attempt}"))
sync_args = lambda a: ["--dir", os.path.join(root, f"data{a}"), "--sync", os.path.join(root, f"cards{a}")]
first_sync = best(fresh, sync_args)
same = min(timed(sync_args(0)) for _ in range(3))
cards = len(os.listdir(os.path.join(root, "cards0")))
print(f"sync: 32767 contacts, {cards} cards")
print(f"  --export vcard        {export:7.0f} ms (to standard output)")
print(f"  cards one file each   {folder:7.0f} ms (the least a folder export does)")
print(f"  first --sync          {first_sync:7.0f} ms ({first_sync / folder:.1f} times that, goal under 3)")
print(f"  --sync, nothing new   {same:7.0f} ms (goal under 1000)")
shutil.rmtree(root)
sys.exit(0 if same < 1000 and first_sync < 3 * folder and cards == 32767 else 1)
PY
