/*
 * Shifts the hue of pixels by turning each into HSL, adding to H and turning it back. H is a
 * fraction of the full colour circle throughout, so the three channels lie 1/3 apart. The
 * difference that the function dHue measures between two colours is the kind of amount TintAreas
 * expects.
 */
#include "app/skin/color_tint.h"

#include <algorithm>
#include <cmath>

namespace tavrimesh {
namespace {

int Channel(double v) { return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255); }

// p is the lowest and q the highest channel value. Around the circle a channel climbs from p to q,
// stays at q, falls back and rests at p. One wrap is enough because callers move t by at most 1/3.
double HueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

}  // namespace

THsl RgbToHsl(QRgb c) {
  const double r = qRed(c) / 255.0, g = qGreen(c) / 255.0, b = qBlue(c) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  THsl hsl;
  hsl.L = (mx + mn) / 2;
  if (mx == mn) return hsl;  // grey: no hue, no saturation
  const double d = mx - mn;
  hsl.S = hsl.L > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  // The offsets 0, 2 and 4 place the hue in sixths of the circle. Magenta (255, 0, 255) gives -1 +
  // 6 = 5, so H is 5/6; without the 6 it would be negative.
  if (mx == r)
    hsl.H = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g)
    hsl.H = (b - r) / d + 2;
  else
    hsl.H = (r - g) / d + 4;
  hsl.H /= 6;
  return hsl;
}

QRgb HslToRgb(const THsl& hsl) {
  if (hsl.S == 0) {
    const int v = Channel(hsl.L);
    return qRgb(v, v, v);
  }
  const double q = hsl.L < 0.5 ? hsl.L * (1 + hsl.S) : hsl.L + hsl.S - hsl.L * hsl.S;
  const double p = 2 * hsl.L - q;
  return qRgb(Channel(HueToChannel(p, q, hsl.H + 1.0 / 3)), Channel(HueToChannel(p, q, hsl.H)),
              Channel(HueToChannel(p, q, hsl.H - 1.0 / 3)));
}

double dHue(QRgb a, QRgb b) { return RgbToHsl(a).H - RgbToHsl(b).H; }

QImage TintAreas(const QImage& source, std::span<const TTintArea> areas, double dHue) {
  const bool direct =
      source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
  // The loop reads scan lines as QRgb, which needs 32 bits per pixel; other formats are converted
  // here and back at the end.
  QImage out = direct ? source.copy() : source.convertToFormat(QImage::Format_ARGB32);
  // Areas are applied one after another to the same picture, so a pixel in two of them is shifted
  // twice.
  for (const TTintArea& a : areas) {
    const int top = std::max(a.Top, 0), bottom = std::min(a.Bottom, out.height() - 1);
    const int left = std::max(a.Left, 0), right = std::min(a.Right, out.width() - 1);
    for (int y = top; y <= bottom; ++y) {
      auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = left; x <= right; ++x) {
        THsl hsl = RgbToHsl(line[x]);
        hsl.H += dHue;
        // Wraps once, so dHue has to lie within -1 to 1: 0.9 + 0.3 becomes 0.2.
        if (hsl.H > 1) hsl.H -= 1;
        if (hsl.H < 0) hsl.H += 1;
        line[x] = (HslToRgb(hsl) & 0x00FFFFFF) | (line[x] & 0xFF000000);
      }
    }
  }
  return direct ? out : out.convertToFormat(source.format());
}

}  // namespace tavrimesh
