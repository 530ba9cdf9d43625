/*
 * Prepares sheet pictures for copying and printing: it rescales a line, turns a notebook page
 * sideways and computes where two such pages go.
 */
#include "sheet/sheet_print.h"

#include <cmath>

#include "sheet/paper_sheet.h"

namespace tavrimesh {

QImage AtSheetResolution(const QImage& picture) {
  if (picture.devicePixelRatio() == 1) return picture;
  QImage image = picture.scaled(TPaperSheet::LayoutSize(picture), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
  image.setDevicePixelRatio(1);
  return image;
}

QImage SidewaysPage(const TPaperSheet& sheet, int page) {
  const int W = sheet.Width(), H = sheet.PageHeightInPixels();
  const QImage& picture = sheet.Picture();
  QImage band(H - 2, W, QImage::Format_RGB32);
  // Row q becomes column H - 3 - q, so the page's top ends up on the right. Page 1 reads rows 1 to
  // H - 2.
  for (int q = 0; q < H - 2; ++q) {
    const int y = (page - 1) * H + 1 + q;
    if (y >= picture.height()) continue;
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int i = 0; i < W; ++i) band.setPixel(H - 3 - q, i, row[i]);
  }
  return band;
}

std::optional<TTwoPagesPerPaper> TwoPagesPerPaper(const TPaperSheet& sheet, QSize paper) {
  const int W = sheet.Width(), H = sheet.PageHeightInPixels();
  const int pw = paper.width(), ph = paper.height();
  if (pw / W < 3 || ph <= H) return std::nullopt;
  constexpr int M = 20;
  // Paper pixels per sheet pixel. For W 560, H 720 and paper 2400 by 3400, r is 1620 / 560, about
  // 2.89, and left is 2380 - 2077 = 303.
  const double r = double(ph / 2 - 4 * M) / W;
  const int right = pw - M;
  const int left = right - static_cast<int>(std::lround((H - 2) * r));
  return TTwoPagesPerPaper{QRect(QPoint(left, M), QPoint(right, ph / 2 - M)),
                           QRect(QPoint(left, ph / 2 + M), QPoint(right, ph - M))};
}

}  // namespace tavrimesh
