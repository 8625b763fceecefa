// The evaluator on a form formula as the calculated fields hand it over (each field value
// padded to 23 characters), and on long hostile texts of 4,000 characters.
#include <benchmark/benchmark.h>

#include <string>

#include "forms/evaluate.h"

namespace {

std::string field(const std::string& value) { return value + std::string(23 - value.size(), ' '); }

// Price * quantity with tax, plus a late fee when the invoice date has passed.
const std::string kInvoiceFormula = field(" 19.95") + "*" + field(" 3") + "*(1+" + field(" 8.25") +
                                    "/100)+5*(" + field(" 16071") + "<@TODAY)";

void run(benchmark::State& state, const std::string& formula) {
  for (auto _ : state) {
    std::string text = formula;
    double result = 0;
    evaluate::evaluateExpression(text, result);
    benchmark::DoNotOptimize(result);
  }
}

std::string repeated(const std::string& head, const std::string& unit, std::size_t length) {
  std::string text = head;
  while (text.size() + unit.size() <= length) text += unit;
  return text;
}

void BM_InvoiceFormula(benchmark::State& state) { run(state, kInvoiceFormula); }
void BM_LongSum(benchmark::State& state) { run(state, repeated("1", "+1", 4000)); }
void BM_LongProductOfPi(benchmark::State& state) { run(state, repeated("PI", "*PI", 4000)); }
void BM_LongFunctionChain(benchmark::State& state) { run(state, repeated("", "SIN", 3999) + "1"); }
void BM_ManyGroups(benchmark::State& state) { run(state, repeated("0", "+(1+2)", 4000)); }
void BM_LongComparisons(benchmark::State& state) { run(state, repeated("1", "=1", 4000)); }
// Exponent signs that every search for the next sum must step over.
void BM_SumsAfterExponents(benchmark::State& state) {
  run(state, repeated(repeated("", "XE+", 2000), "+1", 4000));
}
void BM_TooDeep(benchmark::State& state) {
  run(state, std::string(2000, '(') + std::string(2000, ')'));
}

}  // namespace

BENCHMARK(BM_InvoiceFormula);
BENCHMARK(BM_LongSum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongProductOfPi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongFunctionChain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManyGroups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongComparisons)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumsAfterExponents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TooDeep)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
