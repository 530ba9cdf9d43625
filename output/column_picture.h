// The picture of a written column calculation: one square grid cell per character of the
// layout's lines, points as corner dots, "_" as underlines and "|" as rules.
#pragma once

#include <memory>

#include "engine/column_layout.h"
#include "output/bitmap.h"

namespace tavrimesh {

// Draws Layout in Color with cells of CellSize pixels (pitch CellSize + 1), the characters in
// FontName at height CellSize + 1. A non-empty Header becomes the first line, followed by an
// empty one; when it is wider than the layout, the layout moves right so that both end in
// the same cell. The caller owns the picture.
std::unique_ptr<TBitmap> DrawColumn(const TArithmeticsInColumn& Layout, TColor Color, int CellSize,
                                    u16v Header, u16v FontName, const TBitmapFactory& Bitmaps);

}  // namespace tavrimesh
