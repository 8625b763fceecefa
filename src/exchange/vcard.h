// vCards in and out. Out: version 3.0, the version most address books read. In: 2.1,
// 3.0 and 4.0, with line folding, escapes, parameters, and 2.1's QUOTED-PRINTABLE and
// CHARSET; properties a record has no place for are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/contact.h"
#include "contacts/records.h"

namespace corvalin {

struct VCardReading {
  int32_t cards = 0;    // handed to the sink, in the order of the text
  int32_t unended = 0;  // cards the text ends inside, dropped
};

// The PRODID of the cards this program writes: a card that carries it is read as one of
// ours (its numbers are further ones unless one is marked preferred).
inline constexpr std::string_view kVCardProductId = "-//Corvalin//NONSGML Corvalin//EN";

// A remark line (without its padding) that a card carries as a property of its own: it
// begins with a label of kRemarkLabels and ": ", and a value follows. The value is a view
// into the line, without blanks at either end. Labels are ASCII, so the line may be
// code page 437 or UTF-8.
struct LabelledRemark {
  const RemarkLabel* label;
  std::string_view value;
};
std::optional<LabelledRemark> labelledRemark(std::string_view line);

// The text begins (after blanks and a byte-order mark) with BEGIN:VCARD.
bool looksLikeVCard(std::string_view text);

// Reads a text given piece by piece, as it arrives, handing each card to the sink when
// its END:VCARD is read: what it holds at any time is one line and one card, whatever
// the size of the text. A line longer than 4 MiB keeps its first 4 MiB.
class VCardReader {
 public:
  explicit VCardReader(DraftSink sink);
  ~VCardReader();
  VCardReader(const VCardReader&) = delete;
  VCardReader& operator=(const VCardReader&) = delete;
  // The next piece. False once the text can be no vCard any more (problem() says why):
  // nothing after that is read.
  bool feed(std::string_view piece);
  // The end of the text: a card it falls inside is counted, not handed on.
  VCardReading finish();
  const std::string& problem() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A whole text at once.
VCardReading readVCards(std::string_view text, const DraftSink& sink);

// One card, CR LF lines folded at 75 octets: the UID (none when empty), FN and N from
// Name ("Last, First" split at the first comma), ORG, ADR, TEL in its shown form
// labelled as a work number when there is a company and a home one otherwise, NOTE from
// the remark lines, and the LD flag and dial string as X-CORVALIN-LD and X-CORVALIN-DIAL.
std::string vcardOf(const ContactRecord& record, std::string_view uid = {});
// The same, appended to `out`.
void appendVCard(std::string& out, const ContactRecord& record, std::string_view uid = {});

}  // namespace corvalin
