"""A program on its own 80x25 pseudo-terminal, for the benchmarks that drive the
full-screen program and its peers key by key: the CPU each key costs it (all its threads,
from the scheduler's own count), when its answer's last byte came and how many bytes."""
import collections, fcntl, os, pty, select, signal, struct, termios, time

Answer = collections.namedtuple("Answer", "ms cpu bytes")


def tasks(pid):
    return [f"/proc/{pid}/task/{t}" for t in os.listdir(f"/proc/{pid}/task")]


def cpu_us(pid):
    return sum(int(open(t + "/schedstat").read().split()[0]) for t in tasks(pid)) / 1000


def switches(pid):
    total = 0
    for t in tasks(pid):
        for line in open(t + "/status"):
            if "ctxt_switches:" in line:
                total += int(line.split()[1])
    return total


class Run:
    """`args` run in `folder` with `home` as its home, left to settle for `settle` s."""

    def __init__(self, args, folder, home, settle):
        self.name = os.path.basename(args[0])
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(folder)
            os.environ.update(TERM="xterm-256color", HOME=home, LC_ALL="C.UTF-8", CORVALIN_SOUND="off")
            os.execvp(args[0], args)
        self.drain(settle)

    def drain(self, quiet):
        """Reads until the line has been quiet for `quiet` s: the time of the last byte, the bytes."""
        last, count = time.perf_counter(), 0
        while select.select([self.fd], [], [], quiet)[0]:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                break
            if not data:
                break
            last, count = time.perf_counter(), count + len(data)
        return last, count

    def key(self, k, quiet):
        """The key's Answer, the line quiet for `quiet` s after it."""
        cpu = cpu_us(self.pid)
        sent = time.perf_counter()
        os.write(self.fd, k.encode())
        last, count = self.drain(quiet)
        return Answer((last - sent) * 1000, cpu_us(self.pid) - cpu, count)

    def rest(self, seconds):
        """The CPU in ms a second and the wake-ups a second while nothing is sent."""
        cpu, woken, start = cpu_us(self.pid), switches(self.pid), time.perf_counter()
        self.drain(seconds)
        elapsed = time.perf_counter() - start
        return (cpu_us(self.pid) - cpu) / 1000 / elapsed, (switches(self.pid) - woken) / elapsed

    def end(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)
