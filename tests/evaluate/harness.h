// The evaluator tests' one harness: evaluate a text as the forms engine does and check
// the failure contract (the text marked with one %, the value 0) on every failure.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "forms/evaluate.h"

namespace evaluate_test {

struct Outcome {
  bool ok;
  double value;
  std::string text;  // the caller's text afterwards
};

inline Outcome run(const std::string& expression) {
  std::string text = expression;
  double value = 12345.0;
  evaluate::evaluateExpression(text, value);
  const bool ok = text == expression;
  if (!ok) {
    EXPECT_EQ("%" + expression, text) << "a failure marks the text with one %";
    EXPECT_EQ(0.0, value) << "a failure gives 0: " << expression;
  }
  return {ok, value, text};
}

struct Case {
  const char* expression;
  bool ok;
  double value;
};

inline void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome out = run(c.expression);
    EXPECT_EQ(c.ok, out.ok) << c.expression << " -> " << out.text;
    if (c.ok && out.ok) {
      EXPECT_NEAR(c.value, out.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.expression;
    }
  }
}

}  // namespace evaluate_test
