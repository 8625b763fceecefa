#!/usr/bin/env bash
# The whole program with 32,767 contacts on a pseudo-terminal: the peak memory of the
# process in the selection window and in Add/Update's picking window (VmHWM, goal under
# 6.5 MiB), and the CPU time from
# Enter on "View Records" until the window stands, in clock ticks (the transition's own
# pacing is sleep and costs no CPU; bench_records gives the CPU as a ratio to its floor).
set -euo pipefail
build=${1:-build}
exe="$build/corvalin"
if [ ! -x "$exe" ]; then echo "records: $exe is not built"; exit 0; fi
python3 - "$(realpath "$exe")" "$(dirname "$0")" <<'PY'
import fcntl, os, pty, select, shutil, struct, sys, tempfile, termios, time

exe = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from contacts import fill_directory
folder = tempfile.mkdtemp(prefix="corvalin-records.")
first = ["Ann", "Bob", "carl", "Dana", "Eve", "Fred", "gus", "Hal"]
last = ["Smith", "Jones", "Brown", "Lee", "Nguyen", "Garcia"]
fill_directory(exe, folder, ({"Name": f"{first[n * 7 % 8]} {last[n * 5 % 6]}",
                               "Company": f"Company {n * 31 % 100}", "Phone": f"555{n:07d}", "LD": "N"}
                              for n in range(32767)))

pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.chdir(folder)
    os.environ["TERM"] = "xterm-256color"
    os.execv(exe, [exe])

def drain(quiet):
    """Reads the terminal output until it has been quiet for `quiet` seconds."""
    while True:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            return
        try:
            if not os.read(fd, 65536):
                return
        except OSError:
            return

def cpu_ms():
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")

def status(key):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(key):
            return int(line.split()[1])
    return 0

drain(1.0)
os.write(fd, b"x")           # leave the title
drain(1.5)                   # main menu through its transition
menu_kib = status("VmHWM:")
before = cpu_ms()
os.write(fd, b"\r")          # View Records
drain(1.5)
cpu = cpu_ms() - before
peak_kib = status("VmHWM:")
os.write(fd, b"\x1b[21~")    # F10 back to the menu
drain(1.5)
# The picking window of Add/Update, its peak counted afresh from the main menu.
with open(f"/proc/{pid}/clear_refs", "w") as refs:
    refs.write("5")
os.write(fd, b"\x1b[B\r")     # Add/Update Records
drain(1.5)
os.write(fd, b"\x1bOR")       # F3: the picking window
drain(1.5)
picking_kib = status("VmHWM:")
os.write(fd, b"\x1b[21~")    # F10 leaves Add/Update
drain(1.5)
os.write(fd, b"\x1b[B" * 5 + b"\r")
drain(1.0)
os.waitpid(pid, 0)
shutil.rmtree(folder)
print("records: 32767 contacts, the list windows on an 80x25 pseudo-terminal")
print(f"  CPU from Enter to the selection window: {cpu:.0f} ms (clock-tick resolution)")
print(f"  peak memory (VmHWM), goal under 6.5 MiB: {peak_kib / 1024:.2f} MiB in the selection"
      f" window, {picking_kib / 1024:.2f} MiB in the picking window"
      f" ({menu_kib / 1024:.2f} MiB at the main menu)")
sys.exit(0 if max(peak_kib, picking_kib) < 6.5 * 1024 else 1)
PY
