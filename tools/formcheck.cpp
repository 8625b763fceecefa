// Build-time check of the compiled forms: each library and form file beside the program
// is read back through the program's own loaders and written out again from what they
// loaded; the bytes must come out the same, and the record lengths must be the records'.
//
//   formcheck DIR
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "contacts/records.h"
#include "console/datafiles.h"
#include "forms/formfiles.h"
#include "screens/library.h"

namespace {

// A file that cannot be opened reads as an empty string, so the comparisons below fail instead of
// raising an error.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Rebuilds the library file from the loaded words and compares it byte for byte with the one on
// disk. With 100 words loaded, the file must be 7 + 200 + 1 = 208 bytes long.
bool checkLibrary(const std::string& dir, const std::string& form) {
  console::DataFile file(form + ".KSL", {dir});
  std::string name = file.name();
  const int32_t words = scrndisp::librarySize(name);
  std::vector<uint16_t> library(size_t(words) + 1);
  int16_t status = -1;
  scrndisp::loadLibrary(name, library, status);
  if (status != 0 || words <= 0) return false;
  std::string upper = form;
  // toupper is undefined for negative values, hence the cast through unsigned char.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (scrndisp::findLibraryScreen(upper, library) != 1) return false;
  const std::string original = fileBytes(dir + "/" + form + ".KSL");
  // The first seven bytes are copied from the file itself, so the comparison proves nothing about
  // them; only the words after them and the closing 1Ah byte are really tested.
  std::string again = original.substr(0, 7);
  again.append(reinterpret_cast<const char*>(library.data()), size_t(words) * 2);
  return again + '\x1a' == original;
}

bool checkForm(const std::string& dir, const std::string& form, size_t recordLength) {
  console::DataFile file(form + ".Frm", {dir});
  const int16_t count = formedit::countFormFields(file.name());
  if (count < 1) return false;
  // Entry 0 is the form header and the fields start at 1, so both arrays need one slot more than
  // the count.
  formedit::FieldTable table(size_t(count) + 1);
  formedit::FormStrings strings(size_t(count) + 1);
  if (!formedit::loadForm(file.name(), 0, table, strings)) return false;
  if (size_t(formedit::formHeader(table[0]).recordLength) != recordLength) return false;
  // The entries are written back as raw 64-byte blocks, header included: three fields give 4 * 64
  // = 256 bytes before the 'H'.
  std::string again(reinterpret_cast<const char*>(table.data()), table.size() * 64);
  again += 'H';
  for (size_t k = 1; k < strings.size(); ++k) again += strings[k][1] + "\r\n";
  return again == fileBytes(dir + "/" + form + ".Frm");
}

}  // namespace

// Exits with 2 on wrong usage, 1 at the first file that fails and 0 when both forms pass.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: formcheck DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  const struct {
    const char* form;
    size_t recordLength;
  } forms[] = {{"corv", corvalin::kContactRecordLength},
               {"configur", corvalin::kConfigRecordLength}};
  for (const auto& f : forms) {
    if (!checkLibrary(dir, f.form)) {
      std::cerr << dir << "/" << f.form << ".KSL does not load back as it was written\n";
      return 1;
    }
    if (!checkForm(dir, f.form, f.recordLength)) {
      std::cerr << dir << "/" << f.form << ".Frm does not load back as it was written\n";
      return 1;
    }
  }
  return 0;
}
