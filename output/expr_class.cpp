// The base box, parents, rows, text boxes and numbers.
#include "output/expr_class.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "output/formula_text.h"

namespace tavrimesh {

using formula::Round;

// ---- TExprClass ----------------------------------------------------------------------

TExprClass::TExprClass() = default;

// Sons are still freed through nested destructors, so the stack depth here follows the nesting of
// the formula, not the length of its rows.
TExprClass::~TExprClass() {
  // Free the rest of the row one box at a time: a long row must not recurse.
  PExpr next = std::move(FNext);
  while (next) {
    // Taking the successor out first leaves the box with an empty FNext, so its own destructor
    // finds no row to free.
    PExpr after = std::move(next->FNext);
    next.reset();
    next = std::move(after);
  }
}

// Each box of a row holds its own parent pointer, so the whole row has to be walked, not just its
// first box. A null row is accepted.
void TExprClass::SetRowParent(TExprClass* row, TExprClass* parent) {
  for (TExprClass* b = row; b; b = b->Next()) b->FParent = parent;
}

// Replaces everything after this box; the former rest of the row is freed. Unlike AddNext, it
// hands neither font nor canvas to the new boxes.
void TExprClass::SetNext(PExpr value) {
  FNext = std::move(value);
  SetRowParent(FNext.get(), FParent);
  if (FParent) FParent->Changed();
}

void TExprClass::AddNext(PExpr value) { AddNext(std::move(value), Last()); }

// last must be the final box of this row: assigning its FNext would free whatever followed it.
// Passing it in saves the walk that the other overload makes. A null value changes nothing, and
// value may itself be a row of several boxes.
void TExprClass::AddNext(PExpr value, TExprClass* last) {
  if (!value) return;
  TExprClass* added = value.get();
  last->FNext = std::move(value);
  SetRowParent(added, FParent);
  ApplyFont(added, FFont, FCanvas ? &FUnits : nullptr);
  ApplyCanvas(added, FCanvas, FCanvas ? &FUnits : nullptr);
  if (FParent) FParent->Changed();
}

// Detaches the boxes after this one and returns them without a parent but with their font and
// canvas. This box stays where it is, and its ancestors are marked for measuring again.
PExpr TExprClass::CutOff() {
  PExpr rest = std::move(FNext);
  SetRowParent(rest.get(), nullptr);
  if (FParent) FParent->Changed();
  return rest;
}

TExprClass* TExprClass::Last() {
  TExprClass* b = this;
  while (b->Next()) b = b->Next();
  return b;
}

// Counts from this box to the end, so boxes before it in the row are left out.
int TExprClass::RowLength() const {
  int n = 0;
  for (const TExprClass* b = this; b; b = b->Next()) ++n;
  return n;
}

// clNoColor means "inherit": the nearest ancestor with a colour of its own decides, and black
// applies when there is none.
TColor TExprClass::Color() const {
  for (const TExprClass* b = this; b; b = b->FParent)
    if (b->FColor != clNoColor) return b->FColor;
  return clBlack;
}

// Colours this box and those after it. Children are not touched, as they find the colour through
// Color(), and no measurement is marked stale.
void TExprClass::SetColor(TColor color) {
  for (TExprClass* b = this; b; b = b->Next()) b->FColor = color;
}

// Needs a canvas and leaves this box's font selected on it. RWX scales with the font, and offsets
// elsewhere are multiples of it or of RWY: a "+" 69 pixels high gives 69 / 27.6 = 2.5. With equal
// horizontal and vertical DPI, RWX equals RWY and WX equals WY.
void TExprClass::ComputeUnits() {
  FCanvas->SetFont(FFont);
  int plusHeight = FCanvas->TextHeight(u"+");
  FUnits.RWX = plusHeight / 27.6L;
  FUnits.RWY = FUnits.RWX * FCanvas->DpiY() / FCanvas->DpiX();
  FUnits.WY = FCanvas->GlyphBlackBox(u'_').BlackBoxY;
  FUnits.WX = Round(static_cast<long double>(FUnits.WY) * FCanvas->DpiX() / FCanvas->DpiY());
}

// units may be passed when they were measured for this same font and canvas; null makes each box
// that has a canvas measure its own. FontChanged then carries the font down to the children.
// Parents are not told here, so the caller must do that.
void TExprClass::ApplyFont(TExprClass* row, const TFont& font, const TExprUnits* units) {
  for (TExprClass* b = row; b; b = b->Next()) {
    b->FFont = font;
    if (b->FCanvas) {
      if (units)
        b->FUnits = *units;
      else
        b->ComputeUnits();
    }
    b->ToChange = tcAll;
    b->FontChanged();
  }
}

void TExprClass::ApplyCanvas(TExprClass* row, TCanvas* canvas, const TExprUnits* units) {
  for (TExprClass* b = row; b; b = b->Next()) {
    // A box already on this canvas is skipped together with its children, so a repeated call costs
    // little.
    if (b->FCanvas == canvas) continue;
    b->FCanvas = canvas;
    b->ToChange = canvas ? tcAll : 0;
    if (canvas) {
      if (units)
        b->FUnits = *units;
      else
        b->ComputeUnits();
    }
    b->CanvasChanged();
  }
}

void TExprClass::SetFont(const TFont& font) {
  FFont = font;
  // The units must be renewed before FontChanged and ApplyFont, which pass them on to the children
  // and to the following boxes instead of measuring again.
  if (FCanvas) ComputeUnits();
  ToChange = tcAll;
  FontChanged();
  ApplyFont(Next(), font, FCanvas ? &FUnits : nullptr);
  if (FParent) FParent->Changed();
}

void TExprClass::SetCanvas(TCanvas* canvas) {
  if (canvas == FCanvas) return;
  FCanvas = canvas;
  ToChange = canvas ? tcAll : 0;
  if (canvas) ComputeUnits();
  CanvasChanged();
  ApplyCanvas(Next(), canvas, canvas ? &FUnits : nullptr);
}

// For a row held outside the usual links. It takes the same font at the same size, so this box's
// units are valid for it too.
void TExprClass::GiveFontAndCanvas(TExprClass* row) {
  ApplyFont(row, FFont, FCanvas ? &FUnits : nullptr);
  ApplyCanvas(row, FCanvas, FCanvas ? &FUnits : nullptr);
}

namespace {
// The height of the small font of every usual height, rounded once: fonts are applied to
// every box of a formula again and again while it is built.
int SmallHeight(int height) {
  constexpr int kKept = 1024;
  static const auto kept = [] {
    std::array<int, kKept> heights{};
    for (int h = 0; h < kKept; ++h) heights[static_cast<std::size_t>(h)] = Round(0.7L * h);
    return heights;
  }();
  // Heights outside the table, negative ones included, go through the same formula, so both ways
  // agree: a height of 30 gives 21.
  if (height >= 0 && height < kKept) return kept[static_cast<std::size_t>(height)];
  return Round(0.7L * height);
}
}  // namespace

TFont TExprClass::SmallFont() const {
  TFont f = FFont;
  f.Height = SmallHeight(FFont.Height);
  return f;
}

// Passes null for the units because this box's own were measured at the full font height; each box
// of the row measures its own at the small one.
void TExprClass::GiveSmallFontAndCanvas(TExprClass* row) {
  ApplyFont(row, SmallFont(), nullptr);
  ApplyCanvas(row, FCanvas, nullptr);
}

// A box's size enters into that of each box around it, so the marks go all the way up to the root.
// A box without a canvas gets no marks, as it has nothing to measure with.
void TExprClass::Changed() {
  for (TExprClass* b = this; b; b = b->FParent) b->ToChange = b->FCanvas ? tcAll : 0;
}

void TExprClass::AssignCanvasFont() {
  // The box's own font in its colour for a moment: no copy of the face's name.
  const TColor own = FFont.Color;
  FFont.Color = Color();
  FCanvas->SetFont(FFont);
  // FFont is handed on to other boxes by ApplyFont, so the resolved colour must not stay in it.
  FFont.Color = own;
}

TSize TExprClass::TextExtent(u16v text) {
  // Boxes share the canvas, and another one may have left its own font selected.
  AssignCanvasFont();
  return FCanvas->TextExtent(text);
}

// Both distances are measured from the mid line, the lower one as zero or negative, so that up -
// down + 1 equals the height: a height of 10 gives 5 and -4, a height of 11 gives 5 and -5.
int TExprClass::CalcMidLine(bool down) { return down ? -((Height() - 1) / 2) : Height() / 2; }

int TExprClass::CalcPowerYPos() { return TextHeight(u"A") / 2; }

int TExprClass::CalcIndexYPos() { return Height() - TextHeight(u"A") / 2 - 2; }

// Defines a getter that calculates when its bit is stale, stores the result and clears that bit
// alone. A calculation may call other getters, as CalcMidLine calls Height(), and those look after
// their own bits.
#define TAVRIMESH_CACHED(Getter, Bit, Field, Expr) \
  int TExprClass::Getter() {                       \
    if (Stale(Bit)) {                              \
      Field = Expr;                                \
      ToChange &= ~(Bit);                          \
    }                                              \
    return Field;                                  \
  }
TAVRIMESH_CACHED(Width, tcWidth, FWidth, CalcWidth())
TAVRIMESH_CACHED(Height, tcHeight, FHeight, CalcHeight())
TAVRIMESH_CACHED(MidLineUp, tcMidLineUp, FMidLineUp, CalcMidLine(false))
TAVRIMESH_CACHED(MidLineDn, tcMidLineDn, FMidLineDn, CalcMidLine(true))
TAVRIMESH_CACHED(PowerXPos, tcPowerXPos, FPowerXPos, CalcPowerXPos())
TAVRIMESH_CACHED(PowerYPos, tcPowerYPos, FPowerYPos, CalcPowerYPos())
TAVRIMESH_CACHED(IndexXPos, tcIndexXPos, FIndexXPos, CalcIndexXPos())
TAVRIMESH_CACHED(IndexYPos, tcIndexYPos, FIndexYPos, CalcIndexYPos())
TAVRIMESH_CACHED(CapDY, tcCapDY, FCapDY, CalcCapDY())
#undef TAVRIMESH_CACHED

int TExprClass::CapDXLeft() {
  // One calculation yields both sides, so they share a single bit.
  if (Stale(tcCapDX)) {
    CalcCapDX(FCapDXLeft, FCapDXRight);
    ToChange &= ~tcCapDX;
  }
  return FCapDXLeft;
}

int TExprClass::CapDXRight() {
  // Called for its side effect: it refreshes FCapDXRight as well.
  CapDXLeft();
  return FCapDXRight;
}

// Turns an anchor point into the top left corner that Paint expects. A right or bottom anchor is
// the last pixel covered, hence the - 1: a box 10 wide, right-aligned at 100, covers 91 to 100.
// With evCenter the box's mid line, not half its height, lands on Y.
void TExprClass::Draw(int X, int Y, TExprHorAlign hor, TExprVertAlign vert) {
  if (hor == ehCenter)
    X -= Width() / 2;
  else if (hor == ehRight)
    X -= Width() - 1;
  if (vert == evCenter)
    Y -= MidLineUp();
  else if (vert == evBottom)
    Y -= Height() - 1;
  if (!FCanvas) return;
  // Has to come after the measuring above, which may have left another font on the canvas.
  AssignCanvasFont();
  Paint(X, Y);
}

PExpr MakeRow(PExpr first) { return first; }

// ---- Parents ---------------------------------------------------------------------------

TExprParent::TExprParent(PExpr son) { SetSon(std::move(son)); }

// Passes the first box of the son row; the callback has to follow Next() to reach the others.
void TExprParent::ForEachChild(const std::function<void(const char*, TExprClass*)>& f) const {
  if (FSon) f("son", FSon.get());
}

// Frees any former son; null leaves the parent without one. When called from the constructor it
// runs this class's own SonFontChanged and SonCanvasChanged, whatever a derived class defines.
void TExprParent::SetSon(PExpr son) {
  FSon = std::move(son);
  SetRowParent(FSon.get(), this);
  SonFontChanged();
  SonCanvasChanged();
  Changed();
}

// The parent links are cleared while FSon still holds the row; the move then leaves the son empty.
PExpr TExprParent::CutOffSon() {
  SetRowParent(FSon.get(), nullptr);
  Changed();
  return std::move(FSon);
}

void TExprParent::SonFontChanged() { ApplyFont(Son(), Font(), Canvas() ? &Units() : nullptr); }
void TExprParent::SonCanvasChanged() {
  ApplyCanvas(Son(), Canvas(), Canvas() ? &Units() : nullptr);
}

TExprBigParent::TExprBigParent(PExpr son, PExpr daughter) : TExprParent(std::move(son)) {
  SetDaughter(std::move(daughter));
}

// The son is reported before the daughter, which fixes their order in the dump.
void TExprBigParent::ForEachChild(const std::function<void(const char*, TExprClass*)>& f) const {
  TExprParent::ForEachChild(f);
  if (FDaughter) f("daughter", FDaughter.get());
}

// Works as SetSon does, for the second row: the former daughter is freed and null is accepted.
void TExprBigParent::SetDaughter(PExpr daughter) {
  FDaughter = std::move(daughter);
  SetRowParent(FDaughter.get(), this);
  DaughterFontChanged();
  DaughterCanvasChanged();
  Changed();
}

PExpr TExprBigParent::CutOffDaughter() {
  SetRowParent(FDaughter.get(), nullptr);
  Changed();
  return std::move(FDaughter);
}

// Both rows have to be told, or the daughter would keep the old font.
void TExprBigParent::FontChanged() {
  SonFontChanged();
  DaughterFontChanged();
}

void TExprBigParent::CanvasChanged() {
  SonCanvasChanged();
  DaughterCanvasChanged();
}

void TExprBigParent::DaughterFontChanged() {
  ApplyFont(Daughter(), Font(), Canvas() ? &Units() : nullptr);
}
void TExprBigParent::DaughterCanvasChanged() {
  ApplyCanvas(Daughter(), Canvas(), Canvas() ? &Units() : nullptr);
}

// ---- TExprChain ------------------------------------------------------------------------

void TExprChain::BuildUpChain(PExpr value) {
  // The first value becomes the son and later ones go to the end of its row. AddNext walks to that
  // end each time, so building a long chain box by box takes quadratic time.
  if (!Son())
    SetSon(std::move(value));
  else
    Son()->AddNext(std::move(value));
  Changed();
}

void TExprChain::RowExtent(int& up, int& down) {
  up = down = 0;
  bool first = true;
  for (TExprClass* b = Son(); b; b = b->Next()) {
    int u = b->MidLineUp() + 1, d = b->Height() - b->MidLineUp() - 1;
    up = first ? u : std::max(up, u);
    down = first ? d : std::max(down, d);
    first = false;
  }
}

int TExprChain::CalcWidth() {
  int w = 0;
  for (TExprClass* b = Son(); b; b = b->Next()) w += b->Width();
  return w;
}

int TExprChain::CalcHeight() {
  int up, down;
  RowExtent(up, down);
  return up + down;
}

int TExprChain::CalcMidLine(bool down) {
  int u, d;
  RowExtent(u, d);
  // Undoes the + 1 of RowExtent, so that up - down + 1 is again the height.
  return down ? -d : u - 1;
}

// An accent spans the whole row, so the box that allows the least depth decides. An empty chain
// gives 0 instead of the unlimited start value.
int TExprChain::CalcCapDY() {
  int m = UnlimitedCapDY;
  for (TExprClass* b = Son(); b; b = b->Next()) m = std::min(m, b->CapDY());
  return Son() ? m : 0;
}

void TExprChain::CalcCapDX(int& left, int& right) {
  left = Son() ? Son()->CapDXLeft() : 0;
  right = Son() ? Son()->Last()->CapDXRight() : 0;
}

// Seen from outside, a chain begins like its first box and ends like its last: the follow and sign
// bits come from the first, the precede bit from the last.
int TExprChain::FTType() {
  if (!Son()) return 3;
  int first = Son()->FTType(), last = Son()->Last()->FTType();
  return (first & ftMayFollowFactor) + (last & ftMayPrecedeFactor) + (first & ftSigned);
}

// midY is the common mid line, not the top; evCenter places each box on it whatever its height.
void TExprChain::PaintRow(int X, int midY) {
  for (TExprClass* b = Son(); b; b = b->Next()) {
    b->Draw(X, midY, ehLeft, evCenter);
    X += b->Width();
  }
}

void TExprChain::Paint(int X, int Y) { PaintRow(X, Y + MidLineUp()); }

// ---- Text boxes ------------------------------------------------------------------------

std::string TExprSimple::DumpText() const {
  std::string text("\"");
  return text.append(ToUtf8(S)).append("\"");
}

// A negative A width means that the first glyph reaches left of its origin. The amount is returned
// as a positive number, by which the box is widened and the text shifted.
int TExprSimple::LeftOverhang() {
  if (S.empty()) return 0;
  AssignCanvasFont();
  int a = Canvas()->CharWidths(S.front()).A;
  return a < 0 ? -a : 0;
}

// The same for the last glyph, whose negative C width reaches beyond its advance.
int TExprSimple::RightOverhang() {
  if (S.empty()) return 0;
  AssignCanvasFont();
  int c = Canvas()->CharWidths(S.back()).C;
  return c < 0 ? -c : 0;
}

// With a text width of 20, A = -2 and C = -3 the box is 25 wide, and Paint starts the text at X +
// 2.
int TExprSimple::CalcWidth() { return TextWidth(S) + LeftOverhang() + RightOverhang(); }
int TExprSimple::CalcHeight() { return TextHeight(S); }

void TExprSimple::Paint(int X, int Y) {
  int shift = LeftOverhang();
  AssignCanvasFont();
  Canvas()->TextOut(X + shift, Y, S);
}

namespace {

bool InRange(char16_t c, char16_t a, char16_t b) { return c >= a && c <= b; }
bool IsAsciiLetter(char16_t c) { return InRange(c, u'A', u'Z') || InRange(c, u'a', u'z'); }
bool IsCyrillicLetter(char16_t c) { return InRange(c, 0x0400, 0x045F); }
bool IsLetter(char16_t c) { return IsAsciiLetter(c) || IsCyrillicLetter(c); }
bool OneOf(char16_t c, u16v set) { return set.find(c) != u16v::npos; }

// How far below the top an accent may start over text beginning with c, in RWY.
long double TextCapUnits(char16_t c) {
  // The marked capitals and small letters must be tested before the ranges: Й lies within 0x0410
  // to 0x042F and й within 0x0430 to 0x044F, so they would otherwise get 4 and 9.5.
  if (c == 0x0401 || c == 0x0419) return 2.5L;                   // Ё, Й
  if (c == 0x0439 || c == 0x0451 || OneOf(c, u"ijt")) return 7;  // й, ё
  if (InRange(c, u'A', u'Z') || OneOf(c, u"bdfhkl") || InRange(c, 0x0410, 0x042F)) return 4;
  if (OneOf(c, u"aceg") || InRange(c, u'm', u's') || InRange(c, u'u', u'z') ||
      InRange(c, 0x0430, 0x044F))
    return 9.5L;
  return 0;
}

}  // namespace

int TExprSimple::CalcCapDY() { return S.empty() ? 0 : Round(TextCapUnits(S.front()) * RWY()); }

// Italic is added to the style in a copy, so Font() keeps the style it was given.
void TExprVar::AssignCanvasFont() {
  TFont f = Font();
  f.Style |= fsItalic;
  f.Color = Color();
  Canvas()->SetFont(f);
}

void TExprVar::CalcCapDX(int& left, int& right) {
  // The left shift depends on the first character and the right one on the last, both in RWX
  // units. The special sets come before IsLetter, which gives the remaining letters 1; other
  // characters keep 0. With RWX = 2, "f" gives 10 and 11.
  left = right = 0;
  if (S.empty()) return;
  char16_t a = S.front(), z = S.back();
  long double l = 0, r = 0;
  if (InRange(a, u'Z' + 1, u'a' - 1) || a == u'x')
    l = 0;
  else if (OneOf(a, u"Af"))
    l = 5;
  else if (OneOf(a, u"CGHIJKMNOQXp"))
    l = 2;
  else if (OneOf(a, u"UVW"))
    l = 1.5L;
  else if (OneOf(a, u"uvw"))
    l = -0.5L;
  else if (IsLetter(a))
    l = 1;
  if (InRange(z, u'Z' + 1, u'a' - 1))
    r = 0;
  else if (OneOf(z, u"Af"))
    r = 5.5L;
  else if (OneOf(z, u"BDEFIPRX"))
    r = 4;
  else if (OneOf(z, u"CGHJKLOQSUVWYZp"))
    r = 2;
  else if (OneOf(z, u"MN"))
    r = 1.5L;
  else if (z == u'T')
    r = 2.4L;
  else if (OneOf(z, u"ijlt"))
    r = 3;
  else if (IsLetter(z))
    r = 1;
  left = Round(l * RWX());
  right = Round(r * RWX());
}

// A power starts at the right edge, moved outwards after d, f or r; an index is drawn back into
// the box. With a width of 20 and RWX = 2, "f" has its power at 24 and "W" its index at 8.
int TExprVar::CalcPowerXPos() {
  char16_t z = S.empty() ? 0 : S.back();
  long double k = OneOf(z, u"df") ? 2 : z == u'r' ? 1 : 0;
  return Width() + Round(k * RWX());
}

int TExprVar::CalcIndexXPos() {
  char16_t z = S.empty() ? 0 : S.back();
  long double k = z == u'R' ? 1.5L : z == u'W' ? 6 : z == u'x' ? 1 : 3;
  return Width() - Round(k * RWX());
}

// The font's name and whole style are replaced, not added to; the height still follows the
// formula.
void TExprCustomText::AssignCanvasFont() {
  TFont f = Font();
  f.Name = FFontName;
  f.Style = FFontStyle;
  f.Color = Color();
  Canvas()->SetFont(f);
}

void TExprAsterix::Paint(int X, int Y) {
  int shift = LeftOverhang();
  AssignCanvasFont();
  Canvas()->TextOut(X + shift, Y + Round(8 * RWY()), S);
}

// ---- Numbers ---------------------------------------------------------------------------

TExprNumber::TExprNumber(long double a, bool expForm) : FNumber(a), ExpVal(expForm) { Split(); }

u16 TExprNumber::NumberToText() {
  return ExpVal ? formula::FormatExponent(FNumber, 14, 0) : formula::FormatGeneral(FNumber, 15);
}

// Splits the text at "E" into mantissa SM and exponent SE. "-1.50E-007" becomes "-1.5" and "-7";
// without an "E" the whole text is the mantissa and SE is empty.
void TExprNumber::Split() {
  u16 text = NumberToText();
  auto e = text.find(u'E');
  SM = text.substr(0, e);
  SE = e == u16::npos ? u"" : text.substr(e + 1);
  // "1.0000000000000" -> "1": a parse-and-format round trip, then no trailing zeros.
  long double v;
  bool negative = !SM.empty() && SM.front() == u'-';
  // The minus sign is kept away from ScanNumber and put back through v. A mantissa that is not
  // read to its end stays as it is.
  if (formula::ScanNumber(u16v(SM).substr(negative ? 1 : 0), v) == SM.size() - (negative ? 1 : 0))
    SM = formula::FormatGeneral(negative ? -v : v, 15);
  // Zeros are dropped only behind a decimal point, so "100" keeps its own.
  if (SM.find(u'.') != u16::npos) {
    while (!SM.empty() && SM.back() == u'0') SM.pop_back();
    if (!SM.empty() && SM.back() == u'.') SM.pop_back();
  }
  if (!SE.empty() && SE.front() == u'+') SE.erase(0, 1);
  // The loop skips the sign and spares the last digit, so "000" becomes "0" and not an empty text.
  std::size_t sign = !SE.empty() && SE.front() == u'-' ? 1 : 0;
  while (SE.size() > sign + 1 && SE[sign] == u'0') SE.erase(sign, 1);
}

void TExprNumber::SetNumber(long double a) {
  FNumber = a;
  Split();
  ToChange |= tcWidth | tcHeight | tcCapDY | tcMidLineUp | tcMidLineDn;
  if (Parent()) Parent()->Changed();
}

std::string TExprNumber::DumpText() const {
  std::string text = ToUtf8(SM);
  if (!SE.empty()) text.append("^").append(ToUtf8(SE));
  return text;
}

// A mantissa of exactly "1" is dropped and leaves the bare "10"; "-1" still gives "-1·10".
u16 TExprNumber::MantissaText() const {
  if (!HasExponent()) return SM;
  return SM == u"1" ? u16(u"10") : SM + u"\u00B710";
}

// Leaves the small font selected on the canvas.
int TExprNumber::ExponentWidth() {
  TFont f = SmallFont();
  f.Color = Color();
  Canvas()->SetFont(f);
  return Canvas()->TextWidth(SE);
}

int TExprNumber::CalcWidth() {
  if (!HasExponent()) return TextWidth(SM);
  return TextWidth(MantissaText()) + ExponentWidth();
}

int TExprNumber::CalcHeight() {
  int h = TextHeight(SM);
  return HasExponent() ? Round(1.2L * h) : h;
}

// The mantissa is drawn 0.2 of its height lower to make room for the exponent, and the mid line
// goes through the mantissa. For h = 20 the height is 24, up is 4 + 10 = 14 and down is 14 - 24 +
// 1 = -9.
int TExprNumber::CalcMidLine(bool down) {
  if (!HasExponent()) return TExprClass::CalcMidLine(down);
  int h = TextHeight(SM);
  int up = Round(0.2L * h) + h / 2;
  return down ? up - Height() + 1 : up;
}

int TExprNumber::CalcCapDY() { return Round(RWY() * (HasExponent() ? 3 : 8)); }

void TExprNumber::Paint(int X, int Y) {
  if (!HasExponent()) {
    Canvas()->TextOut(X, Y, SM);
    return;
  }
  u16 mantissa = MantissaText();
  // Both sizes are taken before the small font is selected, since the mantissa must be measured
  // and drawn in the full-size one.
  int h = TextHeight(SM);
  int w = TextWidth(mantissa);
  Canvas()->TextOut(X, Y + Round(0.2L * h), mantissa);
  TFont f = SmallFont();
  f.Color = Color();
  Canvas()->SetFont(f);
  Canvas()->TextOut(X + w, Y, SE);
}

TExprExpNumber::TExprExpNumber(long double a, int precision, int digits, int maxDeg)
    : TExprNumber(a, false), FPrecision(precision), FDigits(digits), FMaxDeg(maxDeg) {
  // The base constructor has already split the number, but with TExprNumber's own NumberToText, as
  // an override is not reached from there. Now that the format fields are set, the text is made
  // again.
  Split();
}

u16 TExprExpNumber::NumberToText() {
  // Small values switch to exponent form: with FMaxDeg = 3, 0.0005 does and 0.002 does not. Zero
  // is excluded because its logarithm is minus infinity and would pass the test.
  if (FNumber != 0 && std::log10(std::fabs(FNumber)) <= -FMaxDeg)
    return formula::FormatExponent(FNumber, FPrecision, 1);
  return formula::FormatFixed(FNumber, FPrecision, FDigits);
}

// ---- Dump ------------------------------------------------------------------------------

std::string DumpExpr(TExprClass* row, int indent) {
  // Reading the sizes triggers any measuring still due. Boxes of a row are handled in a loop and
  // children by recursion, with the role indented by 2 and the child's row by 4.
  std::ostringstream out;
  for (TExprClass* b = row; b; b = b->Next()) {
    std::string text = b->DumpText();
    out << std::string(indent, ' ') << b->ClassName() << (text.empty() ? "" : " " + text) << " "
        << b->Width() << "x" << b->Height() << " mid " << b->MidLineUp() << "/" << b->MidLineDn()
        << "\n";
    b->ForEachChild([&](const char* role, TExprClass* child) {
      out << std::string(indent + 2, ' ') << role << ":\n" << DumpExpr(child, indent + 4);
    });
  }
  return out.str();
}

}  // namespace tavrimesh
