// The least a program can do with a key, for bench/keys.sh: on a terminal in raw mode,
// each read's bytes are written straight back.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--raw") != 0 || !isatty(STDIN_FILENO)) {
    std::puts("bench_raw_echo: run by bench/keys.sh on a pseudo-terminal as: bench_raw_echo --raw");
    return 0;
  }
  termios t{};
  tcgetattr(STDIN_FILENO, &t);
  cfmakeraw(&t);
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
  char buf[4096];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0 || write(STDOUT_FILENO, buf, size_t(n)) != n) return 0;
  }
}
