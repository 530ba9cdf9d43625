/*
 * Resizes and picture copies are written to the canvas's own log, so they keep their place among
 * the drawing calls.
 */
#include "output/recording_bitmap.h"

#include <stdexcept>

namespace tavrimesh {

void TRecordingBitmap::Resize(int w, int h) {
  // Checked before anything is stored, so a refused size changes neither the bitmap nor the log;
  // zero is accepted.
  if (w < 0 || h < 0) throw std::invalid_argument("negative picture size");
  FWidth = w;
  FHeight = h;
  FCanvas.Log.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
}

void TRecordingBitmap::DrawBitmap(int x, int y, const TBitmap& Picture) {
  FCanvas.Log.push_back("bitmap " + std::to_string(Picture.Width()) + "x" +
                        std::to_string(Picture.Height()) + " at " + std::to_string(x) + "," +
                        std::to_string(y));
}

}  // namespace tavrimesh
