#include "app/recordlist.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <random>

#include "app_fixture.h"

namespace {

using apptest::contact;
using corvalin::RecordList;

// The exchange sort the list's order is defined by, kept here as the reference.
void exchangeSort(RecordList& list) {
  // last starts at 0 only to enter the loop. A pass with no swap, or whose last swap was at j = 1,
  // leaves it at 1 and ends the sort; a list of one line ends after one empty pass.
  int limit = list.count - 1, last = 0;
  while (last != 1) {
    last = 1;
    for (int j = 1; j <= limit; ++j) {
      char* a = list.lines.data() + size_t(j - 1) * corvalin::kListLineWidth;
      char* b = a + corvalin::kListLineWidth;
      // Only a strictly smaller lower line moves up. Swapping equal lines would lose their file
      // order and could keep the loop from ending.
      if (std::lexicographical_compare(b, b + corvalin::kListLineWidth, a, a + corvalin::kListLineWidth,
                                       [](char x, char y) { return uint8_t(x) < uint8_t(y); })) {
        std::swap_ranges(a, b, b);
        std::swap(list.numbers[size_t(j - 1)], list.numbers[size_t(j)]);
        last = j;
      }
    }
    // Lines from index last onward are already in place. With c b a d the first pass gives b a c d
    // and last = 2, so the next pass compares only the first pair.
    limit = last - 1;
  }
}

TEST(SortRecordList, MatchesTheExchangeSortOnLinesWithManyDuplicates) {
  // A small alphabet with blanks, both cases and bytes above 127 (which a signed
  // comparison would put first) gives many equal lines and every ordering question.
  const std::string alphabet = " aAbB\x80\xFB";
  using Templates = std::vector<std::string>;
  const struct {
    const char* what;
    std::string (*line)(std::mt19937&, const std::string&, const Templates&);
  } shapes[] = {
      {"a few columns differ",
       [](std::mt19937& rng, const std::string& alphabet, const Templates&) {
         std::string line(70, ' ');
         // Seven characters in four varying columns give 2401 possible lines, so repeats are
         // likely in lists of up to 300.
         for (int k = 1; k < 4; ++k) line[size_t(k)] = alphabet[rng() % alphabet.size()];
         line[69] = alphabet[rng() % alphabet.size()];  // differences at the very end count
         return line;
       }},
      {"every byte value in every column, long common prefixes",
       [](std::mt19937& rng, const std::string&, const Templates& templates) {
         std::string line = templates[rng() % templates.size()];
         // About one line in four stays an exact copy of one of three templates, which supplies
         // the ties.
         if (rng() % 4 != 0) line[size_t(rng() % 70)] = char(rng() % 256);
         return line;
       }},
  };
  std::mt19937 rng(7);
  for (const auto& shape : shapes)
    for (int round = 0; round < 20; ++round) {
      Templates templates(3, std::string(70, ' '));
      for (std::string& t : templates)
        for (char& c : t) c = char(rng() % 256);
      RecordList list;
      list.count = int16_t(1 + rng() % 300);
      for (int i = 0; i < list.count; ++i) {
        list.lines += shape.line(rng, alphabet, templates);
        // Numbers rise with the position, so after sorting they must still rise within a group of
        // equal lines.
        list.numbers.push_back(int16_t(i + 1));
      }
      // Both sorts work in place, so the reference needs its own copy of the unsorted list.
      RecordList expected = list;
      exchangeSort(expected);
      corvalin::sortRecordList(list);
      ASSERT_EQ(list.lines, expected.lines) << shape.what;
      ASSERT_EQ(list.numbers, expected.numbers) << shape.what << ": equal lines must keep their file order";
    }
}

// Lists past a few thousand lines are dealt into buckets by their leading bits first:
// here a group of identical lines larger than any bucket sorted at once, and lines that
// differ from one another in one random byte anywhere. The reference is a stable sort.
TEST(SortRecordList, LargeListsKeepTheOrderAndTheTies) {
  std::mt19937 rng(11);
  const auto randomLine = [&rng] {
    std::string line(70, ' ');
    for (char& c : line) c = char(rng() % 256);
    return line;
  };
  const std::string same = randomLine(), near = randomLine();
  RecordList list;
  list.count = 12000;
  for (int i = 0; i < list.count; ++i) {
    std::string line = rng() % 2 ? same : near;
    // Copies of same survive seven times in eight, so roughly 12000 / 2 * 7 / 8 = 5250 identical
    // lines remain.
    if (line == near || rng() % 8 == 0) line[size_t(rng() % 70)] = char(rng() % 256);
    list.lines += line;
    list.numbers.push_back(int16_t(i + 1));
  }
  std::vector<int16_t> expected = list.numbers;
  // The values sorted are record numbers, and n - 1 finds the line only while the list is
  // unsorted. Both expected results must therefore be built before sortRecordList runs.
  std::stable_sort(expected.begin(), expected.end(), [&](int16_t a, int16_t b) {
    const std::string_view x = list.line(a - 1), y = list.line(b - 1);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [](char p, char q) { return uint8_t(p) < uint8_t(q); });
  });
  std::string expectedLines;
  for (int16_t n : expected) expectedLines += list.line(n - 1);
  corvalin::sortRecordList(list);
  ASSERT_EQ(list.numbers, expected);
  ASSERT_EQ(list.lines, expectedLines);
}

// A full directory as people fill one: a few names very common and most rare (so runs
// of equal names go on into the company and the phone), "Last, First" and "First Last",
// some in small letters, half with a company, phones sharing their area codes; and the
// same contact typed twice. The reference is a stable sort on the whole line.
TEST(SortRecordList, MatchesAStableSortOnAFullDirectoryOfRealisticNames) {
  std::mt19937 rng(27);
  const auto word = [&rng] {
    static const char* const parts[] = {"b", "ch", "d", "gr", "k", "l", "m", "n", "r",
                                         "s", "st", "t", "a", "e", "i", "o", "ou", "y"};
    std::string w;
    for (int k = 0, n = 2 + int(rng() % 4); k < n; ++k) w += parts[rng() % std::size(parts)];
    w[0] = char(std::toupper(static_cast<unsigned char>(w[0])));
    return w;
  };
  std::vector<std::string> surnames(3000), given(800), companies(400), areas(60);
  for (auto& s : surnames) s = word();
  for (auto& s : given) s = word();
  for (auto& s : companies) s = word() + (rng() % 2 ? " Inc" : " & Sons");
  for (auto& s : areas) s = std::to_string(200 + rng() % 800);
  // Low ranks far more often than high ones: the cube of a uniform draw leans low.
  const auto skewed = [&rng](const std::vector<std::string>& pool) -> const std::string& {
    const double u = std::uniform_real_distribution<double>(0, 1)(rng);
    return pool[size_t(u * u * u * double(pool.size()))];
  };
  RecordList list;
  list.count = 32767;
  for (int i = 0; i < list.count; ++i) {
    std::string name = skewed(surnames) + ", " + skewed(given);
    if (rng() % 8 == 0) name = skewed(given) + " " + skewed(surnames);
    if (rng() % 20 == 0)
      for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::string company = rng() % 2 ? skewed(companies) : "";
    const std::string phone = skewed(areas) + std::to_string(2000000 + rng() % 8000000);
    std::string line = corvalin::listLine(contact(name, company, phone));
    if (i > 0 && rng() % 50 == 0) line = std::string(list.line(int32_t(rng() % unsigned(i))));
    list.lines += line;
    list.numbers.push_back(int16_t(i + 1));
  }
  std::vector<int16_t> expected = list.numbers;
  std::stable_sort(expected.begin(), expected.end(), [&](int16_t a, int16_t b) {
    const std::string_view x = list.line(a - 1), y = list.line(b - 1);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [](char p, char q) { return uint8_t(p) < uint8_t(q); });
  });
  corvalin::sortRecordList(list);
  ASSERT_EQ(list.numbers, expected);
}

class BuildRecordList : public apptest::AppTest {};

TEST_F(BuildRecordList, ListsEveryRecordInFileOrderAndLeavesTheLastOne) {
  apptest::writeDirectory({contact("Zed"), contact("amy"), contact("Amy")});
  corvalin::Directory f = corvalin::Directory::open();
  RecordList list;
  corvalin::buildRecordList(f, list);
  f.close();
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(list.line(1), corvalin::listLine(contact("amy")));
  EXPECT_EQ(list.numbers, (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(corvalin::fieldText(corvalin::currentRecord.name).substr(0, 3), "Amy");
  corvalin::sortRecordList(list);
  EXPECT_EQ(list.numbers, (std::vector<int16_t>{3, 1, 2}));  // capitals before small letters
}

TEST_F(BuildRecordList, IgnoresAPartialRecordAndStopsAtTheSixteenBitLimit) {
  {
    std::ofstream out(corvalin::kDirectoryFile, std::ios::binary);
    const auto r = contact("One");
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
    out << std::string(550, 'x');  // 1101 bytes
  }
  corvalin::Directory f = corvalin::Directory::open();
  RecordList list;
  corvalin::buildRecordList(f, list);
  EXPECT_EQ(list.count, 1);
  ASSERT_TRUE(apptest::sizeDirectory(off_t(32768) * 551));
  corvalin::buildRecordList(f, list);
  f.close();
  EXPECT_EQ(list.count, 32767);
  EXPECT_EQ(list.numbers.back(), 32767);
}

}  // namespace
