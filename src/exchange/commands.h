// The command-line exchange of contacts: --export, --import and --find, run without the
// full screen. Each returns the program's exit status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/identities.h"
#include "contacts/records.h"
#include "exchange/contact.h"
#include "exchange/importplan.h"

namespace corvalin {

enum class ExchangeFormat { VCard, Csv };

// Every contact of corv.dir on `out` in directory order; a missing corv.dir is empty.
int exportContacts(ExchangeFormat format, std::FILE* out);
// Adds the contacts of `path` ("-" standard input) to corv.dir, or updates those whose
// UID is stored, and prints a summary: 0 when the file gave a contact (added, updated,
// unchanged or already there), 1 when it gave none or could not be stored.
int importContacts(const std::string& path, std::FILE* out);
// Prints the contacts that match `text`: 0 when one did, 1 when none, 2 when corv.dir
// cannot be read.
int findContacts(std::string_view text, std::FILE* out);

// ---- The pure parts, for the tests and benchmarks --------------------------------------

// The records' cards (each with the UID of its identity) or CSV rows.
std::string exportText(const std::vector<ContactRecord>& records, ExchangeFormat format,
                       std::span<const IdentityLine> identities = {});

// A --find text made ready once: in code page 437 and small letters, and its digits.
struct FindQuery {
  std::string text;
  std::string digits;
};
FindQuery findQuery(std::string_view utf8);
// Name or Company contains the text (letter case ignored), or Phone or the dial string
// contains its digits.
bool contactMatches(const ContactRecord& record, const FindQuery& query);
// Name, Company and the shown phone (the dial string when there is no Phone), as UTF-8.
std::string findLine(const ContactRecord& record);

}  // namespace corvalin
