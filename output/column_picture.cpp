/*
 * Paints column layout text onto a bitmap, cell by cell. DrawColumn first settles the lines and
 * the widest cell count, which fix the bitmap's size, then walks each line and draws glyphs, dots,
 * underlines and rules.
 */
#include "output/column_picture.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/column_digits.h"

namespace tavrimesh {

namespace {

bool IsDecoration(char16_t c) { return c == u',' || c == u'.' || c == u'_' || c == u'|'; }

int Multiply(int a, int b) {
  int product = 0;
  // Throwing here keeps a wrapped size from reaching NewBitmap.
  if (__builtin_mul_overflow(a, b, &product)) throw std::overflow_error("column picture too large");
  return product;
}

int CellsOf(u16v line) { return static_cast<int>(CellCount(line)); }

}  // namespace

std::unique_ptr<TBitmap> DrawColumn(const TArithmeticsInColumn& Layout, TColor Color, int CellSize,
                                    u16v Header, u16v FontName, const TBitmapFactory& Bitmaps) {
  if (CellSize < 1) throw std::invalid_argument("column cell size below 1");
  std::vector<u16> lines = Layout.Column;
  int w = 0;
  for (const u16& line : lines) w = std::max(w, CellsOf(line));
  if (!Header.empty()) {
    const int headerCells = CellsOf(Header);
    lines.insert(lines.begin(), {u16(Header), u16(u" ")});
    if (headerCells > w) {
      const u16 shift(static_cast<std::size_t>(headerCells - w), u' ');
      // Starts at 1 to leave the header in place: a 10-cell header over a 7-cell layout puts 3
      // spaces before the other lines.
      for (std::size_t i = 1; i < lines.size(); ++i) lines[i] = shift + lines[i];
      w = headerCells;
    }
  }
  const int p = CellSize + 1;  // the grid pitch
  auto picture = Bitmaps.NewBitmap(Multiply(p, w), Multiply(p, static_cast<int>(lines.size())));
  TCanvas& canvas = picture->Canvas();
  TFont font;
  font.Name = u16(FontName);
  font.Height = p;
  font.Charset = 204;
  font.Color = Color;
  canvas.SetFont(font);
  const int q = CellSize / 4;
  for (int r = 1; r <= static_cast<int>(lines.size()); ++r) {
    const u16& line = lines[static_cast<std::size_t>(r - 1)];
    int c = 1;
    for (std::size_t k = 0; k < line.size(); ++k) {
      const char16_t ch = line[k];
      // With CellSize 20 the pitch is 21, so cell 2 of row 1 has right 42 and bottom 21, and its
      // dot covers x 37 to 42, y 15 to 20.
      const int right = c * p, bottom = r * p;
      if (ch == u'.' || ch == u',') {
        canvas.FillRect(right - q, bottom - 1 - q, right, bottom - 1, Color);
      } else if (ch == u'_') {
        // From the right edge towards the left one, the last pixel left out.
        canvas.FillRect(right - p + 1, bottom - 2, right + 1, bottom - 1, Color);
      } else if (ch == u'|') {
        canvas.FillRect(right - 1, bottom - p, right, bottom, Color);
      } else if (ch != u' ') {
        canvas.TextOut(CellSize / 3 + (c - 1) * p, (r - 1) * p, u16v(&line[k], 1));
      }
      // A decoration shares the cell of the character before it: in "1,5" the comma stays in cell
      // 1 and 5 goes to cell 2. CellsOf must count the same way, or drawing would run past the
      // width.
      if (k + 1 < line.size() && !IsDecoration(line[k + 1])) ++c;
    }
  }
  return picture;
}

}  // namespace tavrimesh
