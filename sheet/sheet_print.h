// The sheet's pictures for copying and printing, with no widget or printer: a line at sheet
// resolution, a notebook page turned sideways, and where two such pages go on one paper.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <optional>

namespace tavrimesh {

class TPaperSheet;

// A line drawn for a dense screen, at one pixel per sheet pixel like the rest of a copy.
QImage AtSheetResolution(const QImage& picture);

// Page `page` (from 1) of the sheet's picture turned 90 degrees clockwise, without its
// border rows.
QImage SidewaysPage(const TPaperSheet& sheet, int page);

// Two sideways notebook pages, one above the other, on a paper whose printable area is
// `paper` pixels: where each goes. Nothing when the pages would not fit.
struct TTwoPagesPerPaper {
  QRect Upper, Lower;
};
std::optional<TTwoPagesPerPaper> TwoPagesPerPaper(const TPaperSheet& sheet, QSize paper);

}  // namespace tavrimesh
