// Build-time compiler for the two forms: reads data/forms/NAME.screen (the commands of
// screensource.h, key places included) and data/forms/NAME.fields (the field table) and
// writes the screen library NAME.KSL and the form file NAME.Frm, and one C++ source with
// every form's key places, so that the clicks on a key bar hit what the image draws.
//
//   formc KEYS.cpp OUTDIR FORMDIR/NAME...
//
// Field table lines (# starts a comment), in field order:
//   field NAME TYPE ROW LEFT RIGHT STORED   a field (TYPE a source name of fieldtypeinfo.h)
//   chars "Y/N"                 a TwoState field's values, its 1st and 3rd characters
//   help "..."                  the field's help line, at most 64 characters
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "forms/fieldtypeinfo.h"
#include "screensource.h"

namespace {

using tools::fail;

constexpr uint8_t kFieldAttr = 0x70;
constexpr size_t kLongestHelp = 64;
constexpr uint16_t kSignature = 26;
constexpr uint8_t kSavedImageId = 0xFD, kEndOfFile = 0x1A;

struct Field {
  std::string where, name, chars, help;
  int type = 0, row = 0, left = 0, right = 0, stored = 0;
  bool haveHelp = false;
};

// ---- The field table ----------------------------------------------------------------

void fieldLine(const std::string& where, std::istringstream& in, std::vector<Field>& fields) {
  Field f;
  f.where = where;
  std::string type;
  if (!(in >> f.name >> type >> f.row >> f.left >> f.right >> f.stored))
    fail(where, "field NAME TYPE ROW LEFT RIGHT STORED");
  f.name = tools::cp437(where, f.name);
  if (f.name.size() > 8) fail(where, "a field name has at most 8 characters");
  const formedit::FieldTypeInfo* t = formedit::fieldTypeNamed(type);
  if (t == nullptr) fail(where, "unknown field type " + type);
  f.type = int(t->type);
  fields.push_back(f);
}

std::vector<Field> readFields(const std::string& path) {
  std::ifstream file(path);
  if (!file) fail(path, "cannot read");
  std::vector<Field> fields;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::string where = path + ":" + std::to_string(number);
    std::istringstream in(line);
    std::string op;
    in >> op;
    if (op == "field") {
      fieldLine(where, in, fields);
      continue;
    }
    if (fields.empty()) fail(where, op + " before the first field");
    Field& f = fields.back();
    if (op == "help") {
      f.help = tools::quoted(in, where);
      f.haveHelp = true;
      if (f.help.size() > kLongestHelp) fail(where, "a help line has at most 64 characters");
    } else if (op == "chars") {
      f.chars = tools::quoted(in, where);
      if (f.chars.size() != 3) fail(where, "chars holds three characters, such as \"Y/N\"");
    } else {
      fail(where, "unknown line " + op);
    }
  }
  if (fields.empty()) fail(path, "no fields");
  return fields;
}

// The form and its screen agree: every field lies in the image on cells of attribute
// 70h, and a TwoState field has its two values.
void checkFields(const std::vector<Field>& fields, const tools::Screen& s) {
  for (const Field& f : fields) {
    if (f.row < s.top || f.row > s.bottom || f.left < s.left || f.right > s.right ||
        f.left > f.right)
      fail(f.where, "field outside the screen's image");
    for (int c = f.left; c <= f.right; ++c)
      if (s.cell(f.row, c).attr != kFieldAttr) fail(f.where, "field cells must carry 70h");
    const bool twoState = f.type == int(formedit::FieldType::TwoState);
    if (twoState != !f.chars.empty()) fail(f.where, "chars belong to TwoState fields");
    if (!f.haveHelp) fail(f.where, "every field needs a help line");
  }
}

// ---- Writing ------------------------------------------------------------------------

void put16(std::string& out, size_t at, int v) {
  out[at] = char(v & 0xFF);
  out[at + 1] = char((v >> 8) & 0xFF);
}

void putText(std::string& out, size_t at, const std::string& text, size_t width) {
  for (size_t k = 0; k < width; ++k) out[at + k] = k < text.size() ? text[k] : ' ';
}

std::string fieldRecord(const Field& f, int bufferPos) {
  std::string r(64, '\0');
  put16(r, 0, bufferPos);
  put16(r, 2, f.row);
  put16(r, 4, f.left);
  put16(r, 6, f.right);
  put16(r, 8, f.stored);
  put16(r, 10, f.type);
  putText(r, 12, f.chars, 8);
  putText(r, 24, f.name, 8);
  put16(r, 32, -1);  // free format
  putText(r, 56, "", 8);
  return r;
}

// Header, field records (positions as the loader computes them), the help section.
std::string formFile(const std::vector<Field>& fields) {
  std::string records;
  int pos = 1;
  for (const Field& f : fields) {
    records += fieldRecord(f, pos);
    pos += f.stored;
  }
  std::string header(64, '\0');
  put16(header, 0, int(fields.size()));
  put16(header, 2, pos - 1);
  std::string out = header + records + "H";
  for (const Field& f : fields) out += f.help + "\r\n";
  return out;
}

std::string libraryFile(const tools::Screen& s, const std::string& screenName) {
  std::vector<uint8_t> image = tools::compress(s);
  if (image.size() % 2) image.push_back(0);
  constexpr int kImageStart = 14;  // after words 0-6 and one directory entry
  std::string words(2 * kImageStart, '\0');
  put16(words, 0, 1);
  put16(words, 2, kSignature);
  put16(words, 14, kImageStart);
  put16(words, 16, int(image.size() / 2));
  words[18] = char(s.transition);
  words[19] = char(s.rows);
  for (size_t k = 0; k < 8; ++k) words[20 + k] = k < screenName.size() ? screenName[k] : '\0';
  words.append(image.begin(), image.end());
  std::string out(7, '\0');
  out[0] = char(kSavedImageId);
  put16(out, 5, int(words.size()));
  return out + words + char(kEndOfFile);
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  if (!file) fail(path, "cannot write");
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void writeKeys(const std::string& path,
               const std::map<std::string, std::vector<tools::KeyPlace>>& all) {
  std::ostringstream out;
  out << "// Generated by formc from data/forms; do not edit.\n"
      << "#include \"app/formkeys.h\"\n\nnamespace corvalin {\n\nnamespace {\n\n"
      << "using console::KeyPlace;\n\n";
  for (const auto& [form, keys] : all) {
    out << "const KeyPlace " << form << "Keys[] = {\n";
    for (const tools::KeyPlace& k : keys)
      out << "    {" << k.row << ", " << k.first << ", " << k.last << ", " << k.code << "},\n";
    out << "};\n\n";
  }
  out << "}  // namespace\n\nconsole::KeyBar formKeyBar(std::string_view form) {\n";
  for (const auto& [form, keys] : all)
    out << "  if (form == \"" << form << "\") return " << form << "Keys;\n";
  out << "  return {};\n}\n\n}  // namespace corvalin\n";
  writeFile(path, out.str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: formc KEYS.cpp OUTDIR FORMDIR/NAME...\n";
    return 2;
  }
  const std::string outDir = argv[2];
  std::map<std::string, std::vector<tools::KeyPlace>> keys;
  for (int i = 3; i < argc; ++i) {
    const std::string base = argv[i];
    const std::string name = base.substr(base.find_last_of('/') + 1);
    const tools::Screen screen = tools::readScreen(base + ".screen");
    if (!screen.unpack) fail(base + ".screen", "a form screen is an unpack screen");
    if (screen.keys.empty()) fail(base + ".screen", "a form screen has a key bar");
    keys[name] = screen.keys;
    const std::vector<Field> fields = readFields(base + ".fields");
    checkFields(fields, screen);
    writeFile(outDir + "/" + name + ".KSL", libraryFile(screen, upper(name)));
    writeFile(outDir + "/" + name + ".Frm", formFile(fields));
  }
  writeKeys(argv[1], keys);
  return 0;
}
