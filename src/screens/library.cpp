// Sizing, loading and searching a screen library. Everything a later step relies on is
// checked here, once: the directory, each entry and its image.
#include "screens/library.h"

#include "console/dosfile.h"
#include "screens/imagecheck.h"

namespace scrndisp {

namespace {

constexpr uint16_t kSignature = 26;
// The words begin at file byte 7, so the signature, word 1, lies at 7 + 2 = 9.
constexpr int32_t kSignatureOffset = 9;
constexpr int kHeaderWords = 7, kEntryWords = 7, kNameBytes = 8;
constexpr int kTallestScreen = 50;

void addExtension(std::string& fileName) {
  if (fileName.find('.') == std::string::npos) fileName += ".KSL";
}

// A file of 108 bytes gives (108 - 8) / 2 = 50 words. Sizes under 8 are caught first, as the
// subtraction would go negative.
int32_t wordsOfFile(const std::string& fileName) {
  const int32_t size = console::fileSize(fileName);
  return size < 8 ? 0 : (size - 8) / 2;
}

// A failed open, seek or read ends as 0, which differs from kSignature, so the caller needs just
// one comparison.
uint16_t readSignature(const std::string& fileName) {
  int16_t handle = -1;
  console::fileOpen(fileName, handle);
  if (handle < 0) return 0;
  uint16_t signature = 0;
  console::fileSeek(handle, kSignatureOffset);
  if (!console::dosError()) console::fileReadInto(handle, &signature, sizeof signature);
  if (console::dosError()) signature = 0;
  console::fileClose(handle);
  return signature;
}

uint8_t highByte(uint16_t w) { return uint8_t(w >> 8); }

bool entryFits(std::span<const uint16_t> library, int32_t words, int32_t count, int i) {
  const int at = kEntryWords * i;
  const int32_t start = library[size_t(at)], length = library[size_t(at + 1)];
  const int rows = highByte(library[size_t(at + 2)]);
  if (rows != 25 && rows != 43 && rows != 50) return false;
  // An image may not overlap the directory: with 3 entries the first word free for one is 7 + 7 *
  // 3 = 28. Two words is the least length because the rectangle alone takes four bytes. The sum is
  // formed in 32 bits, so two 16-bit values cannot wrap.
  if (start < kHeaderWords + kEntryWords * count || length < 2 || start + length > words)
    return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(library.data() + start);
  return checkedImageLength(bytes, size_t(length) * 2, kTallestScreen).has_value();
}

// The loaded words hold a directory that fits and entries whose images lie whole
// inside the file.
bool libraryFits(std::span<const uint16_t> library, int32_t words) {
  // Must come before the count is read from word 0; the next test then keeps the directory reads
  // of entryFits inside the loaded words.
  if (words < kHeaderWords) return false;
  const int16_t count = int16_t(library[0]);
  if (count < 0 || kHeaderWords + kEntryWords * int32_t(count) > words) return false;
  for (int i = 1; i <= count; ++i)
    if (!entryFits(library, words, count, i)) return false;
  return true;
}

// A given name shorter than eight characters is filled up with NULs, so "MENU" matches an entry of
// MENU and four NULs, and so does "MENU  ". An entry padded with blanks does not match "MENU".
bool nameMatches(const uint8_t* entryName, const std::string& given) {
  for (size_t p = 0; p < kNameBytes; ++p) {
    const uint8_t e = entryName[p];
    const uint8_t g = p < given.size() ? uint8_t(given[p]) : 0;
    if (e == g) continue;
    return e == 0 && g == ' ';
  }
  return true;
}

}  // namespace

int32_t librarySize(std::string& fileName) {
  addExtension(fileName);
  if (!console::fileExists(fileName)) return 0;
  const int32_t words = wordsOfFile(fileName);
  return words > 0 ? words : 0;
}

void loadLibrary(std::string& fileName, std::span<uint16_t> library, int16_t& status) {
  status = -1;
  addExtension(fileName);
  if (!console::fileExists(fileName)) return;
  const int32_t words = wordsOfFile(fileName);
  // The array needs one element more than the file has words. The size is made signed before the
  // subtraction, so an empty array gives -1 and not a huge number.
  if (words < 2 || words > kLargestLibraryWords || int64_t(library.size()) - 1 < words) return;
  if (readSignature(fileName) != kSignature) return;
  console::loadImageFile(fileName, library.data(), uint32_t(words) * 2);
  if (console::dosError() || !libraryFits(library, words)) return;
  status = 0;
}

int16_t findLibraryScreen(const std::string& screenName, std::span<const uint16_t> library) {
  if (library.empty()) return 0;
  const int16_t count = int16_t(library[0]);
  // The second condition keeps the name read inside the array even if the count claims more
  // entries than fit; a negative count ends the loop at once.
  for (int i = 1; i <= count && size_t(kEntryWords * i + kEntryWords) <= library.size(); ++i) {
    const auto* name = reinterpret_cast<const uint8_t*>(library.data() + kEntryWords * i + 3);
    if (nameMatches(name, screenName)) return int16_t(i);
  }
  return 0;
}

}  // namespace scrndisp
