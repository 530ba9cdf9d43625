// Big operators, limits, values at a point, stacked rows, matrices and cases.
#include "output/expr_big_boxes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "output/formula_text.h"

namespace tavrimesh {

using formula::Round;

namespace {

int W(TExprClass* b) { return b ? b->Width() : 0; }
int H(TExprClass* b) { return b ? b->Height() : 0; }

// Widths multiplied by counts stay within int.
int Saturate(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2));
}

int Px(double v) { return static_cast<int>(std::lround(v)); }

// Outline tables: points of the symbol box in ten-thousandths of its height; x runs up to
// the symbol's own width in the same unit.
struct TTablePoint {
  int x, y;
};

// A point of a centre line with the stroke width there, in the same units.
struct TStrokePoint {
  double x, y, w;
};

// A sampled cubic centre line: a start point, then (control, control, end) triples.
std::vector<TStrokePoint> SampleCentreLine(std::span<const TStrokePoint> p, int steps) {
  std::vector<TStrokePoint> line;
  if (p.empty()) return line;
  line.push_back(p[0]);
  for (std::size_t i = 1; i + 2 < p.size(); i += 3) {
    const TStrokePoint &a = p[i - 1], &b = p[i], &c = p[i + 1], &d = p[i + 2];
    for (int k = 1; k <= steps; ++k) {
      double s = static_cast<double>(k) / steps, u = 1 - s;
      double k0 = u * u * u, k1 = 3 * u * u * s, k2 = 3 * u * s * s, k3 = s * s * s;
      line.push_back({k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x,
                      k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y,
                      k0 * a.w + k1 * b.w + k2 * c.w + k3 * d.w});
    }
  }
  return line;
}

// The closed outline of a centre line widened to its stroke widths.
std::vector<TPoint> WidenCentreLine(const std::vector<TStrokePoint>& line) {
  std::vector<TPoint> left, right;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const TStrokePoint& p = line[i];
    const TStrokePoint& a = line[i == 0 ? 0 : i - 1];
    const TStrokePoint& c = line[i + 1 < line.size() ? i + 1 : i];
    double tx = c.x - a.x, ty = c.y - a.y, len = std::hypot(tx, ty);
    if (len == 0) tx = 0, ty = 1, len = 1;
    double nx = -ty / len * p.w / 2, ny = tx / len * p.w / 2;
    left.push_back({Px(p.x + nx), Px(p.y + ny)});
    right.push_back({Px(p.x - nx), Px(p.y - ny)});
  }
  left.insert(left.end(), right.rbegin(), right.rend());
  return left;
}

// A ring between two circles as one polygon: around the outer circle, across, and back
// around the inner one, so that the hole stays empty without a second shape.
std::vector<TPoint> RingOutline(double cx, double cy, double outer, double inner) {
  constexpr int n = 48;
  std::vector<TPoint> ring;
  for (int i = 0; i <= n; ++i) {
    double a = 2 * std::numbers::pi * i / n;
    ring.push_back({Px(cx + outer * std::cos(a)), Px(cy + outer * std::sin(a))});
  }
  for (int i = n; i >= 0; --i) {
    double a = 2 * std::numbers::pi * i / n;
    ring.push_back({Px(cx + inner * std::cos(a)), Px(cy + inner * std::sin(a))});
  }
  return ring;
}

// Maps table units onto a symbol box of w x h pixels at (X, Y).
struct TSymbolBox {
  int X, Y, w, h;
  double tableWidth;
  double x(double tx) const { return X + tx * (w - 1) / tableWidth; }
  double y(double ty) const { return Y + ty * (h - 1) / 10000.0; }
  // A length across the stroke, in pixels.
  double len(double t) const { return t * (h - 1) / 10000.0; }
  std::vector<TPoint> Map(std::span<const TTablePoint> table) const {
    std::vector<TPoint> p;
    for (const TTablePoint& t : table) p.push_back({Px(x(t.x)), Px(y(t.y))});
    return p;
  }
};

// Σ: thin bars with flared ends on the right, a thick stroke down to the middle point and a
// thin one back to the lower left.
constexpr int kSummaWidth = 7390;
constexpr TTablePoint kSumma[] = {
    {180, 0},     {6950, 0},    {7200, 2450}, {7000, 2450}, {6850, 1700}, {6550, 1150},
    {6050, 800},  {5300, 700},  {1750, 700},  {4750, 4800}, {1311, 9250}, {5200, 9250},
    {5900, 9200}, {6550, 8950}, {6950, 8450}, {7180, 7650}, {7390, 7650}, {7000, 10000},
    {200, 10000}, {3760, 5395}, {0, 255}};

// Π: a bar over two stems with serifs at their feet.
constexpr int kProdWidth = 8561;
constexpr TTablePoint kProd[] = {
    {0, 0},        {8561, 0},    {8561, 480},   {8380, 620},   {7761, 620},  {7761, 9400},
    {7900, 9640},  {8311, 9700}, {8311, 10000}, {6361, 10000}, {6361, 9700}, {6772, 9640},
    {6911, 9400},  {6911, 620},  {1650, 620},   {1650, 9400},  {1789, 9640}, {2200, 9700},
    {2200, 10000}, {250, 10000}, {250, 9700},   {661, 9640},   {800, 9400},  {800, 620},
    {181, 620},    {0, 480}};

// ∫: the centre line from the upper terminal over the hook, down the stem and round the
// lower hook, with its stroke width; the terminals end in drops.
constexpr int kIntegralWidth = 2687;
constexpr TStrokePoint kIntegral[] = {
    {2330, 750, 260},  {2330, 300, 300},  {2100, 120, 330},  {1880, 120, 340},  {1600, 120, 380},
    {1420, 2500, 620}, {1343, 5000, 640}, {1267, 7500, 620}, {1087, 9880, 380}, {807, 9880, 340},
    {587, 9880, 330},  {357, 9700, 300},  {357, 9250, 260}};
constexpr TTablePoint kIntegralDrops[] = {{2330, 790}, {357, 9210}};
constexpr int kIntegralDropRadius = 310;
// The ring of the contour integral, about the stem's middle.
constexpr int kRingOuter = 1150, kRingInner = 900;

}  // namespace

// ---- TExprGroupOp ----------------------------------------------------------------------

int TExprGroupOp::SymbolHeight() {
  if (Stale(tcOwn1)) {
    int m = TextHeight(u"A") / 2;
    if (Son()) m = std::max({m, Son()->MidLineUp(), -Son()->MidLineDn()});
    FSymbolHeight = Round(2.25L * m);
    ToChange &= ~tcOwn1;
  }
  return FSymbolHeight;
}

int TExprGroupOp::SymbolWidth() {
  if (Stale(tcOwn2)) {
    FSymbolWidth = CalcSymbolWidth();
    ToChange &= ~tcOwn2;
  }
  return FSymbolWidth;
}

int TExprGroupOp::ProportionalWidth(long double ratio) {
  return Round(ratio * SymbolHeight() * Canvas()->DpiX() / Canvas()->DpiY());
}

int TExprGroupOp::UpperHeight() { return Twin(2) ? Twin(2)->Height() : 2 * WY(); }
int TExprGroupOp::LowerHeight() { return Twin(1) ? Twin(1)->Height() : 2 * WY(); }

int TExprGroupOp::ColumnWidth() { return std::max({W(Twin(1)), W(Twin(2)), SymbolWidth()}); }

int TExprGroupOp::CalcWidth() { return ColumnWidth() + W(Son()) + 5 * WX(); }

int TExprGroupOp::CalcHeight() { return UpperHeight() + SymbolHeight() + LowerHeight(); }

// The middle line runs through the middle of the symbol.
int TExprGroupOp::CalcMidLine(bool down) {
  int up = UpperHeight() + SymbolHeight() / 2;
  return down ? up - Height() + 1 : up;
}

void TExprGroupOp::Paint(int X, int Y) {
  const int column = ColumnWidth(), sh = SymbolHeight(), sw = SymbolWidth();
  const int left = X + WX(), top = Y + UpperHeight(), centre = left + column / 2;
  if (sh / 2 < 28)
    PaintSmallSymbol(left + (column - sw) / 2, top);
  else
    PaintLargeSymbol(left + (column - sw) / 2, top);
  if (Twin(2)) Twin(2)->Draw(centre, top - 1, ehCenter, evBottom);
  if (Twin(1)) Twin(1)->Draw(centre, top + sh, ehCenter, evTop);
  if (Son()) Son()->Draw(left + column + 4 * WX(), Y + MidLineUp(), ehLeft, evCenter);
}

// ---- Σ and Π ---------------------------------------------------------------------------

int TExprSumma::CalcSymbolWidth() { return ProportionalWidth(0.739L); }

void TExprSumma::PaintLargeSymbol(int X, int Y) {
  TSymbolBox box{X, Y, SymbolWidth(), SymbolHeight(), kSummaWidth};
  Canvas()->Polygon(box.Map(kSumma), Color());
}

// The same figure with bars and strokes of whole pixels; the outline pen adds one pixel to
// every stroke, so the geometry is one pixel thinner.
void TExprSumma::PaintSmallSymbol(int X, int Y) {
  const double w = SymbolWidth(), h = SymbolHeight(), wx = WX(), wy = WY();
  const double x = X, y = Y, r = x + w - 1, b = y + h - 1;
  const double bar = wy * std::max(1, Round(0.06L * h / wy)) - 1;
  const double serif = Round(0.24L * h);
  const double thick = std::max(1.0, wx * std::max(2, Round(0.16L * w / wx)) - 1);
  const double thin = std::max(0.0, wx * std::max(1, Round(0.07L * w / wx)) - 1);
  const double tipX = x + Round(0.64L * w), tipY = y + Round(0.48L * h);
  // The inner corner where the thick stroke's lower edge meets the thin stroke's upper edge:
  // lines (x, y+bar)-(tipX-thick, tipY) and (x, b-bar)-(tipX-thin, tipY).
  const double dx1 = tipX - thick - x, dy1 = tipY - (y + bar);
  const double dx2 = tipX - thin - x, dy2 = tipY - (b - bar);
  const double det = dx1 * -dy2 + dy1 * dx2;
  double vx = tipX - thick, vy = tipY;
  if (std::fabs(det) > 1e-9) {
    double t = ((b - bar - (y + bar)) * dx2) / det;
    vx = x + t * dx1;
    vy = y + bar + t * dy1;
  }
  const TPoint p[] = {{X, Y},
                      {Px(r), Y},
                      {Px(r), Px(y + serif)},
                      {Px(r - wx + 1), Px(y + serif)},
                      {Px(r - wx + 1), Px(y + bar)},
                      {Px(x + thick), Px(y + bar)},
                      {Px(tipX), Px(tipY)},
                      {Px(x + thin), Px(b - bar)},
                      {Px(r - wx + 1), Px(b - bar)},
                      {Px(r - wx + 1), Px(b - serif)},
                      {Px(r), Px(b - serif)},
                      {Px(r), Px(b)},
                      {X, Px(b)},
                      {X, Px(b - bar)},
                      {Px(vx), Px(vy)},
                      {X, Px(y + bar)}};
  Canvas()->Polygon(p, Color());
}

int TExprProd::CalcSymbolWidth() { return ProportionalWidth(0.8561L); }

void TExprProd::PaintLargeSymbol(int X, int Y) {
  TSymbolBox box{X, Y, SymbolWidth(), SymbolHeight(), kProdWidth};
  Canvas()->Polygon(box.Map(kProd), Color());
}

void TExprProd::PaintSmallSymbol(int X, int Y) {
  const int w = SymbolWidth(), h = SymbolHeight(), wx = WX(), wy = WY();
  const int bar = wy * std::max(1, Round(0.05L * h / wy));
  const int stem = wx * std::max(1, Round(0.075L * h / wx));
  const int inset = Round(0.09L * w), serif = std::max(wx, Round(0.05L * w));
  const TColor color = Color();
  TCanvas& c = *Canvas();
  c.FillRect(X, Y, X + w, Y + bar, color);
  for (int left : {X + inset, X + w - inset - stem}) {
    c.FillRect(left, Y, left + stem, Y + h, color);
    c.FillRect(left - serif, Y + h - wy, left + stem + serif, Y + h, color);
  }
}

// ---- Integrals -------------------------------------------------------------------------

namespace {

// One integral sign in the symbol box; `small` takes the outline pen's pixel off the strokes
// and keeps the drops at least wx wide.
void PaintIntegralSign(TCanvas& c, const TSymbolBox& box, bool small, int wx, TColor color) {
  std::vector<TStrokePoint> centre;
  for (const TStrokePoint& p : kIntegral) {
    double w = box.len(p.w);
    if (small) w = std::max(0.3, w - 1);
    centre.push_back({box.x(p.x), box.y(p.y), w});
  }
  c.Polygon(WidenCentreLine(SampleCentreLine(centre, 8)), color);
  double r = box.len(kIntegralDropRadius);
  if (small) r = std::max(0.5 * wx, r - 0.5);
  for (const TTablePoint& d : kIntegralDrops) {
    double cx = box.x(d.x), cy = box.y(d.y);
    c.Ellipse(Px(cx - r), Px(cy - r), Px(cx + r) + 1, Px(cy + r) + 1, color);
  }
}

}  // namespace

int TExprCirc::CalcSymbolWidth() { return ProportionalWidth(0.2687L); }

void TExprCirc::PaintLargeSymbol(int X, int Y) {
  TSymbolBox box{X, Y, SymbolWidth(), SymbolHeight(), kIntegralWidth};
  PaintIntegralSign(*Canvas(), box, false, WX(), Color());
  double cx = box.x(kIntegralWidth / 2.0), cy = box.y(5000);
  Canvas()->Polygon(RingOutline(cx, cy, box.len(kRingOuter), box.len(kRingInner)), Color());
}

void TExprCirc::PaintSmallSymbol(int X, int Y) {
  TSymbolBox box{X, Y, SymbolWidth(), SymbolHeight(), kIntegralWidth};
  PaintIntegralSign(*Canvas(), box, true, WX(), Color());
  // A ring as narrow as the sign's own would close up around the stem.
  double cx = box.x(kIntegralWidth / 2.0), cy = box.y(5000);
  double outer = std::max(box.len(kRingOuter), 0.17 * SymbolHeight()) - 0.5;
  Canvas()->Polygon(RingOutline(cx, cy, outer, std::max(1.0, outer - WX())), Color());
}

TExprIntegral::TExprIntegral(PExpr son, PExpr firstTwin, PExpr secondTwin, int mult)
    : TExprGroupOp(std::move(son), std::move(firstTwin), std::move(secondTwin)),
      K(std::clamp(mult, 1, MaxRepeatCount)) {}

int TExprIntegral::CalcSymbolWidth() { return Saturate(1LL * K * ProportionalWidth(0.2687L)); }

void TExprIntegral::PaintLargeSymbol(int X, int Y) {
  const int one = SymbolWidth() / K;
  for (int i = 0; i < K; ++i)
    PaintIntegralSign(*Canvas(), {X + i * one, Y, one, SymbolHeight(), kIntegralWidth}, false, WX(),
                      Color());
}

void TExprIntegral::PaintSmallSymbol(int X, int Y) {
  const int one = SymbolWidth() / K;
  for (int i = 0; i < K; ++i)
    PaintIntegralSign(*Canvas(), {X + i * one, Y, one, SymbolHeight(), kIntegralWidth}, true, WX(),
                      Color());
}

// ---- TExprLim --------------------------------------------------------------------------

int TExprLim::CalcWidth() { return std::max(TextWidth(u"lim"), W(Son())); }

int TExprLim::CalcHeight() { return TextHeight(u"lim") + H(Son()); }

int TExprLim::CalcMidLine(bool down) {
  int up = TextHeight(u"lim") / 2;
  return down ? up - Height() + 1 : up;
}

void TExprLim::Paint(int X, int Y) {
  const int w = Width(), text = TextWidth(u"lim"), h = TextHeight(u"lim");
  AssignCanvasFont();
  Canvas()->TextOut(X + (w - text) / 2, Y, u"lim");
  if (Son()) Son()->Draw(X + w / 2, Y + h, ehCenter, evTop);
}

// ---- TExprAtValue ----------------------------------------------------------------------

int TExprAtValue::CalcWidth() { return W(Son()) + 3 * WX() + W(Daughter()); }

int TExprAtValue::CalcHeight() { return std::max(H(Son()), H(Daughter())); }

// Son stands on the bottom, as the condition does.
int TExprAtValue::CalcMidLine(bool down) {
  int up = Son() ? Height() - Son()->Height() + Son()->MidLineUp() : Height() / 2;
  return down ? up - Height() + 1 : up;
}

void TExprAtValue::Paint(int X, int Y) {
  const int h = Height(), bar = X + W(Son()) + WX();
  if (Son()) Son()->Draw(X, Y + h - 1, ehLeft, evBottom);
  Canvas()->FillRect(bar, Y, bar + WX(), Y + h, Color());
  if (Daughter()) Daughter()->Draw(bar + 2 * WX(), Y + h - 1, ehLeft, evBottom);
}

// ---- TExprStand ------------------------------------------------------------------------

std::string TExprStand::DumpText() const {
  static const char* names[] = {"left", "center", "right"};
  return names[static_cast<int>(Alg)];
}

int TExprStand::CalcWidth() {
  int w = 0;
  for (TExprClass* b = Son(); b; b = b->Next()) w = std::max(w, b->Width());
  return w;
}

int TExprStand::CalcHeight() {
  long long h = 0;
  for (TExprClass* b = Son(); b; b = b->Next()) h += b->Height();
  return Saturate(h);
}

void TExprStand::Paint(int X, int Y) {
  const int x = Alg == ehLeft ? X : Alg == ehCenter ? X + Width() / 2 : X + Width() - 1;
  for (TExprClass* b = Son(); b; b = b->Next()) {
    b->Draw(x, Y, Alg, evTop);
    Y += b->Height();
  }
}

// ---- TExprMatrix -----------------------------------------------------------------------

TExprMatrix::TExprMatrix(PExpr son, int horSize, int vertSize)
    : TExprParent(std::move(son)),
      HS(std::clamp(horSize, 0, MaxRepeatCount)),
      VS(std::clamp(vertSize, 0, MaxRepeatCount)) {}

std::string TExprMatrix::DumpText() const { return std::to_string(HS) + "x" + std::to_string(VS); }

void TExprMatrix::CellExtent(int& up, int& down) {
  up = down = 0;
  for (TExprClass* b = Son(); b; b = b->Next()) {
    up = std::max(up, b->MidLineUp() + 1);
    down = std::max(down, b->Height() - b->MidLineUp() - 1);
  }
}

int TExprMatrix::CellWidth() {
  if (Stale(tcOwn1)) {
    FCX = 0;
    for (TExprClass* b = Son(); b; b = b->Next()) FCX = std::max(FCX, b->Width());
    ToChange &= ~tcOwn1;
  }
  return FCX;
}

int TExprMatrix::CellHeight() {
  if (Stale(tcOwn2)) {
    int up, down;
    CellExtent(up, down);
    FCY = up + down;
    ToChange &= ~tcOwn2;
  }
  return FCY;
}

// An empty grid has no size, not a negative one.
int TExprMatrix::CalcWidth() {
  if (HS == 0 || VS == 0) return 0;
  return Saturate(1LL * CellWidth() * HS + (6LL * HS - 2) * WX());
}

int TExprMatrix::CalcHeight() { return HS == 0 || VS == 0 ? 0 : Saturate(1LL * CellHeight() * VS); }

void TExprMatrix::Paint(int X, int Y) {
  if (HS == 0 || VS == 0) return;
  int up, down;
  CellExtent(up, down);
  const int cw = CellWidth(), ch = CellHeight(), step = cw + 6 * WX();
  int k = 0;
  for (TExprClass* b = Son(); b && k < HS * VS; b = b->Next(), ++k) {
    const int x = X + 2 * WX() + (k % HS) * step, y = Y + (k / HS) * ch;
    b->Draw(x + cw / 2, y + up - 1, ehCenter, evCenter);
  }
}

// ---- TExprCase -------------------------------------------------------------------------

namespace {
// The condition paired with `value`, or null.
TExprClass* Condition(TExprClass* value) { return value->Next(); }
TExprClass* NextValue(TExprClass* value) { return value->Next() ? value->Next()->Next() : nullptr; }
}  // namespace

void TExprCase::ColumnWidths(int& values, int& conditions) {
  values = conditions = 0;
  for (TExprClass* v = Son(); v; v = NextValue(v)) {
    values = std::max(values, v->Width());
    conditions = std::max(conditions, W(Condition(v)));
  }
}

void TExprCase::PairExtent(TExprClass* value, int& height, int& up) {
  int down = value->Height() - value->MidLineUp() - 1;
  up = value->MidLineUp() + 1;
  if (TExprClass* c = Condition(value)) {
    up = std::max(up, c->MidLineUp() + 1);
    down = std::max(down, c->Height() - c->MidLineUp() - 1);
  }
  height = up + down;
}

int TExprCase::CalcWidth() {
  int values, conditions;
  ColumnWidths(values, conditions);
  return values + 18 * WX() + conditions;
}

// Made odd, so that the point of the brace has a middle row.
int TExprCase::CalcHeight() {
  long long total = 0;
  for (TExprClass* v = Son(); v; v = NextValue(v)) {
    int h, up;
    PairExtent(v, h, up);
    total += h + (v == Son() ? 0 : 2 * WY());
  }
  return Saturate(total % 2 ? total : total + 1);
}

void TExprCase::Paint(int X, int Y) {
  const int wx = WX(), wy = WY(), h = Height();
  int values, conditions;
  ColumnWidths(values, conditions);
  Canvas()->Polygon(BraceOutline(X + wx, Y + wy, 4 * wx, h - 2 * wy, wx), Color());
  const int valueX = X + 8 * wx, conditionX = valueX + values + 10 * wx;
  int y = Y;
  for (TExprClass* v = Son(); v; v = NextValue(v)) {
    int pair, up;
    PairExtent(v, pair, up);
    v->Draw(valueX, y + up - 1, ehLeft, evCenter);
    if (TExprClass* c = Condition(v)) c->Draw(conditionX, y + up - 1, ehLeft, evCenter);
    y += pair + 2 * wy;
  }
}

}  // namespace tavrimesh
