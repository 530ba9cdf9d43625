#include "output/qt/qt_bitmap.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tavrimesh {

namespace {

// w x h device pixels; a painter on it works in layout pixels.
QImage WhiteImage(int w, int h, double ratio) {
  QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  image.fill(Qt::white);
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace

TQtBitmap::TQtBitmap(int w, int h, std::shared_ptr<TQtMeasures> measures, double pixelRatio)
    : FWidth(w),
      FHeight(h),
      FPixelRatio(pixelRatio > 0 ? pixelRatio : 1),
      FMeasures(std::move(measures)) {
  if (w < 0 || h < 0) throw std::invalid_argument("negative picture size");
  FImage = WhiteImage(DevicePixels(w), DevicePixels(h), FPixelRatio);
}

int DevicePixels(int n, double ratio) {
  return ratio == 1 ? n : static_cast<int>(std::ceil(n * ratio));
}

TQtBitmap::~TQtBitmap() = default;

void TQtBitmap::Resize(int w, int h) {
  if (w < 0 || h < 0) throw std::invalid_argument("negative picture size");
  if (w == FWidth && h == FHeight) return;
  const int dw = DevicePixels(w), dh = DevicePixels(h);
  if (dw > FImage.width() || dh > FImage.height()) {
    // Grows by half again at least, so that a picture built line by line is copied seldom
    // and keeps its canvas (and the fonts measured on it) in between.
    EndPainting();
    const int capacityW =
        dw > FImage.width() ? std::max(dw, FImage.width() + FImage.width() / 2) : FImage.width();
    const int capacityH = dh > FImage.height() ? std::max(dh, FImage.height() + FImage.height() / 2)
                                               : FImage.height();
    QImage grown = WhiteImage(capacityW, capacityH, FPixelRatio);
    QPainter p(&grown);
    p.drawImage(QRectF(0, 0, FWidth, FHeight), FImage,
                QRectF(0, 0, DevicePixels(FWidth), DevicePixels(FHeight)));
    p.end();
    FImage = std::move(grown);
  } else if (w < FWidth || h < FHeight) {
    // What falls outside the smaller picture is gone: growing again shows white.
    QPainter& p = static_cast<TQtCanvas&>(Canvas()).Painter();
    const qreal iw = FImage.width() / FPixelRatio, ih = FImage.height() / FPixelRatio;
    if (w < FWidth) p.fillRect(QRectF(w, 0, iw - w, ih), Qt::white);
    if (h < FHeight) p.fillRect(QRectF(0, h, iw, ih - h), Qt::white);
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
  // Placed by its layout size, whatever density it was drawn at.
  canvas.Painter().drawImage(QRectF(x, y, Picture.Width(), Picture.Height()), image);
  canvas.Painter().setClipping(false);
}

QImage TQtBitmap::Image() const {
  if (FWidth == 0 || FHeight == 0) return {};
  // The raster painter writes straight into the image, so a copy sees all drawn so far.
  QImage image = FImage.copy(0, 0, DevicePixels(FWidth), DevicePixels(FHeight))
                     .convertToFormat(QImage::Format_RGB888);
  image.setDevicePixelRatio(FPixelRatio);
  return image;
}

QImage TQtBitmap::DrawnImage() {
  if (FWidth == 0 || FHeight == 0) return {};
  EndPainting();  // an image being painted on is copied whatever is asked
  if (FImage.width() == DevicePixels(FWidth) && FImage.height() == DevicePixels(FHeight))
    return FImage;
  QImage image = FImage.copy(0, 0, DevicePixels(FWidth), DevicePixels(FHeight));
  image.setDevicePixelRatio(FPixelRatio);
  return image;
}

QImage ToDrawnQImage(TBitmap& Picture) {
  auto* qt = dynamic_cast<TQtBitmap*>(&Picture);
  if (!qt) throw std::invalid_argument("not a QImage picture");
  return qt->DrawnImage();
}

QImage ToQImage(const TBitmap& Picture) {
  const auto* qt = dynamic_cast<const TQtBitmap*>(&Picture);
  if (!qt) throw std::invalid_argument("not a QImage picture");
  return qt->Image();
}

}  // namespace tavrimesh
