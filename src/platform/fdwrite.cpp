#include "platform/fdwrite.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace vpc {
namespace {

int millisSince(const timespec& start) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

}  // namespace

WriteResult writeAllBy(int fd, const char* data, size_t size, int limitMillis) {
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  WriteResult r;
  while (r.written < size) {
    // Room first, so a blocking descriptor cannot hold the write past the deadline.
    const int left = limitMillis - millisSince(start);
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, left > 0 ? left : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return {WriteEnd::TimedOut, r.written, 0};
    if (ready < 0) return {WriteEnd::Failed, r.written, errno};
    const bool hungUp = p.revents & (POLLERR | POLLHUP | POLLNVAL);
    const ssize_t w = ::write(fd, data + r.written, size - r.written);
    if (w > 0) {
      r.written += static_cast<size_t>(w);
      continue;
    }
    const int err = w < 0 ? errno : 0;
    if (hungUp) return {WriteEnd::HungUp, r.written, err};
    if (err != EINTR && err != EAGAIN) return {WriteEnd::Failed, r.written, err};
    // A descriptor that shows room yet takes nothing must not keep us past the deadline.
    if (millisSince(start) >= limitMillis) return {WriteEnd::TimedOut, r.written, 0};
  }
  return r;
}

}  // namespace vpc
