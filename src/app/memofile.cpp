#include "app/memofile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "console/replacefile.h"
#include "exchange/text.h"
#include "platform/cp437.h"
#include "platform/vpc_disk.h"

namespace corvalin {

namespace {

// More than a full memo can hold is refused before it is read.
constexpr off_t kMaxBytes = 1 << 20;

bool failure(std::string& why, int err) {
  why = err == ENOENT ? "there is no such file" : console::fileFailureReason(err);
  return false;
}

// One line's text with its tabs as blanks to the next stop, each piece converted alone
// so that the stops fall on the converted columns.
std::string lineText(std::string_view raw, size_t tabWidth) {
  TextCounts counts;
  std::string out;
  for (size_t at = 0;;) {
    const size_t tab = raw.find('\t', at);
    out += textFileToCp437(raw.substr(at, tab == std::string_view::npos ? tab : tab - at), counts);
    if (tab == std::string_view::npos) return out;
    out.resize((out.size() / tabWidth + 1) * tabWidth, ' ');
    at = tab + 1;
  }
}

}  // namespace

std::string memoFileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += vpc::cp437TextToUtf8(line) + "\r\n";
  return bytes;
}

bool readMemoFile(const std::string& path, size_t maxLines, int tabWidth,
                  std::vector<std::string>& lines, std::string& why) {
  // Not blocking: a FIFO without a writer is refused, not waited for.
  const int fd = vpc::diskOpen(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failure(why, errno);
  struct stat st {};
  std::string bytes;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    ok = false;
  } else if (ok && !S_ISREG(st.st_mode)) {
    why = "it is not a regular file";
  } else if (ok && st.st_size > kMaxBytes) {
    why = "it holds more than a memo's " + std::to_string(maxLines) + " lines";
  } else if (ok) {
    bytes.resize(size_t(st.st_size));
    const ssize_t got = vpc::diskRead(fd, bytes.data(), bytes.size());
    ok = got >= 0;
    bytes.resize(ok ? size_t(got) : 0);
  }
  const int err = errno;
  vpc::diskClose(fd);
  if (!ok) return failure(why, err);
  if (!why.empty()) return false;
  lines.clear();
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find_first_of("\r\n", at);
    lines.push_back(lineText(std::string_view(bytes).substr(at, end == std::string::npos ? end : end - at),
                             size_t(std::max(tabWidth, 1))));
    if (end == std::string::npos) break;
    at = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    if (lines.size() > maxLines) break;
  }
  if (lines.size() > maxLines) {
    why = "it holds more than a memo's " + std::to_string(maxLines) + " lines";
    return false;
  }
  return true;
}

}  // namespace corvalin
