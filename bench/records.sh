#!/usr/bin/env bash
# The whole program with 32,767 contacts (the realistic book of bench/contact_book.h) on a
# pseudo-terminal: the CPU from Enter on "View Records" until the window stands and from
# F3 on the record form until the picking window stands, beside abook (Debian's package)
# loading the very same book until its list stands, and the peak memory of each (VmHWM;
# corvalin's goal under 6.5 MiB). The transition's own pacing is sleep and costs no CPU;
# bench_records gives the list's CPU as a ratio to its floor.
set -euo pipefail
build=${1:-build}
exe="$build/corvalin"
if [ ! -x "$exe" ] || [ ! -x "$build/bench_contact_book" ]; then echo "records: $exe is not built"; exit 0; fi
python3 - "$(realpath "$exe")" "$(realpath "$build")" <<'PY'
import fcntl, os, pty, select, shutil, struct, subprocess, sys, tempfile, termios, time

exe, build = sys.argv[1], sys.argv[2]
folder = tempfile.mkdtemp(prefix="corvalin-records.")
abook_file = os.path.join(folder, "addressbook")
subprocess.run([os.path.join(build, "bench_contact_book"), folder, "32767", abook_file], check=True)
open(os.path.join(folder, "abookrc"), "w").close()


def start(args):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(folder)
        os.environ.update(TERM="xterm-256color", HOME=folder, CORVALIN_SOUND="off")
        os.execvp(args[0], args)
    return pid, fd


def drain(fd, quiet):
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


def cpu_ms(pid):
    return int(open(f"/proc/{pid}/schedstat").read().split()[0]) / 1e6


def status(pid, key):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(key):
            return int(line.split()[1])
    return 0


abook = None
if shutil.which("abook"):
    apid, afd = start(["abook", "--config", os.path.join(folder, "abookrc"), "--datafile", abook_file])
    drain(afd, 1.5)
    abook = (cpu_ms(apid), status(apid, "VmHWM:"))
    os.kill(apid, 9)
    os.waitpid(apid, 0)
    os.close(afd)

pid, fd = start([exe])
drain(fd, 1.0)
os.write(fd, b"x")           # leave the title
drain(fd, 1.5)                   # main menu through its transition
menu_kib = status(pid, "VmHWM:")
before = cpu_ms(pid)
os.write(fd, b"\r")          # View Records
drain(fd, 1.5)
cpu = cpu_ms(pid) - before
peak_kib = status(pid, "VmHWM:")
os.write(fd, b"\x1b[21~")    # F10 back to the menu
drain(fd, 1.5)
# The picking window of Add/Update, its peak counted afresh from the main menu.
with open(f"/proc/{pid}/clear_refs", "w") as refs:
    refs.write("5")
os.write(fd, b"\x1b[B\r")     # Add/Update Records
drain(fd, 1.5)
before = cpu_ms(pid)
os.write(fd, b"\x1bOR")       # F3: the picking window
drain(fd, 1.5)
picking_cpu = cpu_ms(pid) - before
picking_kib = status(pid, "VmHWM:")
os.write(fd, b"\x1b[21~")    # F10 leaves Add/Update
drain(fd, 1.5)
os.write(fd, b"\x1b[B" * 5 + b"\r")
drain(fd, 1.0)
os.waitpid(pid, 0)
shutil.rmtree(folder)
print("records: 32767 contacts, the list windows on an 80x25 pseudo-terminal, beside abook")
peer = f", {cpu / abook[0]:.2f}x abook's CPU to its list" if abook else ""
print(f"  CPU from Enter to the selection window: {cpu:.1f} ms{peer}")
peer = f", {picking_cpu / abook[0]:.2f}x abook's" if abook else ""
print(f"  CPU from F3 to the picking window: {picking_cpu:.1f} ms{peer}")
peer = f", {max(peak_kib, picking_kib) / abook[1]:.2f}x abook's {abook[1] / 1024:.2f} MiB" if abook else ""
print(f"  peak memory (VmHWM), goal under 6.5 MiB: {peak_kib / 1024:.2f} MiB in the selection"
      f" window, {picking_kib / 1024:.2f} MiB in the picking window"
      f" ({menu_kib / 1024:.2f} MiB at the main menu){peer}")
sys.exit(0 if max(peak_kib, picking_kib) < 6.5 * 1024 else 1)
PY
