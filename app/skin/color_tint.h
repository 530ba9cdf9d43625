// Re-tinting pictures for the colour slider: the hue of every pixel in given areas moves by
// the same amount, saturation and lightness stay.
#pragma once

#include <QImage>
#include <QRgb>
#include <span>

namespace tavrimesh {

// Hue, saturation and lightness, each 0…1.
struct THsl {
  double H = 0, S = 0, L = 0;
};

THsl RgbToHsl(QRgb c);
// Channels rounded to 0…255; alpha is opaque.
QRgb HslToRgb(const THsl& hsl);

// Hue of a minus hue of b: how far the slider has moved the look from the reference.
double dHue(QRgb a, QRgb b);

// A pixel area with all four edges included.
struct TTintArea {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A copy of source with the hue of every pixel inside the areas (clipped to the picture)
// increased by dHue and wrapped back into 0…1; alpha is kept.
QImage TintAreas(const QImage& source, std::span<const TTintArea> areas, double dHue);

}  // namespace tavrimesh
