// corv.uid: a stable identity (a UID) for every contact of corv.dir, which corv.dir's
// fixed records have no room for. One line a record, in the directory's order: the
// record's fingerprint, the fingerprint it had before a change in progress, and the UID.
// Only the directory module writes it, in the same step as corv.dir. After a crash
// between the two files the lines are paired with the records again by content, so a
// contact keeps its UID and no contact is ever given another's.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/records.h"

namespace corvalin {

struct IdentityLine {
  uint64_t now = 0;     // the fingerprint of the record as it is
  uint64_t before = 0;  // as it was before the change being stored; `now` otherwise
  std::string uid;
};

// The same for the same 551 bytes, on every machine and in every version.
uint64_t recordFingerprint(const ContactRecord& record);
// The same for each of `records`, into `out` (as long): several at a time, which is
// faster than one after another.
void recordFingerprints(std::span<const ContactRecord> records, std::span<uint64_t> out);

// A new random UID (RFC 4122 version 4): "1b4e28ba-2fa1-41d2-883f-0016d3cca427".
std::string newUid();
// The same, appended to `out`.
void appendNewUid(std::string& out);

// A UID this file can keep as it is: 1 to 255 bytes, none of them a control character
// (a line end would split its line).
bool keepableUid(std::string_view uid);

// The line of a record that now holds `record`, with its UID.
IdentityLine identityOf(const ContactRecord& record, std::string uid);

// The UIDs of `records` from corv.uid: a line pairs with its record where the record
// holds what the line says (now, or before a change that did not land), at its place or,
// failing that, anywhere; a record no line pairs with gets a new UID. `inStep` tells
// whether the file said exactly that already (false: it should be written again).
std::vector<IdentityLine> pairIdentities(std::span<const ContactRecord> records, bool& inStep);

// corv.uid read a block at a time, for a reader that goes through the records in order
// (an export): while line k holds record k, its UID is the record's, as pairIdentities
// would give it, and neither file is held whole. The lines are those pairIdentities
// pairs: of the shape of one, with a UID that no other line has.
class IdentityStream {
 public:
  IdentityStream();
  ~IdentityStream();
  IdentityStream(const IdentityStream&) = delete;
  IdentityStream& operator=(const IdentityStream&) = delete;
  // The next line's UID when that line holds the record of `fingerprint` (a view valid
  // until the next call); false when it holds another, or no line is left.
  bool nextHolds(uint64_t fingerprint, std::string_view& uid);
  // No line is left after those given.
  bool atEnd();

  // The file's lines as both this and pairIdentities read them.
  struct Lines;

 private:
  std::unique_ptr<Lines> lines_;
};

// A line of corv.uid, appended to `out`: the two fingerprints and the UID.
void appendIdentityLine(std::string& out, uint64_t now, uint64_t before, std::string_view uid);
// The length of such a line.
constexpr size_t identityLineSize(std::string_view uid) { return 16 + 1 + 16 + 1 + uid.size() + 1; }

// corv.uid replaced in one step by `lines`; false with `why` in plain words.
bool saveIdentities(std::span<const IdentityLine> lines, std::string& why);
// `lines` appended to corv.uid whole, flushed; false with `why` in plain words.
bool appendIdentities(std::span<const IdentityLine> lines, std::string& why);

}  // namespace corvalin
