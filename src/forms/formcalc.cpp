#include "forms/formcalc.h"

namespace formedit {

namespace {

// Digits, ":" and ";", "?" and everything above it are name characters.
// Text helpers count positions in 16 bits: a formula grown past that stops growing.
constexpr size_t kLongestFormula = 32767;

bool nameChar(unsigned char c) { return (c >= 48 && c <= 59) || c >= 63; }

std::string trimmedName(const FieldDef& field) {
  std::string name(field.fieldName, sizeof field.fieldName);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// findFieldName from 0-based position `from` on.
size_t findNameFrom(const std::string& text, const std::string& name, size_t from) {
  if (name.empty()) return 0;
  for (size_t at = text.find(name, from); at != std::string::npos;
       at = text.find(name, at + 1)) {
    const size_t end = at + name.size();
    const bool before = at == 0 || !nameChar(uint8_t(text[at - 1]));
    const bool after = end == text.size() || !nameChar(uint8_t(text[end]));
    if (before && after) return at + 1;
  }
  return 0;
}

}  // namespace

std::string fieldToken(int16_t slot) {
  std::string token = "F " + std::to_string(slot);
  token.resize(kFieldTokenLength, ' ');
  return token;
}

size_t findFieldName(const std::string& text, const std::string& name) {
  return findNameFrom(text, name, 0);
}

void compileFormula(std::string& formula, const FieldTable& table) {
  const int16_t last = lastFieldSlot(table);
  for (int16_t b = 1; b <= last; ++b) {
    if (table[size_t(b)].type == 0) continue;  // the header of a chained form
    const std::string name = trimmedName(table[size_t(b)]);
    if (name.empty()) continue;
    // The search goes on after each token put in: a name such as "F" or "12" would
    // otherwise be found again inside the token, without end.
    for (size_t d = findNameFrom(formula, name, 0);
         d != 0 && formula.size() <= kLongestFormula;
         d = findNameFrom(formula, name, d - 1 + kFieldTokenLength))
      formula = formula.substr(0, d - 1) + fieldToken(b) + formula.substr(d - 1 + name.size());
  }
}

}  // namespace formedit
