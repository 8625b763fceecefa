// Any text, as a user may type it into a field or a form file may hold it: the evaluator
// must come back with a finite value and either the text untouched or marked with "%".
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "forms/evaluate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4000) return 0;
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::string text = original;
  double result = 1.0;
  evaluate::evaluateExpression(text, result);
  if (!std::isfinite(result)) std::abort();
  if (text != original && (text != "%" + original || result != 0.0)) std::abort();
  return 0;
}
