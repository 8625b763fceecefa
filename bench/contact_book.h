// A contact book as a person keeps one, for the list benchmarks: thousands of distinct
// surnames and given names drawn with the skew of a real population (a few very common,
// most rare), about half with a company, phones spread over a few hundred area codes
// with the busy ones more frequent; mostly "Last, First", some "First Last", some
// firms under their own name and a few typed in small letters. The same every run.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "contacts/records.h"

namespace benchsupport {

class ContactBook {
 public:
  explicit ContactBook(uint32_t seed = 27) : rng_(seed) {
    surnames_ = words(6000, 2, 3);
    givenNames_ = words(2500, 1, 3);
    for (int k = 0; k < 300; ++k) areaCodes_.push_back(std::to_string(201 + int(rng_() % 789)));
    static const char* const kKinds[] = {"Inc", "LLC", "& Sons", "Plumbing", "Dental", "Bakery",
                                         "Motors", "Realty", "Partners", "Insurance", "Group",
                                         "Hardware", "Law Office", "Travel", "Clinic"};
    for (int k = 0; k < 3000; ++k)
      companies_.push_back(pick(surnames_, 1.0) + " " + kKinds[rng_() % std::size(kKinds)]);
  }

  corvalin::ContactRecord next() {
    corvalin::ContactRecord r = corvalin::blankContact();
    const std::string last = pick(surnames_, 0.6), first = pick(givenNames_, 0.7);
    const std::string company = rng_() % 2 ? pick(companies_, 0.8) : "";
    std::string name;
    switch (rng_() % 40) {
      case 0: case 1: case 2: case 3: case 4: case 5: name = first + " " + last; break;
      case 6: case 7: name = company.empty() ? last : company; break;
      case 8: name = lower(last + ", " + first); break;
      default: name = last + ", " + first; break;
    }
    corvalin::setField(r.name, name);
    corvalin::setField(r.company, company);
    char phone[11];
    std::snprintf(phone, sizeof phone, "%s%03u%04u", pick(areaCodes_, 0.8).c_str(),
                  200 + unsigned(rng_() % 800), unsigned(rng_() % 10000));
    corvalin::setField(r.phone, phone);
    corvalin::setField(r.ld, rng_() % 3 ? "N" : "Y");
    return r;
  }

  std::vector<corvalin::ContactRecord> records(int count) {
    std::vector<corvalin::ContactRecord> all;
    all.reserve(size_t(count));
    for (int k = 0; k < count; ++k) all.push_back(next());
    return all;
  }

 private:
  // `count` capitalised words of `least` to `most` syllables; the few that come out
  // twice are only a little more common.
  std::vector<std::string> words(size_t count, int least, int most) {
    static const char* const kOnsets[] = {"b", "br", "c", "ch", "d", "f", "g", "gr", "h", "j",
                                          "k", "l", "m", "n", "p", "r", "s", "sh", "st", "t",
                                          "th", "v", "w", "z", ""};
    static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "ie", "ou", "y"};
    static const char* const kCodas[] = {"", "", "", "n", "r", "s", "l", "t", "ck", "m", "nd", "tt"};
    std::vector<std::string> out;
    while (out.size() < count) {
      std::string w;
      const int syllables = least + int(rng_() % unsigned(most - least + 1));
      for (int s = 0; s < syllables; ++s)
        w += std::string(kOnsets[rng_() % std::size(kOnsets)]) + kVowels[rng_() % std::size(kVowels)] +
             kCodas[rng_() % std::size(kCodas)];
      if (w.size() < 3 || w.size() > 12) continue;
      w[0] = char(std::toupper(static_cast<unsigned char>(w[0])));
      out.push_back(w);
    }
    return out;
  }

  // Rank k of the pool drawn with weight 1 / (k + 1)^skew.
  const std::string& pick(const std::vector<std::string>& pool, double skew) {
    auto& cumulative = weights_[{&pool, skew}];
    if (cumulative.empty()) {
      double total = 0;
      for (size_t k = 0; k < pool.size(); ++k) cumulative.push_back(total += 1.0 / std::pow(double(k + 1), skew));
    }
    const double at = std::uniform_real_distribution<double>(0, cumulative.back())(rng_);
    const size_t k = size_t(std::lower_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin());
    return pool[std::min(k, pool.size() - 1)];
  }

  static std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  std::mt19937 rng_;
  std::vector<std::string> surnames_, givenNames_, companies_, areaCodes_;
  std::map<std::pair<const void*, double>, std::vector<double>> weights_;
};

}  // namespace benchsupport
