// A typeset formula is a tree of boxes. Each box knows its font and colour, measures itself
// on a canvas (width, height, middle line, where a power or an index attaches, how high an
// accent may sit) and draws itself. Boxes of one row are linked through Next; a composite
// box owns its child rows. Measurements are cached per canvas and font (ToChange bits).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "output/canvas.h"

namespace tavrimesh {

class TExprClass;
using PExpr = std::unique_ptr<TExprClass>;

enum class TExprHorAlign : std::uint8_t { ehLeft, ehCenter, ehRight };
using enum TExprHorAlign;
enum class TExprVertAlign : std::uint8_t { evTop, evCenter, evBottom };
using enum TExprVertAlign;
enum class TExprBracket : std::uint8_t { ebNone, ebRound, ebSquare, ebFigure, ebModule };
using enum TExprBracket;
enum class TExprCapStyle : std::uint8_t { ecPoints, ecVector, ecCap, ecTilde, ecLine };
using enum TExprCapStyle;

// ToChange bits: one per cached measurement.
inline constexpr std::uint32_t tcWidth = 0x001, tcHeight = 0x002, tcPowerXPos = 0x004,
                               tcPowerYPos = 0x008, tcIndexXPos = 0x010, tcIndexYPos = 0x020,
                               tcCapDX = 0x040, tcCapDY = 0x080, tcMidLineUp = 0x100,
                               tcMidLineDn = 0x200, tcOwn1 = 0x400, tcOwn2 = 0x800, tcAll = 0xFFF;

// A CapDY that leaves any accent room enough.
inline constexpr int UnlimitedCapDY = 0x3FFFFFF;

// Counts that repeat a drawing (strokes, dots, integral signs, matrix columns and rows) and
// blanks (in WX) are kept within these, so that a number in the markup can neither make a box
// wider than any canvas nor its painting endless.
inline constexpr int MaxRepeatCount = 1000;
inline constexpr int MaxSpaceUnits = 10000;

// FTType bits.
inline constexpr int ftMayFollowFactor = 1, ftMayPrecedeFactor = 2, ftSigned = 4,
                     ftRemovableBrackets = 8, ftBracketed = 16;

// The size units every box derives from its font on its canvas.
struct TExprUnits {
  long double RWX = 1, RWY = 1;  // horizontal and vertical size unit
  int WX = 1, WY = 1;            // horizontal and vertical line thickness
};

class TExprClass {
 public:
  TExprClass();
  virtual ~TExprClass();  // frees the rest of the row as well
  TExprClass(const TExprClass&) = delete;
  TExprClass& operator=(const TExprClass&) = delete;

  // For dumps and tests: the class name as the design writes it.
  virtual const char* ClassName() const { return "TExprClass"; }
  // A short description of the box's own content for dumps ("" when none).
  virtual std::string DumpText() const { return ""; }
  // Calls f for every child row with its role ("son", "daughter", "twin1", "twin2").
  virtual void ForEachChild(const std::function<void(const char*, TExprClass*)>& f) const {}

  TExprClass* Parent() const { return FParent; }
  TExprClass* Next() const { return FNext.get(); }
  // Frees the old successors and adopts Value (with its row) as the rest of this row.
  void SetNext(PExpr value);
  // Appends Value (with its row) at the end of this row and gives it this box's font and canvas.
  void AddNext(PExpr value);
  // The same when the last box of this row is known: a long row is not walked again.
  void AddNext(PExpr value, TExprClass* last);
  // Detaches and returns the rest of the row.
  PExpr CutOff();
  TExprClass* Last();
  int RowLength() const;

  // Own colour, else the parent's, else black.
  TColor Color() const;
  TColor OwnColor() const { return FColor; }
  // Sets this box and its successors.
  void SetColor(TColor color);

  const TFont& Font() const { return FFont; }
  // Copies the font into this box and its successors.
  void SetFont(const TFont& font);
  TCanvas* Canvas() const { return FCanvas; }
  // Gives the canvas to this box and its successors; a different canvas re-measures.
  void SetCanvas(TCanvas* canvas);

  const TExprUnits& Units() const { return FUnits; }
  long double RWX() const { return FUnits.RWX; }
  long double RWY() const { return FUnits.RWY; }
  int WX() const { return FUnits.WX; }
  int WY() const { return FUnits.WY; }

  int Width();
  int Height();
  int MidLineUp();
  int MidLineDn();
  int PowerXPos();
  int PowerYPos();
  int IndexXPos();
  int IndexYPos();
  int CapDXLeft();
  int CapDXRight();
  int CapDY();

  // Draws this box (not its successors) aligned at (X, Y).
  void Draw(int X, int Y, TExprHorAlign hor, TExprVertAlign vert);

  virtual bool ForcesArgumentBrackets() { return false; }
  virtual bool ArgNeedBrackets() { return true; }
  virtual int FTType() { return 3; }

  // Marks every cached measurement of this box and of its ancestors stale; for changes of
  // the tree after it was measured.
  void Changed();

 protected:
  virtual void FontChanged() {}
  virtual void CanvasChanged() {}
  virtual void AssignCanvasFont();
  virtual void Paint(int X, int Y) {}
  virtual int CalcWidth() { return 0; }
  virtual int CalcHeight() { return 0; }
  virtual int CalcMidLine(bool down);
  virtual int CalcPowerXPos() { return Width(); }
  virtual int CalcIndexXPos() { return Width(); }
  virtual int CalcPowerYPos();
  virtual int CalcIndexYPos();
  virtual int CalcCapDY() { return 0; }
  virtual void CalcCapDX(int& left, int& right) { left = right = 0; }

  // Row-wide propagation; units == nullptr makes every box compute its own.
  static void ApplyFont(TExprClass* row, const TFont& font, const TExprUnits* units);
  static void ApplyCanvas(TExprClass* row, TCanvas* canvas, const TExprUnits* units);
  // Gives a child row this box's font and canvas (and units), or a font of scaled height
  // with units of its own.
  void GiveFontAndCanvas(TExprClass* row);
  void GiveSmallFontAndCanvas(TExprClass* row);
  TFont SmallFont() const;
  static void SetRowParent(TExprClass* row, TExprClass* parent);

  // Measuring helpers: the canvas in this box's drawing font.
  TSize TextExtent(u16v text);
  int TextWidth(u16v text) { return TextExtent(text).cx; }
  int TextHeight(u16v text) { return TextExtent(text).cy; }
  bool Stale(std::uint32_t bit) const { return (ToChange & bit) && FCanvas; }

  std::uint32_t ToChange = tcAll;

 private:
  void ComputeUnits();

  TExprClass* FParent = nullptr;
  PExpr FNext;
  TColor FColor = clNoColor;
  TFont FFont;
  TCanvas* FCanvas = nullptr;
  TExprUnits FUnits;
  int FWidth = 0, FHeight = 0, FMidLineUp = 0, FMidLineDn = 0, FPowerXPos = 0, FPowerYPos = 0,
      FIndexXPos = 0, FIndexYPos = 0, FCapDY = 0, FCapDXLeft = 0, FCapDXRight = 0;
};

// Makes a row from boxes: the first, with the others appended.
PExpr MakeRow(PExpr first);
template <class... Rest>
PExpr MakeRow(PExpr first, PExpr second, Rest... rest) {
  first->SetNext(MakeRow(std::move(second), std::move(rest)...));
  return first;
}

template <class T, class... A>
PExpr Box(A&&... args) {
  return std::make_unique<T>(std::forward<A>(args)...);
}

// A box with one child row.
class TExprParent : public TExprClass {
 public:
  explicit TExprParent(PExpr son);
  const char* ClassName() const override { return "TExprParent"; }
  void ForEachChild(const std::function<void(const char*, TExprClass*)>& f) const override;
  TExprClass* Son() const { return FSon.get(); }
  void SetSon(PExpr son);  // frees the old son
  PExpr CutOffSon();

 protected:
  void FontChanged() override { SonFontChanged(); }
  void CanvasChanged() override { SonCanvasChanged(); }
  virtual void SonFontChanged();
  virtual void SonCanvasChanged();
  PExpr FSon;
};

// A box with two child rows.
class TExprBigParent : public TExprParent {
 public:
  TExprBigParent(PExpr son, PExpr daughter);
  const char* ClassName() const override { return "TExprBigParent"; }
  void ForEachChild(const std::function<void(const char*, TExprClass*)>& f) const override;
  TExprClass* Daughter() const { return FDaughter.get(); }
  void SetDaughter(PExpr daughter);
  PExpr CutOffDaughter();

 protected:
  void FontChanged() override;
  void CanvasChanged() override;
  virtual void DaughterFontChanged();
  virtual void DaughterCanvasChanged();
  PExpr FDaughter;
};

// A row of boxes side by side, middle lines aligned.
class TExprChain : public TExprParent {
 public:
  explicit TExprChain(PExpr son) : TExprParent(std::move(son)) {}
  const char* ClassName() const override { return "TExprChain"; }
  void BuildUpChain(PExpr value);  // appends to the row inside
  int FTType() override;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
  int CalcCapDY() override;
  void CalcCapDX(int& left, int& right) override;
  // The row's own extent above (including) and below its middle line.
  void RowExtent(int& up, int& down);
  void PaintRow(int X, int midY);
};

// Upright text.
class TExprSimple : public TExprClass {
 public:
  explicit TExprSimple(u16 text) : S(std::move(text)) {}
  const char* ClassName() const override { return "TExprSimple"; }
  std::string DumpText() const override;
  u16 S;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcCapDY() override;
  int LeftOverhang();   // magnitude of a negative A-width of the first character
  int RightOverhang();  // magnitude of a negative C-width of the last character
};

// An italic variable name.
class TExprVar : public TExprSimple {
 public:
  explicit TExprVar(u16 text) : TExprSimple(std::move(text)) {}
  const char* ClassName() const override { return "TExprVar"; }

 protected:
  void AssignCanvasFont() override;
  void CalcCapDX(int& left, int& right) override;
  int CalcPowerXPos() override;
  int CalcIndexXPos() override;
};

// Text in its own face and style.
class TExprCustomText : public TExprSimple {
 public:
  TExprCustomText(u16 text, TFontStyles style, u16 fontName)
      : TExprSimple(std::move(text)), FFontStyle(style), FFontName(std::move(fontName)) {}
  const char* ClassName() const override { return "TExprCustomText"; }
  TFontStyles FontStyle() const { return FFontStyle; }

 protected:
  void AssignCanvasFont() override;
  TFontStyles FFontStyle;
  u16 FFontName;
};

// An upright function name: its argument shows brackets only when the argument needs them.
class TExprFuncName : public TExprSimple {
 public:
  explicit TExprFuncName(u16 text) : TExprSimple(std::move(text)) {}
  const char* ClassName() const override { return "TExprFuncName"; }
  bool ArgNeedBrackets() override { return false; }
};

// A lowered asterisk.
class TExprAsterix : public TExprSimple {
 public:
  TExprAsterix() : TExprSimple(u"*") {}
  const char* ClassName() const override { return "TExprAsterix"; }

 protected:
  void Paint(int X, int Y) override;
};

// A number, with a power of ten when its text has an exponent.
class TExprNumber : public TExprClass {
 public:
  TExprNumber(long double a, bool expForm);
  const char* ClassName() const override { return "TExprNumber"; }
  std::string DumpText() const override;
  long double Number() const { return FNumber; }
  void SetNumber(long double a);
  int FTType() override { return FNumber >= 0 ? 2 : 6; }
  u16 SM, SE;

 protected:
  virtual u16 NumberToText();
  void Split();
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
  int CalcCapDY() override;
  bool HasExponent() const { return !SE.empty(); }
  u16 MantissaText() const;  // SM with "·10", or "10" alone
  int ExponentWidth();
  long double FNumber;
  bool ExpVal;
};

// A number written with a given precision: exponent form for small magnitudes.
class TExprExpNumber : public TExprNumber {
 public:
  TExprExpNumber(long double a, int precision, int digits, int maxDeg);
  const char* ClassName() const override { return "TExprExpNumber"; }

 protected:
  u16 NumberToText() override;
  int FPrecision, FDigits, FMaxDeg;
};

// A fraction: Son over Daughter.
class TExprRatio : public TExprBigParent {
 public:
  TExprRatio(PExpr son, PExpr daughter) : TExprBigParent(std::move(son), std::move(daughter)) {}
  const char* ClassName() const override { return "TExprRatio"; }

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
};

// A radical of Son with an optional index (Daughter), drawn as the school sign: a short
// rising tick, a firmer stroke down to the foot, a thin long stroke up to the bar, and the
// bar over the whole radicand with a small overhang. The index sits in the crook above the
// tick.
class TExprRoot : public TExprBigParent {
 public:
  TExprRoot(PExpr son, PExpr index) : TExprBigParent(std::move(son), std::move(index)) {}
  const char* ClassName() const override { return "TExprRoot"; }

  // The sign's measurements in pixels, relative to the box's top-left corner.
  struct TSign {
    int Left;            // x of the tick's start
    int TickX, TickY;    // the tick's start (TickY: its centre row)
    int NotchX, NotchY;  // where the tick meets the down stroke (its top, left edge)
    int FootX, FootY;    // the down stroke's foot (left edge, bottom row)
    int Firm, Thin;      // stroke widths: the down stroke, the tick and the up stroke
    int TopX;            // where the up stroke meets the bar (left edge)
    int BarY, BarRight;  // the bar's top row and the x just past it
    int SonX, SonY;      // the radicand's top-left corner
    int IndexRight, IndexBottom;
    int Width, Height;
  };
  TSign Sign();

 protected:
  void DaughterFontChanged() override { GiveSmallFontAndCanvas(Daughter()); }
  void DaughterCanvasChanged() override { GiveSmallFontAndCanvas(Daughter()); }
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
};

// A row in brackets.
class TExprBracketed : public TExprChain {
 public:
  TExprBracketed(PExpr son, TExprBracket left, TExprBracket right)
      : TExprChain(std::move(son)), Left(left), Right(right) {}
  const char* ClassName() const override { return "TExprBracketed"; }
  std::string DumpText() const override;
  void RemoveBrackets();
  int FTType() override;
  virtual bool BracketsVisible() { return true; }
  TExprBracket Left, Right;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
  int CalcCapDY() override;
  void CalcCapDX(int& left, int& right) override;
  int CalcPowerXPos() override { return Width(); }
  int SideWidth(TExprBracket b);
  bool FigureOdd();  // a figure bracket made the height one row taller
  void PaintBracket(TExprBracket b, int x, int y, int width, bool right);
};

// Round brackets that always show.
class TExprRound : public TExprBracketed {
 public:
  explicit TExprRound(PExpr son) : TExprBracketed(std::move(son), ebRound, ebRound) {}
  const char* ClassName() const override { return "TExprRound"; }
  int FTType() override { return 19; }
};

// A function argument: round brackets only when needed.
class TExprArgument : public TExprBracketed {
 public:
  explicit TExprArgument(PExpr son) : TExprBracketed(std::move(son), ebRound, ebRound) {}
  const char* ClassName() const override { return "TExprArgument"; }
  bool BracketsVisible() override;
  void SetBrackets();
  bool ForcedBrackets = false;
};

// The base of a power: round brackets when it is a row of several boxes.
class TExprBase : public TExprBracketed {
 public:
  explicit TExprBase(PExpr son) : TExprBracketed(std::move(son), ebRound, ebRound) {}
  const char* ClassName() const override { return "TExprBase"; }
  bool BracketsVisible() override;
};

// One character.
class TExprExtSymbol : public TExprClass {
 public:
  explicit TExprExtSymbol(char16_t symbol) : Symbol(symbol) {}
  const char* ClassName() const override { return "TExprExtSymbol"; }
  std::string DumpText() const override;
  char16_t Symbol;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcCapDY() override;
  void CalcCapDX(int& left, int& right) override;
  int CalcPowerXPos() override;
  int LeftOverhang();
  int RightOverhang();
};

// An italic h-bar.
class TExprPlank : public TExprExtSymbol {
 public:
  TExprPlank() : TExprExtSymbol(0x0127) {}
  const char* ClassName() const override { return "TExprPlank"; }

 protected:
  void AssignCanvasFont() override;
  int CalcCapDY() override;
  void CalcCapDX(int& left, int& right) override;
};

// An operator or relation sign with room on both sides; small codes are composite signs.
// An operator or relation sign with room on both sides. A sign in front of its operand
// (a unary minus, plus, ± or ∓: "(−5)", "= −3", "2·(−x)") stands close to it instead.
class TExprSign : public TExprExtSymbol {
 public:
  explicit TExprSign(char16_t symbol, bool unary = false) : TExprExtSymbol(symbol), Unary(unary) {}
  const char* ClassName() const override { return "TExprSign"; }
  std::string DumpText() const override;
  int FTType() override;
  bool ForcesArgumentBrackets() override;
  // The blank on each side of the glyph: none for a unary sign; otherwise growing with the
  // font (a seventh of the line height), never less than two line thicknesses.
  int SideSpace();

  bool Unary;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcCapDY() override { return UnlimitedCapDY; }
  void CalcCapDX(int& left, int& right) override { left = right = 0; }
  int CalcPowerXPos() override { return Width(); }
  int GlyphWidth();
};

class TExprComma : public TExprExtSymbol {
 public:
  TExprComma() : TExprExtSymbol(u',') {}
  const char* ClassName() const override { return "TExprComma"; }
  bool ForcesArgumentBrackets() override { return true; }

 protected:
  int CalcCapDY() override { return UnlimitedCapDY; }
};

// Lambda with a bar.
class TExprLambda : public TExprExtSymbol {
 public:
  TExprLambda() : TExprExtSymbol(0x03BB) {}
  const char* ClassName() const override { return "TExprLambda"; }

 protected:
  void Paint(int X, int Y) override;
};

// Nabla: a capital delta turned upside down.
class TExprNabla : public TExprExtSymbol {
 public:
  TExprNabla() : TExprExtSymbol(0x0394) {}
  const char* ClassName() const override { return "TExprNabla"; }

 protected:
  void Paint(int X, int Y) override;
};

// A base (Son) with two small attachments.
class TExprTwinParent : public TExprParent {
 public:
  TExprTwinParent(PExpr son, PExpr firstTwin, PExpr secondTwin);
  const char* ClassName() const override { return "TExprTwinParent"; }
  void ForEachChild(const std::function<void(const char*, TExprClass*)>& f) const override;
  TExprClass* Twin(int index) const { return FTwins[index - 1].get(); }
  void SetTwin(int index, PExpr twin);  // index 1 or 2; frees the old one
  PExpr CutOffTwin(int index);

 protected:
  void FontChanged() override;
  void CanvasChanged() override;
  std::array<PExpr, 2> FTwins;
};

// A base with subscript Twin1 and superscript Twin2.
class TExprIndex : public TExprTwinParent {
 public:
  using TExprTwinParent::TExprTwinParent;
  const char* ClassName() const override { return "TExprIndex"; }
  bool ArgNeedBrackets() override;
  int FTType() override;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
  int CalcCapDY() override;
  void CalcCapDX(int& left, int& right) override;
  int Up();
  int Down();
};

// A function: name Son, argument Daughter.
class TExprCommonFunc : public TExprBigParent {
 public:
  TExprCommonFunc(PExpr name, PExpr argument)
      : TExprBigParent(std::move(name), std::move(argument)) {}
  const char* ClassName() const override { return "TExprCommonFunc"; }
  bool ArgumentNeedBrackets() { return Son() && Son()->ArgNeedBrackets(); }
  int FTType() override;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
};

// A function built from a name string: italic for one letter, upright otherwise.
class TExprFunc : public TExprCommonFunc {
 public:
  TExprFunc(u16 funcName, PExpr argument);
  const char* ClassName() const override { return "TExprFunc"; }
};

// A blank of N·WX.
class TExprSpace : public TExprClass {
 public:
  explicit TExprSpace(int n) : N(std::clamp(n, -MaxSpaceUnits, MaxSpaceUnits)) {}
  const char* ClassName() const override { return "TExprSpace"; }
  std::string DumpText() const override { return std::to_string(N); }
  int N;

 protected:
  int CalcWidth() override;
};

// N prime strokes.
class TExprStrokes : public TExprClass {
 public:
  explicit TExprStrokes(int n) : N(std::clamp(n, 0, MaxRepeatCount)) {}
  const char* ClassName() const override { return "TExprStrokes"; }
  std::string DumpText() const override { return std::to_string(N); }
  int N;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
};

// An accent over Son: N dots, a vector arrow, a cap, a tilde or a bar.
class TExprCap : public TExprParent {
 public:
  TExprCap(PExpr son, TExprCapStyle style, int count)
      : TExprParent(std::move(son)), Style(style), N(std::clamp(count, 0, MaxRepeatCount)) {}
  const char* ClassName() const override { return "TExprCap"; }
  std::string DumpText() const override;
  TExprCapStyle Style;
  int N;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
  int CalcCapDY() override;
  int AccentHeight();
  int AccentWidth();
  int Extra();     // rows added above Son
  int SonShift();  // columns added left of Son
  int AccentCentre();
};

// An empty box one text line high.
class TExprEmpty : public TExprClass {
 public:
  const char* ClassName() const override { return "TExprEmpty"; }

 protected:
  int CalcHeight() override { return TextHeight(u"A"); }
};

// A left brace filling the box (x0, top, width, height) as a closed outline, its strokes
// about wx thick.
std::vector<TPoint> BraceOutline(int x0, int top, int width, int height, int wx);

// The tree as text, one box a line: class, content, width x height, middle line up/down.
std::string DumpExpr(TExprClass* row, int indent = 0);

}  // namespace tavrimesh
