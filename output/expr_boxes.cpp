// Fractions, radicals, brackets, symbols and signs, indices, functions and blanks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "output/expr_class.h"
#include "output/formula_text.h"

namespace tavrimesh {

using formula::Round;

namespace {
// Measures box-tree nodes from their children's sizes and draws them at the positions those sizes
// imply, so each CalcWidth, CalcHeight or CalcMidLine here has to agree with its Paint. A box's
// vertical place in a row is set by its middle line: MidLineUp counts the rows above it, MidLineDn
// is zero or negative for the rows below, and the two must fit the height. Accents use a further
// pair of measures, CapDY and CapDX, for the free room above a letter. W and H count an absent
// child as zero, so an incomplete fraction or function can still be measured.
int W(TExprClass* b) { return b ? b->Width() : 0; }
int H(TExprClass* b) { return b ? b->Height() : 0; }
}  // namespace

// ---- TExprRatio ------------------------------------------------------------------------

int TExprRatio::CalcWidth() { return std::max(W(Son()), W(Daughter())) + 8 * WX(); }

int TExprRatio::CalcHeight() { return H(Son()) + 3 * WY() + H(Daughter()); }

// The middle line is the fraction bar. With WY = 1, a numerator 10 rows high and a denominator of
// 12 give 11 above and -13 below, which with the bar row makes the height of 25.
int TExprRatio::CalcMidLine(bool down) {
  return down ? -(H(Daughter()) + WY() + WY() / 2) : H(Son()) + WY() + WY() / 2;
}

void TExprRatio::Paint(int X, int Y) {
  int xc = X + Width() / 2, ym = Y + MidLineUp();
  int wy = WY(), wx = WX();
  TColor color = Color();
  if (Son()) Son()->Draw(xc, ym - wy - wy / 2, ehCenter, evBottom);
  if (Daughter()) Daughter()->Draw(xc, ym + wy + wy / 2, ehCenter, evTop);
  // The term wy % 2 keeps the bar exactly WY rows thick: 3 gives ym - 1 up to ym + 2, 2 gives ym -
  // 1 up to ym + 1, the lower edge being exclusive.
  Canvas()->FillRect(X + 3 * wx, ym - wy / 2, X + Width() - 3 * wx + 1, ym + wy / 2 + wy % 2,
                     color);
}

// ---- TExprRoot -------------------------------------------------------------------------

TExprRoot::TSign TExprRoot::Sign() {
  // The whole layout is worked out here, relative to the top left corner of the box. The measuring
  // methods and Paint all read it, so a changed proportion reaches both the size and the drawing.
  const int wx = WX(), wy = WY(), S = W(Son()), h = H(Son());
  const long double u = RWX(), v = RWY();
  TSign g{};
  // Lines as thin as the font's own rules; the down stroke a little firmer, as a pen makes it.
  g.Thin = wx;
  // At least one pixel more than Thin, so the two strokes still differ at small sizes.
  g.Firm = wx + std::max(1, Round(1.2L * u));
  // The three extra line heights are a blank, the bar and a second blank above the radicand; its
  // last row is therefore the row of the foot.
  const int height = h + 3 * wy, bottom = height - 1;
  // The tick and the down stroke keep the size they have beside one line of text however
  // tall the radicand is; only the long stroke grows with it.
  const int down = std::max(2 * wy, std::min(height / 2, Round(11 * v)));
  const int downRun = std::max(1, Round(down / 3.0L));
  const int tickRun = std::max(2 * wx, Round(3.5L * u));
  const int tickRise = std::max(1, Round(1.5L * v));
  // The long stroke moves right in proportion to the radicand's height, so its slope stays about
  // the same: h = 24 with wy = 1 gives a run of 10.
  const int run = std::max(2 * wx, Round((h + wy) / 2.5L));
  const int gap = std::max(wx, Round(1.5L * u));  // from the long stroke to the radicand
  const int over = std::max(wx, Round(2 * u));    // the bar past the radicand
  const int margin = wx;
  // Row of the notch before any shift for the index. With h = 30 and wy = v = 1, bottom is 32,
  // down is 11 and the notch lies at 21.
  const int notch = bottom - down;
  // The index stands above the tick, clear of the notch by a line; a larger one moves the
  // sign right and down.
  int dx = 0, dy = 0;
  if (Daughter()) {
    // The index ends just before the foot, so it has margin + tickRun + downRun columns of its
    // own; only the excess moves the sign right.
    dx = std::max(0, Daughter()->Width() - (margin + tickRun + downRun));
    // Rows of the index that would rise above the box. An index 30 rows high with wy = 1 and the
    // notch at 21 gives dy = 9; a small index gives 0.
    dy = std::max(0, Daughter()->Height() - 1 + wy - notch);
  }
  g.Left = g.TickX = dx + margin;
  g.TickY = dy + notch + tickRise;
  g.NotchX = g.TickX + tickRun;
  g.NotchY = dy + notch;
  g.FootX = g.NotchX + downRun;
  g.FootY = dy + bottom;
  // The long stroke starts with its right edge on the right edge of the firm stroke, hence Firm -
  // Thin; Paint repeats this sum as upFoot, and the two must stay equal.
  g.TopX = g.FootX + g.Firm - g.Thin + run;
  g.BarY = dy + wy;
  g.SonX = g.TopX + g.Thin + gap;
  g.SonY = dy + 3 * wy;
  g.BarRight = g.SonX + S + over;
  g.IndexRight = g.FootX - 1;
  g.IndexBottom = g.NotchY - wy;
  g.Width = g.BarRight + margin;
  g.Height = height + dy;
  return g;
}

int TExprRoot::CalcWidth() { return Sign().Width; }

int TExprRoot::CalcHeight() { return Sign().Height; }

// The radicand's own middle line is used, so it stays level with the text beside the root. Nothing
// is added below because the radicand ends on the last row of the box.
int TExprRoot::CalcMidLine(bool down) {
  if (!Son()) return TExprClass::CalcMidLine(down);
  return down ? Son()->MidLineDn() : Son()->MidLineUp() + Sign().SonY;
}

void TExprRoot::Paint(int X, int Y) {
  const TSign g = Sign();
  const TColor color = Color();
  TCanvas& c = *Canvas();
  // Filled outlines gain a pixel from the outline pen: a stroke n pixels wide is drawn as an
  // outline n - 1 wide.
  const int thin = g.Thin - 1, firm = g.Firm - 1;
  const TPoint tick[4] = {{X + g.TickX, Y + g.TickY},
                          {X + g.NotchX, Y + g.NotchY},
                          {X + g.NotchX, Y + g.NotchY + thin},
                          {X + g.TickX, Y + g.TickY + thin}};
  const TPoint down[4] = {{X + g.NotchX, Y + g.NotchY},
                          {X + g.NotchX + firm, Y + g.NotchY},
                          {X + g.FootX + firm, Y + g.FootY},
                          {X + g.FootX, Y + g.FootY}};
  const int upFoot = g.FootX + g.Firm - g.Thin;
  const TPoint up[4] = {{X + upFoot, Y + g.FootY},
                        {X + g.TopX, Y + g.BarY},
                        {X + g.TopX + thin, Y + g.BarY},
                        {X + upFoot + thin, Y + g.FootY}};
  c.Polygon(tick, color);
  c.Polygon(down, color);
  c.Polygon(up, color);
  // A filled rectangle takes its full thickness here, unlike the three polygons, which were
  // narrowed by one pixel.
  c.FillRect(X + g.TopX, Y + g.BarY, X + g.BarRight, Y + g.BarY + WY(), color);
  if (Daughter()) Daughter()->Draw(X + g.IndexRight, Y + g.IndexBottom, ehRight, evBottom);
  if (Son()) Son()->Draw(X + g.SonX, Y + g.SonY, ehLeft, evTop);
}

// ---- Brackets --------------------------------------------------------------------------

std::string TExprBracketed::DumpText() const {
  // Indexed by the numeric value of the bracket kind, so the order of the names must follow the
  // enumeration.
  static const char* names[] = {"none", "round", "square", "figure", "module"};
  std::string text(names[static_cast<int>(Left)]);
  text.append("/").append(names[static_cast<int>(Right)]);
  if (!const_cast<TExprBracketed*>(this)->BracketsVisible()) text.append(" hidden");
  return text;
}

void TExprBracketed::RemoveBrackets() {
  Left = Right = ebNone;
  Changed();
}

// Brackets appear for one of three reasons: they were forced, the function that owns this box as
// its argument asks for them, or a box in the row demands them. In an argument a+b it is the plus
// sign that does so.
bool TExprArgument::BracketsVisible() {
  if (ForcedBrackets) return true;
  // The comparison with Daughter() matters: a box standing in the function's name has the same
  // parent but must not take its brackets from this rule.
  if (auto* f = dynamic_cast<TExprCommonFunc*>(Parent());
      f && f->Daughter() == this && f->ArgumentNeedBrackets())
    return true;
  for (TExprClass* b = Son(); b; b = b->Next())
    if (b->ForcesArgumentBrackets()) return true;
  return false;
}

void TExprArgument::SetBrackets() {
  ForcedBrackets = true;
  Changed();
}

// A base of one box, as in x squared, stays bare; a row of two or more, as in a+b, is bracketed.
bool TExprBase::BracketsVisible() { return Son() && Son()->Next(); }

int TExprBracketed::FTType() {
  // A row with a bracket on one side only is not closed, so it keeps the type of the plain row.
  if (BracketsVisible() && Left != ebNone && Right != ebNone)
    return Left == ebRound && Right == ebRound ? 27 : 19;
  return TExprChain::FTType();
}

// Gives 0 for hidden brackets, so callers can add the result without testing visibility. The width
// of a round bracket follows Height(), so the height calculation must not depend on the width.
int TExprBracketed::SideWidth(TExprBracket b) {
  if (!BracketsVisible()) return 0;
  switch (b) {
    case ebNone:
      return 0;
    case ebRound:
      // The same factor as in PaintBracket, which draws within this width; change both together. A
      // height of 50 gives 10 columns plus two line widths.
      return Round(0.191192L * Height()) + 2 * WX();
    case ebSquare:
      return 5 * WX();
    case ebFigure:
      return 7 * WX();
    case ebModule:
      return 3 * WX();
  }
  return 0;
}

// Tells whether a row must be added so that the brace has the same parity as the line thickness
// and its point can sit in the middle. With WY = 1 a row 20 high gives 21, which is odd, so the
// brace becomes 21 rows high.
bool TExprBracketed::FigureOdd() {
  if (!BracketsVisible() || (Left != ebFigure && Right != ebFigure)) return false;
  // Starts from the chain's height, not from Height(), because CalcHeight itself depends on this
  // answer.
  return (TExprChain::CalcHeight() + 2 * WY() - WY()) % 2 != 0;
}

int TExprBracketed::CalcWidth() {
  return SideWidth(Left) + TExprChain::CalcWidth() + SideWidth(Right);
}

int TExprBracketed::CalcHeight() {
  return TExprChain::CalcHeight() + 2 * WY() + (FigureOdd() ? 1 : 0);
}

// The parity row goes below the middle line, so the up part is unaffected. CalcHeight adds the
// same row, which keeps the height equal to up - down + 1.
int TExprBracketed::CalcMidLine(bool down) {
  int row = TExprChain::CalcMidLine(down);
  return down ? row - WY() - (FigureOdd() ? 1 : 0) : row + WY();
}

// A drawn bracket reaches nearly to the top of the box, so an accent gets no free room there and
// has to stand wholly above it.
int TExprBracketed::CalcCapDY() {
  if (BracketsVisible() && (Left != ebNone || Right != ebNone)) return 0;
  return TExprChain::CalcCapDY();
}

void TExprBracketed::CalcCapDX(int& left, int& right) {
  if (BracketsVisible() && (Left != ebNone || Right != ebNone)) {
    left = right = 0;
    return;
  }
  TExprChain::CalcCapDX(left, right);
}

// A left brace as a filled outline: the centre line (top hook, stem, point, and the mirror
// image below) widened by a stroke that is thickest halfway along each half.
std::vector<TPoint> BraceOutline(int x0, int top, int width, int height, int wx) {
  // The point lies at xl, the stem at xs and the hooks at xr. The last row b is inclusive, so the
  // middle m can fall between two rows when the height is even.
  const double xl = x0, xr = x0 + width, xs = x0 + width / 2.0;
  const double t = top, b = top + height - 1, m = (t + b) / 2, r = width / 2.0;
  // The outline pen adds a pixel to every stroke.
  const double thick = std::max(0.5, 1.1 * wx - 0.5), thin = 0.2;
  // A point of the centre line with the stroke width w at that point.
  struct P {
    double x, y, w;
  };
  std::vector<P> centre;
  // Interpolates the width along with the position, so the stroke swells and tapers smoothly. Both
  // end points are included: n = 6 adds seven points.
  auto bezier = [&](P a, P c1, P c2, P d, int n) {
    for (int i = 0; i <= n; ++i) {
      double s = static_cast<double>(i) / n, u = 1 - s;
      double k0 = u * u * u, k1 = 3 * u * u * s, k2 = 3 * u * s * s, k3 = s * s * s;
      centre.push_back({k0 * a.x + k1 * c1.x + k2 * c2.x + k3 * d.x,
                        k0 * a.y + k1 * c1.y + k2 * c2.y + k3 * d.y,
                        k0 * a.w + k1 * c1.w + k2 * c2.w + k3 * d.w});
    }
  };
  // Upper half, from the hook to the point.
  bezier({xr, t, thin}, {xs + 0.3 * r, t, thick}, {xs, t + 0.4 * r, thick}, {xs, t + r, thick}, 6);
  bezier({xs, m - r, thick}, {xs, m - 0.4 * r, thick}, {xl + 0.3 * r, m, thin}, {xl, m, thin}, 6);
  // The mirrored copy is read backwards, so the line runs on from the point down to the lower
  // hook. The count is fixed first because the loop extends the same vector.
  std::size_t half = centre.size();
  for (std::size_t i = half; i-- > 0;)
    centre.push_back({centre[i].x, 2 * m - centre[i].y, centre[i].w});
  std::vector<TPoint> left, right;
  for (std::size_t i = 0; i < centre.size(); ++i) {
    const P& p = centre[i];
    // The direction at a point is taken from its two neighbours; at either end the point itself
    // stands in for the missing one.
    const P& a = centre[i == 0 ? 0 : i - 1];
    const P& c = centre[i + 1 < centre.size() ? i + 1 : i];
    double tx = c.x - a.x, ty = c.y - a.y, len = std::hypot(tx, ty);
    // Coinciding neighbours give no direction; a vertical one is assumed, which also avoids
    // dividing by zero.
    if (len == 0) tx = 0, ty = 1, len = 1;
    // The normal scaled to half the stroke width; adding and subtracting it gives the two edges.
    double nx = -ty / len * p.w / 2, ny = tx / len * p.w / 2;
    left.push_back(
        {static_cast<int>(std::lround(p.x + nx)), static_cast<int>(std::lround(p.y + ny))});
    right.push_back(
        {static_cast<int>(std::lround(p.x - nx)), static_cast<int>(std::lround(p.y - ny))});
  }
  std::vector<TPoint> outline = left;
  // One edge runs down and the other is appended in reverse, so the outline goes round the shape
  // without crossing over.
  outline.insert(outline.end(), right.rbegin(), right.rend());
  return outline;
}

void TExprBracketed::PaintBracket(TExprBracket b, int x, int y, int width, bool right) {
  const int h = Height(), wx = WX(), wy = WY();
  const TColor color = Color();
  // Everything is drawn as a left bracket at x and mirrored for the right side.
  auto mx = [&](int px) { return right ? x + width - 1 - (px - x) : px; };
  // Rectangles exclude their right edge, so mirroring swaps the ends and shifts by one. With x =
  // 0, width = 5 and columns 1 up to 2, the mirrored rectangle is 3 up to 4.
  auto rect = [&](int x1, int y1, int x2, int y2) {
    if (right)
      Canvas()->FillRect(mx(x2 - 1), y1, mx(x1) + 1, y2, color);
    else
      Canvas()->FillRect(x1, y1, x2, y2, color);
  };
  switch (b) {
    case ebNone:
      break;
    case ebRound: {
      int d = Round(0.191192L * h), bx = x + d;
      int k1 = Round(0.156491L * h), k2 = Round(0.294316L * h), k3 = Round(0.273051L * h);
      // Two cubic curves sharing their ends form a crescent: down with the control points k1 to
      // the left, back up with them d to the left. For h = 40 these are 6 and 8 columns; a curve
      // bulges by three quarters of that, 4.5 and 6, so the stroke is thickest halfway up.
      TPoint p[7] = {{bx, y + wy},         {bx - k1, y + wy + k2},   {bx - k1, y + h - wy - k2 - 1},
                     {bx, y + h - wy - 1}, {x, y + h - wy - k3 - 1}, {x, y + wy + k3},
                     {bx, y + wy}};
      // Only X is mirrored, since the shape is symmetric from top to bottom.
      for (TPoint& q : p) q.X = mx(q.X);
      Canvas()->BezierOutline(p, color);
      break;
    }
    case ebSquare:
      rect(x + wx, y + wy, x + 2 * wx, y + h - wy);
      rect(x + wx, y + wy, x + 4 * wx, y + 2 * wy);
      rect(x + wx, y + h - 2 * wy, x + 4 * wx, y + h - wy);
      break;
    case ebModule:
      rect(x + wx, y + wy, x + 2 * wx, y + h - wy);
      break;
    case ebFigure: {
      std::vector<TPoint> p = BraceOutline(x + wx, y + wy, 4 * wx, h - 2 * wy, wx);
      for (TPoint& q : p) q.X = mx(q.X);
      Canvas()->Polygon(p, color);
      break;
    }
  }
}

void TExprBracketed::Paint(int X, int Y) {
  int left = SideWidth(Left), right = SideWidth(Right);
  if (left) PaintBracket(Left, X, Y, left, false);
  if (right) PaintBracket(Right, X + Width() - right, Y, right, true);
  // The row is placed by its middle line, which already includes the margin above the row.
  PaintRow(X + left, Y + MidLineUp());
}

// ---- Symbols ---------------------------------------------------------------------------

std::string TExprExtSymbol::DumpText() const {
  char16_t s[2] = {Symbol, 0};
  std::string text(Symbol < 0x20 ? "#" : "'");
  // Codes below 0x20 have no printable character and are dumped as numbers, for example #5.
  if (Symbol < 0x20) return text.append(std::to_string(Symbol));
  return text.append(ToUtf8(u16v(s, 1))).append("'");
}

// A negative A width means that ink starts left of the origin: -2 gives 2 columns to reserve. The
// font is set first because the canvas measures with whatever font it currently holds.
int TExprExtSymbol::LeftOverhang() {
  AssignCanvasFont();
  int a = Canvas()->CharWidths(Symbol).A;
  return a < 0 ? -a : 0;
}

int TExprExtSymbol::RightOverhang() {
  AssignCanvasFont();
  int c = Canvas()->CharWidths(Symbol).C;
  return c < 0 ? -c : 0;
}

int TExprExtSymbol::CalcWidth() {
  return TextWidth(u16v(&Symbol, 1)) + LeftOverhang() + RightOverhang();
}

int TExprExtSymbol::CalcHeight() { return TextHeight(u16v(&Symbol, 1)); }

void TExprExtSymbol::Paint(int X, int Y) {
  // Moves the origin right so that the overhanging ink falls in the columns CalcWidth reserved for
  // it.
  int shift = LeftOverhang();
  AssignCanvasFont();
  Canvas()->TextOut(X + shift, Y, u16v(&Symbol, 1));
}

namespace {
bool IsGreekCapital(char16_t c) { return c >= 0x0391 && c <= 0x03A9; }
}  // namespace

// Free rows above the letter that an accent may use.
int TExprExtSymbol::CalcCapDY() {
  char16_t c = Symbol;
  // TExprCap::Paint limits this value to the height of the box, so the accent still gets a finite
  // position.
  if (c == 0x2026) return UnlimitedCapDY;
  // The tall small letters listed here also lie in the range tested next, so they must be caught
  // first; otherwise they would get the larger room of the low letters.
  if (IsGreekCapital(c) || u16v(u"\u03B2\u03B4\u03B6\u03B8\u03BB\u03BE").find(c) != u16v::npos)
    return Round(4 * RWY());
  if (c >= 0x03B1 && c <= 0x03C9) return Round(8.8L * RWY());
  return 0;
}

// Offsets of an accent's ends from the edges of the letter, positive to the right. A left of 1
// with a right of -1 draws both ends inwards.
void TExprExtSymbol::CalcCapDX(int& left, int& right) {
  long double l = 0, r = 0;
  if (IsGreekCapital(Symbol)) {
    l = Symbol == 0x0392 ? 0 : 1;
    r = -1;
  } else if (Symbol == 0x03B8) {
    l = 1;
    r = -0.5L;
  } else if (Symbol == 0x03B5) {
    r = 1;
  }
  left = Round(l * RWX());
  right = Round(r * RWX());
}

int TExprExtSymbol::CalcPowerXPos() { return Width() + (Symbol == 0x2202 ? Round(2 * RWX()) : 0); }

void TExprPlank::AssignCanvasFont() {
  // Works on a copy, so the italic style stays out of the box's own font.
  TFont f = Font();
  f.Style |= fsItalic;
  f.Color = Color();
  Canvas()->SetFont(f);
}

int TExprPlank::CalcCapDY() { return Round(4 * RWY()); }

void TExprPlank::CalcCapDX(int& left, int& right) { left = right = Round(RWX()); }

void TExprLambda::Paint(int X, int Y) {
  TExprExtSymbol::Paint(X, Y);
  int y = Y + Round(9 * RWY());
  Canvas()->FillRect(X + Round(1.5L * RWX()), y, X + Width() - Round(2 * RWX()), y + WY(), Color());
}

// Draws the symbol upside down. The turn brings the glyph's left overhang to the right side, so
// the starting corner is set back from the right edge by that amount.
void TExprNabla::Paint(int X, int Y) {
  // Measured first: measuring sets the upright font again.
  const int x = X + Width() - LeftOverhang(), y = Y + Height();
  TFont f = Font();
  f.Color = Color();
  // Orientation counts tenths of a degree, so this is half a turn.
  f.Orientation = 1800;
  Canvas()->SetFont(f);
  // Turned about its top-left corner, the glyph's cell ends up left of and above that corner.
  Canvas()->TextOut(x, y, u16v(&Symbol, 1));
}

// ---- Signs -----------------------------------------------------------------------------

int TExprSign::FTType() { return Symbol == 5 || Symbol == 6 || Symbol == 0x2212 ? 4 : 0; }

// These signs make the argument a sum, which TExprArgument::BracketsVisible then brackets.
bool TExprSign::ForcesArgumentBrackets() {
  return Symbol == 5 || Symbol == 6 || Symbol == u'+' || Symbol == 0x2212;
}

// Must match the drawing in Paint. The doubled signs 1 and 2 put the second glyph 0.7 of a width
// after the first, hence 1.7: a glyph 10 wide starts again at 7 and ends at 17.
int TExprSign::GlyphWidth() {
  switch (Symbol) {
    case 1:
      return Round(1.7L * TextWidth(u"<"));
    case 2:
      return Round(1.7L * TextWidth(u">"));
    case 3:
      return TextWidth(u"<");
    case 4:
      return TextWidth(u">");
    case 5:
    case 6:
    case 11:
    case 12:
      return TextWidth(u"+");
    case 7:
      return TextWidth(u"~");
    case 10:
      return 4 * WX();
    default:
      return TextWidth(u16v(&Symbol, 1)) + LeftOverhang() + RightOverhang();
  }
}

std::string TExprSign::DumpText() const {
  std::string text = TExprExtSymbol::DumpText();
  return Unary ? text.append(" unary") : text;
}

int TExprSign::SideSpace() {
  // A unary sign belongs to the operand after it, so it gets no blank on either side.
  if (Unary) return 0;
  // RWX follows the font height exactly, so the blank never shrinks as the font grows; the
  // line thickness alone jumps between one and two pixels from one size to the next.
  return std::max(2 * WX(), Round(4 * RWX()));
}

int TExprSign::CalcWidth() { return GlyphWidth() + 2 * SideSpace(); }

void TExprSign::Paint(int X, int Y) {
  const int x = X + SideSpace(), wx = WX(), wy = WY();
  const TColor color = Color();
  TCanvas& c = *Canvas();
  // The black box of "+" gives the vertical band of the drawn signs.
  TGlyphBox plus = c.GlyphBlackBox(u'+');
  const int ascent = c.TextMetric().Ascent;
  // Y + ascent is the baseline and OriginY the height of the ink above it; bottom is the first row
  // under the ink.
  const int top = Y + ascent - plus.OriginY, bottom = top + plus.BlackBoxY;
  const int left = x + plus.OriginX, right = left + plus.BlackBoxX;
  switch (Symbol) {
    case 1:
    case 2: {
      u16v g = Symbol == 1 ? u"<" : u">";
      c.TextOut(x, Y, g);
      c.TextOut(x + Round(0.7L * c.TextWidth(g)), Y, g);
      break;
    }
    case 3:
    case 4:
      c.TextOut(x, Y, Symbol == 3 ? u"<" : u">");
      c.TextOut(x, Y + Round(7 * RWY()), u"~");
      break;
    case 5:
      // Raising the plus by one line thickness leaves a blank of that size between it and the bar
      // below.
      c.TextOut(x, Y - wy, u"+");
      c.FillRect(left, bottom, right, bottom + wy, color);
      break;
    case 6:
      c.TextOut(x, Y + wy, u"+");
      c.FillRect(left, top, right, top + wy, color);
      break;
    case 7: {
      int w = c.TextWidth(u"~");
      c.TextOut(x, Y - Round(4.5L * RWY()), u"~");
      int yb = Y + Round(15.5L * RWY());
      c.FillRect(x, yb, x + w, yb + wy, color);
      break;
    }
    case 10:
      // The bars start 3 * wx apart and are wx wide, which fills the 4 * WX given by GlyphWidth;
      // they reach two line heights past the plus at both ends.
      c.FillRect(x, top - 2 * wy, x + wx, bottom + 2 * wy, color);
      c.FillRect(x + 3 * wx, top - 2 * wy, x + 4 * wx, bottom + 2 * wy, color);
      break;
    case 11: {
      int cx = (left + right) / 2 - wx / 2;
      c.FillRect(left, bottom - wy, right, bottom, color);
      c.FillRect(cx, top - wy, cx + wx, bottom, color);
      break;
    }
    case 12: {
      c.FillRect(left, bottom - wy, right, bottom, color);
      TPoint stroke[4] = {{left, bottom - 1},
                          {right - wx, top - wy},
                          {right - 1, top - wy},
                          {left + wx, bottom - 1}};
      c.Polygon(stroke, color);
      break;
    }
    default:
      c.TextOut(x + LeftOverhang(), Y, u16v(&Symbol, 1));
      AssignCanvasFont();
      break;
  }
}

// ---- Twins and indices -----------------------------------------------------------------

TExprTwinParent::TExprTwinParent(PExpr son, PExpr firstTwin, PExpr secondTwin)
    : TExprParent(std::move(son)) {
  // Goes through SetTwin so that both rows get their parent link and the smaller font.
  SetTwin(1, std::move(firstTwin));
  SetTwin(2, std::move(secondTwin));
}

void TExprTwinParent::ForEachChild(const std::function<void(const char*, TExprClass*)>& f) const {
  TExprParent::ForEachChild(f);
  if (FTwins[0]) f("twin1", FTwins[0].get());
  if (FTwins[1]) f("twin2", FTwins[1].get());
}

// Index 1 selects the first slot and any other value the second. The row is linked and given its
// font after it is in place, and Changed comes last because the new row alters the size.
void TExprTwinParent::SetTwin(int index, PExpr twin) {
  PExpr& slot = FTwins[index == 1 ? 0 : 1];
  slot = std::move(twin);
  SetRowParent(slot.get(), this);
  GiveSmallFontAndCanvas(slot.get());
  Changed();
}

// Hands ownership to the caller. The parent link is cleared first, so the detached row does not
// point back to this box.
PExpr TExprTwinParent::CutOffTwin(int index) {
  PExpr& slot = FTwins[index == 1 ? 0 : 1];
  SetRowParent(slot.get(), nullptr);
  Changed();
  return std::move(slot);
}

// The son's font goes through its own hook, which derived boxes can alter, while the twins take
// the smaller font directly.
void TExprTwinParent::FontChanged() {
  SonFontChanged();
  for (PExpr& t : FTwins) ApplyFont(t.get(), SmallFont(), nullptr);
}

void TExprTwinParent::CanvasChanged() {
  SonCanvasChanged();
  for (PExpr& t : FTwins) ApplyCanvas(t.get(), Canvas(), nullptr);
}

// A power on a function name such as sin leaves the argument bare. A one-letter name is a
// TExprVar, as FuncNameBox shows, so with an index it asks for brackets.
bool TExprIndex::ArgNeedBrackets() { return !dynamic_cast<TExprFuncName*>(Son()); }

int TExprIndex::FTType() { return (Son() ? Son()->FTType() : 3) | ftMayPrecedeFactor; }

// Rows by which the superscript rises above the son. Its bottom stands at PowerYPos from the son's
// top, so a height of 14 with a position of 9 needs 5 extra rows; a low one needs none.
int TExprIndex::Up() {
  TExprClass* sup = Twin(2);
  return sup && Son() ? std::max(0, sup->Height() - Son()->PowerYPos()) : 0;
}

// Rows by which the subscript hangs below the son: height 13 placed at 12 beside a son 20 high
// gives 5.
int TExprIndex::Down() {
  TExprClass* sub = Twin(1);
  return sub && Son() ? std::max(0, sub->Height() + Son()->IndexYPos() - Son()->Height()) : 0;
}

int TExprIndex::CalcWidth() {
  if (!Son()) return 0;
  int w = Son()->Width();
  // Both indices start from the son and stand one above the other, so the wider reach counts, not
  // their sum.
  if (Twin(1)) w = std::max(w, Son()->IndexXPos() + Twin(1)->Width());
  if (Twin(2)) w = std::max(w, Son()->PowerXPos() + Twin(2)->Width());
  return w;
}

int TExprIndex::CalcHeight() { return Son() ? Son()->Height() + Up() + Down() : 0; }

// The son keeps the middle line, so adding an index does not shift the base against its
// neighbours.
int TExprIndex::CalcMidLine(bool down) {
  if (!Son()) return 0;
  return down ? Son()->MidLineDn() - Down() : Son()->MidLineUp() + Up();
}

int TExprIndex::CalcCapDY() {
  if (Twin(2)) return Twin(2)->CapDY();
  return Son() ? Son()->CapDY() : 0;
}

void TExprIndex::CalcCapDX(int& left, int& right) {
  left = Son() ? Son()->CapDXLeft() : 0;
  right = Son() ? Son()->CapDXRight() : 0;
}

void TExprIndex::Paint(int X, int Y) {
  if (!Son()) return;
  // The overshoot of the superscript moves the son down; both twins are then placed from the son's
  // new top.
  int up = Up();
  Son()->Draw(X, Y + up, ehLeft, evTop);
  if (Twin(2)) Twin(2)->Draw(X + Son()->PowerXPos(), Y + up + Son()->PowerYPos(), ehLeft, evBottom);
  if (Twin(1)) Twin(1)->Draw(X + Son()->IndexXPos(), Y + up + Son()->IndexYPos(), ehLeft, evTop);
}

// ---- Functions -------------------------------------------------------------------------

int TExprCommonFunc::FTType() { return Daughter() && (Daughter()->FTType() & ftBracketed) ? 3 : 1; }

int TExprCommonFunc::CalcWidth() { return W(Son()) + W(Daughter()) + 3 * WX(); }

// Name and argument share one middle line, so the larger extent wins on both sides. Downward
// values are negative, hence min: -7 and -14 give -14.
int TExprCommonFunc::CalcMidLine(bool down) {
  int n = 0, a = 0;
  if (down) {
    n = Son() ? Son()->MidLineDn() : 0;
    a = Daughter() ? Daughter()->MidLineDn() : 0;
    return std::min(n, a);
  }
  n = Son() ? Son()->MidLineUp() : 0;
  a = Daughter() ? Daughter()->MidLineUp() : 0;
  return std::max(n, a);
}

// Derived from the two extents and the middle row itself: 15 above and -14 below give 30. The
// taller child alone could be too small a measure, since the children may reach furthest on
// opposite sides.
int TExprCommonFunc::CalcHeight() { return MidLineUp() - MidLineDn() + 1; }

void TExprCommonFunc::Paint(int X, int Y) {
  int ym = Y + MidLineUp();
  if (Son()) Son()->Draw(X, ym, ehLeft, evCenter);
  if (Daughter()) Daughter()->Draw(X + W(Son()) + 3 * WX(), ym, ehLeft, evCenter);
}

namespace {
PExpr FuncNameBox(u16 name) {
  // The choice of box also decides about brackets, because TExprIndex::ArgNeedBrackets tests for
  // TExprFuncName.
  if (name.size() == 1) return Box<TExprVar>(std::move(name));
  return Box<TExprFuncName>(std::move(name));
}
}  // namespace

TExprFunc::TExprFunc(u16 funcName, PExpr argument)
    : TExprCommonFunc(FuncNameBox(std::move(funcName)), std::move(argument)) {}

// ---- Blanks and strokes ----------------------------------------------------------------

int TExprSpace::CalcWidth() { return N * WX(); }

// A step of 4 line widths per stroke plus a margin of one on both sides: with N = 2 and WX = 1 the
// box is 10 wide and the last wedge ends in column 8.
int TExprStrokes::CalcWidth() { return (4 * N + 2) * WX(); }

int TExprStrokes::CalcHeight() { return Round(0.6L * TextHeight(u"A")); }

void TExprStrokes::Paint(int X, int Y) {
  const int wx = WX(), wy = WY(), top = Y + Round(2 * RWY()), bottom = top + 6 * wy - 1;
  for (int i = 0; i < N; ++i) {
    // A wedge leaning right: wide at the top, narrow at the bottom.
    int xb = X + wx + 4 * i * wx, xt = xb + 2 * wx;
    TPoint p[4] = {{xt, top}, {xt + 2 * wx - 1, top}, {xb + wx - 1, bottom}, {xb, bottom}};
    Canvas()->Polygon(p, Color());
  }
}

}  // namespace tavrimesh

namespace tavrimesh {

// ---- Accents ---------------------------------------------------------------------------

std::string TExprCap::DumpText() const {
  static const char* names[] = {"points", "vector", "cap", "tilde", "line"};
  std::string text(names[static_cast<int>(Style)]);
  return text.append(" ").append(std::to_string(N));
}

int TExprCap::AccentHeight() {
  switch (Style) {
    case ecPoints:
      return 5 * WY();
    case ecVector:
      return 6 * WY();
    case ecCap:
      return 11 * WY();
    case ecTilde:
      return 6 * WY();
    case ecLine:
      return 4 * WY();
  }
  return 0;
}

// The vector and the line stretch with the letter, so they have no width of their own. For points,
// N dots of 2 * WX with equal gaps need 6 * WX when N is 2.
int TExprCap::AccentWidth() {
  switch (Style) {
    case ecPoints:
      return (4 * N - 2) * WX();
    case ecCap:
      return TextWidth(u"^");
    case ecTilde:
      return TextWidth(u"~");
    default:
      return 0;
  }
}

// The accent first uses the free rows above the letter; only the rest enlarges the box. An accent
// of 5 rows over 4 free ones adds 1.
int TExprCap::Extra() { return Son() ? std::max(0, AccentHeight() - Son()->CapDY()) : 0; }

// Centre of the accent relative to Son's left edge: slanted letters move it right.
int TExprCap::AccentCentre() {
  return Son() ? (Son()->CapDXLeft() + Son()->CapDXRight() + Son()->Width()) / 2 : 0;
}

// Moves the letter right when the accent reaches past its left edge. An accent 10 wide over a
// centre at 3 gives 2.
int TExprCap::SonShift() {
  if (!Son()) return 0;
  if (Style == ecVector || Style == ecLine) return std::max(0, -Son()->CapDXLeft());
  return std::max(0, AccentWidth() / 2 - AccentCentre());
}

int TExprCap::CalcWidth() {
  if (!Son()) return 0;
  int w = Son()->Width();
  if (Style == ecVector || Style == ecLine)
    return w + std::max(0, -Son()->CapDXLeft()) + std::max(0, Son()->CapDXRight());
  int a = AccentWidth(), m = AccentCentre();
  // Takes the wider of letter and accent separately on either side of the centre: w = 6, m = 3 and
  // a = 10 give 5 + 5 = 10.
  return std::max(m, a / 2) + std::max(w - m, a / 2);
}

int TExprCap::CalcHeight() { return Son() ? Son()->Height() + Extra() : 0; }

int TExprCap::CalcMidLine(bool down) {
  if (!Son()) return 0;
  return down ? Son()->MidLineDn() : Son()->MidLineUp() + Extra();
}

// Passes on what room is left, so a further accent stacked on this one can use it: 9 free rows
// less an accent of 5 leave 4.
int TExprCap::CalcCapDY() { return Son() ? std::max(0, Son()->CapDY() - AccentHeight()) : 0; }

void TExprCap::Paint(int X, int Y) {
  if (!Son()) return;
  const int wx = WX(), wy = WY(), e = Extra(), sx = X + SonShift();
  const TColor color = Color();
  Son()->Draw(sx, Y + e, ehLeft, evTop);
  // The limit by Height is needed for symbols that report UnlimitedCapDY, which would otherwise
  // put the accent far below the box.
  const int bottom = Y + e + std::min(Son()->CapDY(), Son()->Height());  // the accent stands on it
  const int centre = sx + AccentCentre();
  TCanvas& c = *Canvas();
  switch (Style) {
    case ecPoints: {
      int x = centre - (4 * N - 2) * wx / 2;
      for (int i = 0; i < N; ++i, x += 4 * wx)
        c.Ellipse(x, bottom - 3 * wy, x + 2 * wx, bottom - wy, color);
      break;
    }
    case ecLine:
    case ecVector: {
      int x1 = sx + Son()->CapDXLeft(), x2 = sx + Son()->Width() + Son()->CapDXRight();
      // The arrow stands one line higher than the bar because its head reaches two line heights
      // below the middle of the shaft.
      int y = bottom - (Style == ecLine ? 2 : 3) * wy;
      if (Style == ecLine) {
        c.FillRect(x1, y, x2, y + wy, color);
        break;
      }
      // A slim head with a notched back; the shaft ends inside it. The outline pen adds a
      // pixel around the head, so its geometry ends one pixel short of x2.
      // An even shaft has two middle rows.
      const int length = 5 * wx, half = 2 * wy, tip = x2 - 1, mid = y + (wy - 1) / 2;
      // For wy = 2 the middle rows are y and y + 1, so even is 1; for wy = 3 the single middle row
      // is y + 1 and even is 0. The notch lies 3 * wx behind the tip.
      const int even = (wy + 1) % 2, notch = tip - length + 2 * wx;
      // The shaft stops between the notch and the tip, so no gap shows in the notch and the end
      // stays covered by the head.
      c.FillRect(x1, y, tip - length / 2, y + wy, color);
      TPoint head[6] = {{tip, mid},          {tip - length, mid - half},        {notch, mid},
                        {notch, mid + even}, {tip - length, mid + half + even}, {tip, mid + even}};
      c.Polygon(head, color);
      break;
    }
    case ecCap:
    case ecTilde: {
      const u16v glyph = Style == ecCap ? u"^" : u"~";
      // Drawing the son may have left another font on the canvas, and the measurements below use
      // the current one.
      AssignCanvasFont();
      const int w = c.TextWidth(glyph);
      int top = bottom - Round((Style == ecCap ? 15 : 18.5L) * RWY());
      // A face whose glyph sits lower in its cell would touch the letter: keep a gap of WY.
      const TGlyphBox g = c.GlyphBlackBox(glyph[0]);
      // The row just under the glyph's ink, counted from the baseline. If it is 21 while bottom is
      // 20 and wy is 1, the next line raises the glyph by 2.
      const int glyphBottom = top + c.TextMetric().Ascent - g.OriginY + g.BlackBoxY;
      if (glyphBottom > bottom - wy) top -= glyphBottom - (bottom - wy);
      c.TextOut(centre - w / 2, top, glyph);
      break;
    }
  }
}

}  // namespace tavrimesh
