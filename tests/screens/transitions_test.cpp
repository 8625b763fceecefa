// showScreen on the headless host: the end picture of every transition, the steps the
// effects present, and their pacing on the virtual clock.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "console/mouse.h"
#include "console/video.h"
#include "platform/headless.h"
#include "platform/vpc.h"
#include "screens/transition_effects.h"
#include "screens/transitions.h"

namespace {

constexpr uint8_t kImageAttr = 0x1F, kMappedImageAttr = 0x0F;  // attributeMap 3
constexpr uint8_t kOldAttr = 0x1E;
// Length of one timer tick in microseconds, used to turn the virtual clock into ticks.
constexpr double kTickMicros = 1e6 / vpc::kTicksPerSecond;

uint8_t* cellPtr(int row, int col) {
  // Rows and columns count from 1, and a cell takes two bytes, character first.
  return vpc::pageMemory(vpc::activePage()) + ((row - 1) * 80 + (col - 1)) * 2;
}

// The letter changes with row and column, so a picture shifted by a row or a column shows up as a
// mismatch.
uint8_t oldChar(int row, int col) { return uint8_t('a' + (row * 7 + col) % 26); }
uint8_t imageChar(int row, int col) { return uint8_t('A' + (row * 3 + col) % 26); }

// The previous screen: lower-case letters, so it differs from every image cell.
void paintOldScreen() {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      cellPtr(r, c)[0] = oldChar(r, c);
      cellPtr(r, c)[1] = kOldAttr;
    }
}

struct Box {
  int top, left, bottom, right;
  // Both edges belong to the box. A box whose bottom is less than its top contains nothing, which
  // the damaged-image test uses.
  bool contains(int r, int c) const {
    return r >= top && r <= bottom && c >= left && c <= right;
  }
};

// An image of the box in words, padded in front by `start` words. Its first row is one
// run escape that continues into the second row, so the run counter must carry over.
std::vector<uint16_t> makeImage(const Box& b, int start, std::vector<uint8_t>* cellsOut = nullptr) {
  std::vector<uint8_t> bytes = {uint8_t(b.top), uint8_t(b.left), uint8_t(b.bottom),
                                uint8_t(b.right)};
  // For a box 26 columns wide the run covers 29 cells: the whole first row and three cells of the
  // second.
  const int width = b.right - b.left + 1, runLength = width + 3;
  bytes.insert(bytes.end(), {7, uint8_t(runLength - 1), '#', kImageAttr});
  int index = 0;
  for (int r = b.top; r <= b.bottom; ++r)
    for (int c = b.left; c <= b.right; ++c, ++index) {
      const uint8_t ch = index < runLength ? '#' : imageChar(r, c);
      // Collects the expected characters row by row, in the order in which expectFinal indexes
      // them.
      if (cellsOut) cellsOut->push_back(ch);
      // Cells past the run are plain character and attribute pairs. This works because the capital
      // letters never equal the run escape 7.
      if (index >= runLength) bytes.insert(bytes.end(), {ch, kImageAttr});
    }
  bytes.push_back(4);  // a transition code byte, as unpack images carry
  if (bytes.size() % 2) bytes.push_back(0);
  std::vector<uint16_t> words(size_t(start), 0xFFFF);
  // Packs two bytes into a word, low byte first; the padding above keeps the byte count even.
  for (size_t i = 0; i < bytes.size(); i += 2) words.push_back(uint16_t(bytes[i] | bytes[i + 1] << 8));
  return words;
}

class Transitions : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::start();
    int16_t result;
    console::mouseReset(result);
    // The pointer is switched on so that a test can check whether showScreen leaves it visible
    // again.
    console::mouseShow();
    paintOldScreen();
  }
  void TearDown() override { headless::stop(); }

  // Compares the screen with the image over the old screen (or over blanks).
  void expectFinal(const Box& b, const std::vector<uint8_t>& imageCells, bool blanked,
                   int code) {
    // Mismatches are counted and reported once, with the screen dump, instead of up to 2000
    // separate failures.
    int mismatches = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        uint8_t ch, attr;
        if (b.contains(r, c)) {
          // The cells are stored for the box alone, so the index uses the box's own width and
          // corner.
          ch = imageCells[size_t((r - b.top) * (b.right - b.left + 1) + (c - b.left))];
          attr = kMappedImageAttr;
        } else if (blanked) {
          ch = ' ';
          attr = 0x07;
        } else {
          ch = oldChar(r, c);
          attr = kOldAttr;
        }
        if (headless::charAt(r, c) != ch || headless::attrAt(r, c) != attr) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << "transition " << code << "\n" << headless::screenDump();
  }
};

TEST_F(Transitions, EveryCodeEndsOnTheImageOverThePreviousScreen) {
  const std::vector<Box> boxes = {{10, 27, 15, 52}, {1, 1, 25, 80}, {3, 70, 7, 80}};
  for (const Box& box : boxes)
    for (int code : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99}) {
      // Starts the host and paints the old screen again for each code, because the picture left by
      // one transition would spoil the check of the next.
      SetUp();
      std::vector<uint8_t> cells;
      const std::vector<uint16_t> image = makeImage(box, 3, &cells);
      scrndisp::showScreen(image, 3, 3, int16_t(code));
      // Code 1 and the codes above 11, here 12 and 99, leave blanks around the box; the others
      // keep the old screen there.
      expectFinal(box, cells, code == 1 || code > 11, code);
      EXPECT_TRUE(vpc::pointerView().visible) << "pointer left hidden by " << code;
      TearDown();
    }
}

TEST_F(Transitions, ScreenBufferIsShownFromItsFirstWord) {
  console::ScreenBuffer buffer{};
  buffer[0] = console::kScreenBufferWord0;
  buffer[1] = console::kScreenBufferWord1;
  std::vector<uint8_t> cells;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      // Two header words come before the cells, so row 1, column 1 is word 2 and row 25, column 80
      // is word 2001.
      buffer[size_t(2 + (r - 1) * 80 + (c - 1))] = console::makeCell(imageChar(r, c), kImageAttr);
      cells.push_back(imageChar(r, c));
    }
  scrndisp::showScreen(buffer, 0, 3, 6);
  expectFinal({1, 1, 25, 80}, cells, false, 6);
}

TEST_F(Transitions, DamagedImagesAreIgnored) {
  const Box box{10, 27, 15, 52};
  std::vector<uint16_t> image = makeImage(box, 0);
  // The short entries are just the corner words, low byte first: 1 | 1 << 8 is top 1 and left 1,
  // and 26 | 80 << 8 is bottom 26 and right 80.
  const std::vector<std::vector<uint16_t>> damaged = {
      {},                                                   // nothing at all
      std::vector<uint16_t>(image.begin(), image.begin() + 20),  // stream cut short
      {uint16_t(1 | 1 << 8), uint16_t(26 | 80 << 8)},       // below the last row
      {uint16_t(5 | 9 << 8), uint16_t(4 | 20 << 8)},        // bottom above top
      {uint16_t(1 | 0 << 8), uint16_t(1 | 1 << 8)},         // column 0
  };
  for (const auto& words : damaged)
    for (int code : {0, 1, 4}) scrndisp::showScreen(words, 0, 0, int16_t(code));
  // Here the image is sound but the start is not: first one past the last word, then a negative
  // one.
  scrndisp::showScreen(image, int32_t(image.size()), 0, 2);
  scrndisp::showScreen(image, -1, 0, 2);
  // This box contains no cell, so the whole old screen is expected and the empty cell list is
  // never read.
  expectFinal({0, 0, -1, -1}, {}, false, 0);
}

// Forwards to the headless host and records, at every sleep, which cells changed since
// the previous sleep: each sleep is a moment the terminal host presents.
class StepRecorder : public vpc::Host {
 public:
  struct Step {
    uint64_t micros;
    std::vector<int> changed;  // (row - 1) * 80 + (col - 1)
  };
  std::vector<Step> steps;

  StepRecorder() : inner_(vpc::host()) {
    // The first snapshot is the picture before the transition, so the recorder must be created
    // after the old screen is painted and before showScreen is called.
    last_ = snapshot();
    vpc::installHost(this);
  }
  // Puts the headless host back, so the recorder must not outlive the host it forwards to.
  ~StepRecorder() override { vpc::installHost(inner_); }

  void poll(Since since) override { inner_->poll(since); }
  vpc::DateTime dateTime() override { return inner_->dateTime(); }
  void waitForKey() override { inner_->waitForKey(); }
  uint64_t nowMicros() override { return inner_->nowMicros(); }
  void sleepMicros(uint64_t micros) override {
    // The comparison comes before the sleep is passed on, so a step holds what was drawn since the
    // sleep before it. Passing the sleep on keeps the virtual clock moving.
    std::vector<uint8_t> now = snapshot();
    Step step{micros, {}};
    for (int i = 0; i < 2000; ++i)
      if (now[size_t(2 * i)] != last_[size_t(2 * i)] || now[size_t(2 * i + 1)] != last_[size_t(2 * i + 1)])
        step.changed.push_back(i);
    last_ = std::move(now);
    steps.push_back(std::move(step));
    inner_->sleepMicros(micros);
  }
  void sound(const std::vector<vpc::Note>& notes) override { inner_->sound(notes); }
  void present() override { inner_->present(); }
  void fatal(const std::string& message, int code) override { inner_->fatal(message, code); }

  // Leaves out sleeps during which no cell changed, such as pure waits, so the tests can count the
  // drawing steps alone.
  std::vector<Step> changingSteps() const {
    std::vector<Step> out;
    for (const Step& s : steps)
      if (!s.changed.empty()) out.push_back(s);
    return out;
  }

 private:
  std::vector<uint8_t> snapshot() {
    const uint8_t* mem = vpc::pageMemory(vpc::activePage());
    // 25 rows of 80 cells at two bytes each make 4000 bytes. Just the first 25 rows are watched.
    return std::vector<uint8_t>(mem, mem + 4000);
  }
  vpc::Host* inner_;
  std::vector<uint8_t> last_;
};

TEST_F(Transitions, DissolvePresentsEveryCellExactlyOnce) {
  const std::vector<uint16_t> image = makeImage({1, 1, 25, 80}, 0);
  StepRecorder recorder;
  scrndisp::showScreen(image, 0, 0, 3);
  std::vector<int> seen(2000, 0);
  for (const auto& step : recorder.steps) {
    EXPECT_EQ(step.changed.size(), 20u);  // one row of a phase: every fourth column
    for (int i : step.changed) ++seen[size_t(i)];
  }
  // Four phases of 25 rows give 100 steps, and 100 * 20 cells cover the 2000 cells of the screen
  // once.
  EXPECT_EQ(recorder.steps.size(), 100u);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(seen[size_t(i)], 1) << "cell " << i;
}

TEST_F(Transitions, UnpacedEffectsPresentEachStep) {
  const struct { int code; size_t steps; } cases[] = {{3, 100}, {6, 40}, {7, 39}, {11, 40}};
  for (const auto& c : cases) {
    SetUp();
    const std::vector<uint16_t> image = makeImage({1, 1, 25, 80}, 0);
    const uint64_t before = headless::nowMicros();
    StepRecorder recorder;
    scrndisp::showScreen(image, 0, 0, int16_t(c.code));
    EXPECT_EQ(recorder.changingSteps().size(), c.steps) << "transition " << c.code;
    // The virtual clock must not move, so the sleeps these effects make have to be of zero length.
    EXPECT_EQ(headless::nowMicros(), before) << "transition " << c.code;
    TearDown();
  }
}

TEST_F(Transitions, ExplodingBoxGrowsFromTheCentre) {
  // The first cell is the middle of the box, rounded down: rows 1 to 25 and columns 1 to 80 give
  // 13 and 40, rows 10 to 15 and columns 27 to 52 give 12 and 39.
  const struct { Box box; int16_t delay; int firstRow, firstCol; size_t steps; } cases[] = {
      {{1, 1, 25, 80}, 11, 13, 40, 20},
      {{10, 27, 15, 52}, 12, 12, 39, 7},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(scrndisp::effects::explodingBoxDelay({c.box.top, c.box.left, c.box.bottom, c.box.right}),
              c.delay);
    const std::vector<uint16_t> image = makeImage(c.box, 0);
    StepRecorder recorder;
    scrndisp::showScreen(image, 0, 0, 4);
    const auto steps = recorder.changingSteps();
    ASSERT_EQ(steps.size(), c.steps);
    EXPECT_EQ(steps[0].changed, std::vector<int>{(c.firstRow - 1) * 80 + (c.firstCol - 1)});
    for (const auto& step : steps) {
      // The delay is in 44ths of a tick, so 11 waits a quarter of a tick per step. The 2
      // microseconds allow for rounding.
      EXPECT_NEAR(double(step.micros), c.delay * kTickMicros / 44, 2.0);
      // A cell index turns back into row i / 80 + 1 and column i % 80 + 1.
      for (int i : step.changed) EXPECT_TRUE(c.box.contains(i / 80 + 1, i % 80 + 1));
    }
    TearDown();
  }
}

double ticksFor(int code) {
  const std::vector<uint16_t> image = makeImage({1, 1, 25, 80}, 0);
  // Each run starts from the old screen again, so the picture of the previous run does not carry
  // over into it.
  paintOldScreen();
  const uint64_t before = headless::nowMicros();
  scrndisp::showScreen(image, 0, 0, int16_t(code));
  return double(headless::nowMicros() - before) / kTickMicros;
}

TEST_F(Transitions, PacedEffectsKeepTheirPace) {
  // The first split or wipe measures the delay count; from then on the count is kept,
  // so the later runs take exactly their waits.
  ticksFor(2);
  // The ranges are in ticks. For code 4 the exploding box takes 20 steps of 11/44, which is 220/44
  // = 5 ticks, plus one to two for its measurement. Codes 3, 6, 7 and 11 must take no time at all.
  const struct { int code; double low, high; } cases[] = {
      {2, 819.0 / 44 - 0.01, 819.0 / 44 + 0.01},
      {9, 711.0 / 44 - 0.01, 711.0 / 44 + 0.01},
      {4, 220.0 / 44 + 1, 220.0 / 44 + 2.01},  // measures its own count every time
      {5, 23, 24.01}, {8, 23, 24.01}, {10, 9, 10.01},
      {3, 0, 0}, {6, 0, 0}, {7, 0, 0}, {11, 0, 0},
  };
  for (const auto& c : cases) {
    const double t = ticksFor(c.code);
    EXPECT_GE(t, c.low) << "transition " << c.code;
    EXPECT_LE(t, c.high) << "transition " << c.code;
  }
}

}  // namespace
