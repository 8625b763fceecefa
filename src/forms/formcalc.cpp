#include "forms/formcalc.h"

#include <cmath>
#include <vector>

#include "console/numbers.h"
#include "console/text.h"
#include "forms/evaluate.h"
#include "forms/fieldtypes.h"

namespace formedit {

namespace {

// The types whose formulas give a number: the numeric ones and the dates (day numbers).
bool numberResult(FieldType type) {
  return numericType(type) || isDateType(type);
}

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

// As findNameFrom, but not inside the characters `placed` marks (the tokens put in).
size_t findOutsideTokens(const std::string& text, const std::string& placed,
                         const std::string& name, size_t from) {
  for (size_t d = findNameFrom(text, name, from); d != 0; d = findNameFrom(text, name, d)) {
    if (placed.find('t', d - 1) >= d - 1 + name.size()) return d;
  }
  return 0;
}

// ---- Recalculation ----------------------------------------------------------------

bool isFieldSlot(const FieldTable& table, int16_t last, double n) {
  return n >= 1 && n <= last && n == double(int16_t(n)) && table[size_t(n)].type != 0;
}

// "F", the slot number and a blank: the token of that slot and of no other.
std::string searchKey(int16_t slot) { return "F" + console::numberText(slot) + " "; }

// A field token found in a working formula: where it starts and the field it names.
struct Token {
  size_t at;
  int16_t slot;
};

// The field tokens of the formula, left to right. An "F " whose number is no field slot
// is text; a token's characters are never read again as the start of another.
std::vector<Token> tokensOf(const std::string& formula, const FieldTable& table, int16_t last) {
  std::vector<Token> tokens;
  for (size_t at = formula.find("F "); at != std::string::npos;) {
    const double n = console::leadingNumber(std::string_view(formula).substr(at + 1));
    if (isFieldSlot(table, last, n)) {
      tokens.push_back({at, int16_t(n)});
      at = formula.find("F ", at + kFieldTokenLength);
    } else {
      at = formula.find("F ", at + 1);
    }
  }
  return tokens;
}

// The fields whose formulas refer to `slot`, in slot order.
std::vector<int16_t> dependentsOf(int16_t slot, const FormStrings& strings,
                                  const FieldTable& table, int16_t last) {
  const std::string key = searchKey(slot);
  std::vector<int16_t> out;
  for (int16_t w = 1; w <= last; ++w)
    if (table[size_t(w)].type != 0 && strings[size_t(w)][2].find(key) != std::string::npos)
      out.push_back(w);
  return out;
}

// Every field depending on `changed`, directly or through others, each once and after
// all the fields it depends on: the reverse of the order in which a depth-first walk
// finishes them. A walk that comes back to a field it has entered goes no further, which
// is where a cycle is cut.
std::vector<int16_t> recalcOrder(int16_t changed, const FormStrings& strings,
                                 const FieldTable& table, int16_t last) {
  struct Visit {
    int16_t slot;
    std::vector<int16_t> next;
    size_t done = 0;
  };
  std::vector<bool> entered(size_t(last) + 1, false);
  std::vector<int16_t> finished;
  std::vector<Visit> path{{changed, dependentsOf(changed, strings, table, last)}};
  entered[size_t(changed)] = true;
  while (!path.empty()) {
    Visit& top = path.back();
    if (top.done == top.next.size()) {
      finished.push_back(top.slot);
      path.pop_back();
    } else if (const int16_t w = top.next[top.done++]; !entered[size_t(w)]) {
      entered[size_t(w)] = true;
      path.push_back({w, dependentsOf(w, strings, table, last)});
    }
  }
  finished.pop_back();  // the changed field itself
  return {finished.rbegin(), finished.rend()};
}

// A referenced field's value as the evaluator reads it. Texts compared with "=", "<" or
// ">" go in double quotes.
std::string valueText(const FormStrings& strings, const FieldTable& table, int16_t n,
                      const std::string& formula, size_t at) {
  const FieldDef& field = table[size_t(n)];
  std::string text;
  if (numberResult(effectiveType(field))) {
    double v = 0;  // an empty value counts 0
    storedNumber(strings[0][0], field, v);
    text = console::numberText(std::isfinite(v) ? v : 0);
  } else {
    auto comparison = [](char c) { return c == '=' || c == '<' || c == '>'; };
    const size_t before = at == 0 ? std::string::npos : formula.find_last_not_of(' ', at - 1);
    const size_t after = formula.find_first_not_of(' ', at + kFieldTokenLength);
    const bool compared = (before != std::string::npos && comparison(formula[before])) ||
                          (after != std::string::npos && comparison(formula[after]));
    text = compared ? '"' + strings[size_t(n)][0] + '"' : strings[size_t(n)][0];
  }
  text.resize(kFieldTokenLength, ' ');
  return text;
}

// A numeric or date result: the formula with every field's value in place of its token,
// evaluated. A failed evaluation, a result outside the field's limits or one its stored
// type cannot hold gives 0.
void computeNumber(int16_t w, const std::vector<Token>& tokens, FormStrings& strings,
                   const FieldTable& table) {
  const FieldDef& field = table[size_t(w)];
  std::string formula = strings[size_t(w)][2];
  for (const Token& t : tokens) {
    // A token cut short by the end of the formula takes only as much as fits.
    const size_t room = std::min(kFieldTokenLength, formula.size() - t.at);
    formula.replace(t.at, room, valueText(strings, table, t.slot, formula, t.at).substr(0, room));
  }
  double v = 0;
  evaluate::evaluateExpression(formula, v);
  if (!std::isfinite(v) || v < field.minimum || v > field.maximum) v = 0;
  std::string& buffer = recordBuffer(strings);
  if (!storeNumber(buffer, field, v)) storeNumber(buffer, field, 0);
  int16_t first = w, last = w;
  unpackFields(first, last, strings, table);
}

// A text result: the referenced fields' texts joined, each followed by the quoted text
// after its token. One field alone fills the target only while it is blank.
void computeText(int16_t w, const std::vector<Token>& tokens, FormStrings& strings,
                 const FieldTable& table) {
  const std::string& formula = strings[size_t(w)][2];
  std::string joined;
  bool several = false;
  for (const Token& t : tokens) {
    if (!joined.empty()) several = true;
    joined += console::trimRight(strings[size_t(t.slot)][0]);
    const size_t open = formula.find('"', t.at);
    const size_t close = open == std::string::npos ? open : formula.find('"', open + 1);
    if (close != std::string::npos) joined += formula.substr(open + 1, close - open - 1);
  }
  if (joined.empty()) return;  // nothing to store: the field keeps its text
  const FieldDef& field = table[size_t(w)];
  const size_t length = size_t(std::max<int16_t>(field.storedLength, 0));
  if (several || console::isBlank(storedBytes(strings[0][0], field, length))) {
    joined.resize(size_t(std::max<int16_t>(fieldWidth(field), 0)), ' ');
    strings[size_t(w)][0] = joined;
  }
  int16_t ignored = 0;  // a text result is stored without looking at its range
  packField(w, strings, table, ignored);
}

}  // namespace

std::string fieldToken(int16_t slot) {
  std::string token = "F" + console::numberText(slot);
  token.resize(kFieldTokenLength, ' ');
  return token;
}

size_t findFieldName(const std::string& text, const std::string& name) {
  return findNameFrom(text, name, 0);
}

void compileFormula(std::string& formula, const FieldTable& table) {
  const int16_t last = lastFieldSlot(table);
  // Marks the characters of the tokens put in: a later field's name such as "F" or "12"
  // must not be found inside one, and the search goes on after each token, so a name
  // found again in its own token does not repeat without end.
  std::string placed(formula.size(), ' ');
  for (int16_t b = 1; b <= last; ++b) {
    if (table[size_t(b)].type == 0) continue;  // the header of a chained form
    const std::string name = trimmedName(table[size_t(b)]);
    if (name.empty()) continue;
    const std::string token = fieldToken(b);
    for (size_t d = findOutsideTokens(formula, placed, name, 0);
         d != 0 && formula.size() <= kLongestFormula;
         d = findOutsideTokens(formula, placed, name, d - 1 + kFieldTokenLength)) {
      formula.replace(d - 1, name.size(), token);
      placed.replace(d - 1, name.size(), std::string(kFieldTokenLength, 't'));
    }
  }
}

void recalcDependents(int16_t formStart, int16_t changed, FormStrings& strings,
                      FieldTable& table) {
  const int16_t last = lastFieldSlot(table);
  if (changed < 1 || changed > last || strings.size() <= size_t(last)) return;
  const int16_t formEnd =
      formStart >= 0 && formStart <= last
          ? int16_t(formStart + formHeader(table[size_t(formStart)]).fieldCount)
          : formStart;
  for (int16_t w : recalcOrder(changed, strings, table, last)) {
    if (table[size_t(w)].type == int16_t(FieldType::Memo)) continue;  // no value to compute
    const std::vector<Token> tokens = tokensOf(strings[size_t(w)][2], table, last);
    if (numberResult(effectiveType(table[size_t(w)])))
      computeNumber(w, tokens, strings, table);
    else
      computeText(w, tokens, strings, table);
    int16_t first = w, only = w;
    if (w > formStart && w <= formEnd) showFields(first, only, strings, table);
  }
}

}  // namespace formedit
