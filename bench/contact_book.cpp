// Writes the book of contact_book.h for the whole-program benchmarks: corv.dir in the
// folder given with a corv.cfg without a modem (so F4 on a contact writes a memo), and the same contacts as an abook address book when a file is named, so
// the peer runs on the very same names.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "contact_book.h"
#include "contacts/directory.h"
#include "contacts/records.h"

namespace {

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void writeAbook(const std::vector<corvalin::ContactRecord>& records, const std::string& path) {
  std::ofstream out(path);
  out << "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n";
  for (size_t k = 0; k < records.size(); ++k) {
    const corvalin::ContactRecord& r = records[k];
    const std::string phone = corvalin::fieldText(r.phone);
    out << "\n[" << k << "]\nname=" << trimmed(corvalin::fieldText(r.name)) << "\nphone=(" << phone.substr(0, 3)
        << ") " << phone.substr(3, 3) << "-" << phone.substr(6, 4) << "\n";
    if (const std::string company = trimmed(corvalin::fieldText(r.company)); !company.empty())
      out << "notes=" << company << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::puts("bench_contact_book: run by bench/*.sh as: bench_contact_book DIR COUNT [ABOOK_FILE]");
    return 0;
  }
  const std::vector<corvalin::ContactRecord> records =
      benchsupport::ContactBook().records(std::atoi(argv[2]));
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(argv[1]);
  corvalin::Directory f = corvalin::Directory::open();
  std::string why;
  if (!f.appendAll(records, why)) {
    std::fprintf(stderr, "bench_contact_book: %s\n", why.c_str());
    return 1;
  }
  f.close();
  corvalin::ConfigRecord c = corvalin::blankConfig();
  corvalin::setField(c.modemPort, "N");
  corvalin::setField(c.memoHeading, "N");
  std::ofstream(corvalin::kConfigFile, std::ios::binary).write(reinterpret_cast<const char*>(&c), sizeof c);
  std::filesystem::current_path(back);
  if (argc > 3) writeAbook(records, argv[3]);
  return 0;
}
