// corv.dir is outside data too: any record, with any UID corv.uid can keep, must make a
// card within the room made for it, of CR LF lines of at most 75 octets, that reads back
// as one card.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "contacts/identities.h"
#include "exchange/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  corvalin::ContactRecord r = corvalin::blankContact();
  const size_t recordBytes = std::min(size, sizeof r);
  std::memcpy(&r, data, recordBytes);
  const std::string_view uid(reinterpret_cast<const char*>(data) + recordBytes, size - recordBytes);
  if (!uid.empty() && !corvalin::keepableUid(uid)) return 0;
  const std::string card = corvalin::vcardOf(r, uid);
  for (size_t at = 0, end; at < card.size(); at = end + 2) {
    end = card.find("\r\n", at);
    if (end == std::string::npos || end - at > 75) std::abort();
  }
  int32_t cards = 0;
  corvalin::readVCards(card, [&cards](const corvalin::ContactDraft&) { ++cards; });
  if (cards != 1) std::abort();
  return 0;
}
