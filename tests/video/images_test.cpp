/*
 * Checks how compressed screen images are unpacked, drawn and encoded. An image is four rectangle
 * bytes (top, left, bottom, right), then character and attribute pairs row by row, where character
 * 7 introduces a run: count less one, character, attribute. Some tests unpack into an 80-column
 * array of sentinel cells, others draw on a video page and read it back through the fixture, so
 * stray writes show too. The codec test feeds the encoder's output to the decoder.
 */
#include <algorithm>
#include <vector>

#include "console/image_codec.h"
#include "video_fixture.h"

using namespace console;

namespace {

constexpr uint16_t kSentinel = makeCell('~', 0x5A);

std::vector<uint16_t> screenCells() { return std::vector<uint16_t>(2000, kSentinel); }

}  // namespace

TEST_F(VideoTest, RunEscapeCountsAndRunsAcrossRectangleRows) {
  // Rectangle rows 2-3, columns 3-7 (10 cells): a run of 7 (count 6) that wraps into
  // the second row, a literal cell, then a single-cell run (count 0) and a literal.
  const ScreenImage image = {2, 3, 3, 7, 7, 6, 'r', 0x1F, 'L', 0x2E, 7, 0, 'o', 0x4F,
                             'z', 0x70, 0xAB};
  std::vector<uint16_t> cells = screenCells();
  // The stream has no end mark: decoding stops when the rectangle's 10 cells are filled (7 + 1 + 1
  // + 1), and the next byte, 0xAB, comes back as the transition code.
  EXPECT_EQ(unpackImage(image.data(), cells.data()), 0xAB);
  auto cell = [&](int row, int col) { return cells[(row - 1) * 80 + col - 1]; };
  for (int col = 3; col <= 7; ++col) EXPECT_EQ(cell(2, col), makeCell('r', 0x1F)) << col;
  EXPECT_EQ(cell(3, 3), makeCell('r', 0x1F));
  EXPECT_EQ(cell(3, 4), makeCell('r', 0x1F));
  EXPECT_EQ(cell(3, 5), makeCell('L', 0x2E));
  EXPECT_EQ(cell(3, 6), makeCell('o', 0x4F));
  EXPECT_EQ(cell(3, 7), makeCell('z', 0x70));
  for (int col : {2, 8}) {
    EXPECT_EQ(cell(2, col), kSentinel);
    EXPECT_EQ(cell(3, col), kSentinel);
  }
  EXPECT_EQ(cell(1, 3), kSentinel);
  EXPECT_EQ(cell(4, 3), kSentinel);
}

TEST_F(VideoTest, RunCount255Yields256Cells) {
  // 4 rows of 80: one full escape (256 cells), then 64 literals of another cell.
  ScreenImage image = {5, 1, 8, 80, 7, 255, 0xB1, 0x19};
  // Rows 5-8 hold 320 cells and the run covers 256 of them, so 64 literals must follow before the
  // transition code.
  for (int i = 0; i < 64; ++i) image.insert(image.end(), {'x', 0x07});
  image.push_back(4);
  std::vector<uint16_t> cells = screenCells();
  EXPECT_EQ(unpackImage(image.data(), cells.data()), 4);
  const int first = 4 * 80;
  for (int i = 0; i < 256; ++i) ASSERT_EQ(cells[first + i], makeCell(0xB1, 0x19)) << i;
  for (int i = 256; i < 320; ++i) ASSERT_EQ(cells[first + i], makeCell('x', 0x07)) << i;
  EXPECT_EQ(cells[first - 1], kSentinel);
  EXPECT_EQ(cells[first + 320], kSentinel);
}

TEST_F(VideoTest, ShowImageAppliesTheAttributeMap) {
  const uint8_t stored[] = {0x1F, 0x19, 0x70, 0xF0, 0x4F, 0x07, 0x87};
  struct Case { int16_t map; uint8_t expected[7]; };
  // Maps 1 to 4 rewrite stored attributes, while 0, 5 and -1 leave them alone. Maps 3 and 4 differ
  // here only in 0x19, which becomes 0x0F or 0x78. The blink bit survives a change of colours: map
  // 1 turns 0x70 into 0x07 and 0xF0 into 0x87.
  const Case cases[] = {
      {0, {0x1F, 0x19, 0x70, 0xF0, 0x4F, 0x07, 0x87}},
      {1, {0x0F, 0x0F, 0x07, 0x87, 0x0F, 0x07, 0x87}},
      {2, {0x78, 0x78, 0x70, 0xF0, 0x78, 0x70, 0xF0}},
      {3, {0x0F, 0x0F, 0x70, 0xF0, 0x0F, 0x07, 0x87}},
      {4, {0x0F, 0x78, 0x70, 0xF0, 0x0F, 0x07, 0x87}},
      {5, {0x1F, 0x19, 0x70, 0xF0, 0x4F, 0x07, 0x87}},
      {-1, {0x1F, 0x19, 0x70, 0xF0, 0x4F, 0x07, 0x87}}};
  ScreenImage image = {3, 2, 3, 8};
  for (uint8_t a : stored) image.insert(image.end(), {'c', a});
  for (const Case& k : cases) {
    fillPage(0, '.', 0x33);
    showImage(image, k.map);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(at(0, 3, 2 + i), k.expected[i]) << k.map << " " << i;
    EXPECT_EQ(text(0, 3, 1, 9), ".ccccccc.");

    std::vector<uint16_t> cells = screenCells();
    // Rendering to a buffer has to apply the same map as drawing on the page.
    renderImageToBuffer(image.data(), cells.data(), k.map);
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(cells[2 * 80 + 1 + i], makeCell('c', k.expected[i])) << k.map << " " << i;
    EXPECT_EQ(cells[2 * 80], kSentinel);
  }
}

TEST_F(VideoTest, ShowImageDrawsOnTheActivePage) {
  vpc::setActivePage(1);
  fillPage(0, '.', 0x07);
  const ScreenImage image = {1, 1, 1, 2, 'a', 0x70, 'b', 0x70};
  showImage(image, 0);
  EXPECT_EQ(text(1, 1, 1, 2), "ab");
  EXPECT_EQ(ch(0, 1, 1), '.');
}

TEST_F(VideoTest, ScreenBufferRoundTripsAsAnImage) {
  // The characters stay within 32 to 121, so none is 7, which would start a run when these raw
  // cells are decoded as an image.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) setCell(0, row, col, uint8_t(32 + (row * 80 + col) % 90), uint8_t(row));
  ScreenBuffer buffer{};
  // The cells start at word 2 because the first two words hold the rectangle, which makes the
  // buffer readable as an image without runs.
  saveBlock(1, 1, 25, 80, &buffer[2]);
  buffer[0] = kScreenBufferWord0;
  buffer[1] = kScreenBufferWord1;
  const uint8_t* bytes = imageBytes(buffer.data());
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[2], 25);
  EXPECT_EQ(bytes[3], 80);

  fillPage(0, ' ', 0x07);
  showImageFrom(bytes, 0);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(ch(0, row, col), uint8_t(32 + (row * 80 + col) % 90)) << row << "," << col;
      ASSERT_EQ(at(0, row, col), row);
    }
}

// What the screen compiler writes, the console reads back cell for cell, in the
// shortest form: runs of three or more (and every character 7) as escapes.
TEST(ImageCodec, EncodesShortestAndDecodesBack) {
  using codec::ImageCell;
  struct Case {
    const char* what;
    std::vector<ImageCell> cells;
    std::vector<uint8_t> body;  // the bytes after the rectangle
  };
  const ImageCell a{'a', 0x1F}, b{'b', 0x1F}, bell{7, 0x70};
  // An escape takes four bytes and a literal two, so a run of two saves nothing and a run of three
  // saves two bytes. The count byte is the length less one: 300 cells split into 256 (count 255)
  // and 44 (count 43).
  const std::vector<Case> cases = {
      {"two equal cells stay literal", {a, a, b, b}, {'a', 0x1F, 'a', 0x1F, 'b', 0x1F, 'b', 0x1F}},
      {"three make a run", {a, a, a, b}, {7, 2, 'a', 0x1F, 'b', 0x1F}},
      {"a lone character 7 is an escape", {a, bell, a, a}, {'a', 0x1F, 7, 0, 7, 0x70, 'a', 0x1F, 'a', 0x1F}},
      {"a run longer than 256 splits", std::vector<ImageCell>(300, a), {7, 255, 'a', 0x1F, 7, 43, 'a', 0x1F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows of at most 75 cells: the run of 300 also crosses rows.
    const int width = std::min<int>(int(c.cells.size()), 75);
    const codec::ImageRect rect{1, 1, int(c.cells.size()) / width, width};
    std::vector<uint8_t> image = codec::encodeImage(rect, c.cells);
    ASSERT_GE(image.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.end()), c.body);
    // The decoder must return a pointer to exactly this byte, which shows that it consumed the
    // whole stream and nothing more.
    image.push_back(0xEE);  // a byte after the stream
    std::vector<ImageCell> back(c.cells.size());
    const uint8_t* end = codec::decodeImage(image.data(), width, [&](int i, uint8_t ch, uint8_t attr) {
      back[size_t(i)] = {ch, attr};
    });
    EXPECT_EQ(*end, 0xEE);
    for (size_t i = 0; i < back.size(); ++i)
      ASSERT_TRUE(back[i].ch == c.cells[i].ch && back[i].attr == c.cells[i].attr) << i;
  }
}
