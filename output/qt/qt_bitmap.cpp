#include "output/qt/qt_bitmap.h"

#include <QPainter>
#include <algorithm>
#include <stdexcept>

namespace tavrimesh {

namespace {

QImage WhiteImage(int w, int h) {
  QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  image.fill(Qt::white);
  return image;
}

}  // namespace

TQtBitmap::TQtBitmap(int w, int h, std::shared_ptr<TQtMeasures> measures)
    : FWidth(w), FHeight(h), FImage(WhiteImage(w, h)), FMeasures(std::move(measures)) {
  if (w < 0 || h < 0) throw std::invalid_argument("negative picture size");
}

TQtBitmap::~TQtBitmap() = default;

void TQtBitmap::Resize(int w, int h) {
  if (w < 0 || h < 0) throw std::invalid_argument("negative picture size");
  if (w == FWidth && h == FHeight) return;
  if (w > FImage.width() || h > FImage.height()) {
    // Grows by half again at least, so that a picture built line by line is copied seldom
    // and keeps its canvas (and the fonts measured on it) in between.
    EndPainting();
    const int capacityW = w > FImage.width() ? std::max(w, FImage.width() + FImage.width() / 2) : FImage.width();
    const int capacityH = h > FImage.height() ? std::max(h, FImage.height() + FImage.height() / 2) : FImage.height();
    QImage grown = WhiteImage(capacityW, capacityH);
    QPainter p(&grown);
    p.drawImage(0, 0, FImage, 0, 0, FWidth, FHeight);
    p.end();
    FImage = std::move(grown);
  } else if (w < FWidth || h < FHeight) {
    // What falls outside the smaller picture is gone: growing again shows white.
    QPainter& p = static_cast<TQtCanvas&>(Canvas()).Painter();
    if (w < FWidth) p.fillRect(w, 0, FImage.width() - w, FImage.height(), Qt::white);
    if (h < FHeight) p.fillRect(0, h, FImage.width(), FImage.height() - h, Qt::white);
  }
  FWidth = w;
  FHeight = h;
}

TCanvas& TQtBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TQtCanvas>(FImage, FMeasures);
  return *FCanvas;
}

void TQtBitmap::DrawBitmap(int x, int y, const TBitmap& Picture) {
  const QImage image = ToQImage(Picture);
  if (image.isNull()) return;
  auto& canvas = static_cast<TQtCanvas&>(Canvas());
  canvas.Painter().setClipRect(0, 0, FWidth, FHeight);
  canvas.Painter().drawImage(x, y, image);
  canvas.Painter().setClipping(false);
}

QImage TQtBitmap::Image() const {
  if (FWidth == 0 || FHeight == 0) return {};
  // The raster painter writes straight into the image, so a copy sees all drawn so far.
  return FImage.copy(0, 0, FWidth, FHeight).convertToFormat(QImage::Format_RGB888);
}

QImage ToQImage(const TBitmap& Picture) {
  const auto* qt = dynamic_cast<const TQtBitmap*>(&Picture);
  if (!qt) throw std::invalid_argument("not a QImage picture");
  return qt->Image();
}

}  // namespace tavrimesh
