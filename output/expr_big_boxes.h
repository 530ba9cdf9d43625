// The larger constructions of the box tree: big operators with limits, limits and values at a
// point, stacked rows, matrices and cases.
#pragma once

#include "output/expr_class.h"

namespace tavrimesh {

// A big operator over Son with the lower limit Twin1 and the upper limit Twin2, both centred
// on the symbol.
class TExprGroupOp : public TExprTwinParent {
 public:
  TExprGroupOp(PExpr son, PExpr firstTwin, PExpr secondTwin)
      : TExprTwinParent(std::move(son), std::move(firstTwin), std::move(secondTwin)) {}
  const char* ClassName() const override { return "TExprGroupOp"; }

  int SymbolHeight();
  int SymbolWidth();

 protected:
  virtual int CalcSymbolWidth() { return 0; }
  // The symbol in the box (X, Y, SymbolWidth, SymbolHeight): from the outline tables when it
  // is large, with strokes of whole line widths when it is small.
  virtual void PaintLargeSymbol(int X, int Y) {}
  virtual void PaintSmallSymbol(int X, int Y) { PaintLargeSymbol(X, Y); }

  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
  int ColumnWidth();  // the symbol and the limits
  int UpperHeight();  // rows above the symbol
  int LowerHeight();  // rows below it
  // Width of a symbol whose outline is `ratio` of its height wide.
  int ProportionalWidth(long double ratio);

  int FSymbolHeight = 0, FSymbolWidth = 0;  // cached under tcOwn1 and tcOwn2
};

class TExprSumma : public TExprGroupOp {
 public:
  using TExprGroupOp::TExprGroupOp;
  const char* ClassName() const override { return "TExprSumma"; }

 protected:
  int CalcSymbolWidth() override;
  void PaintLargeSymbol(int X, int Y) override;
  void PaintSmallSymbol(int X, int Y) override;
};

class TExprProd : public TExprGroupOp {
 public:
  using TExprGroupOp::TExprGroupOp;
  const char* ClassName() const override { return "TExprProd"; }

 protected:
  int CalcSymbolWidth() override;
  void PaintLargeSymbol(int X, int Y) override;
  void PaintSmallSymbol(int X, int Y) override;
};

// A contour integral.
class TExprCirc : public TExprGroupOp {
 public:
  using TExprGroupOp::TExprGroupOp;
  const char* ClassName() const override { return "TExprCirc"; }

 protected:
  int CalcSymbolWidth() override;
  void PaintLargeSymbol(int X, int Y) override;
  void PaintSmallSymbol(int X, int Y) override;
};

// A K-fold integral: K integral signs side by side.
class TExprIntegral : public TExprGroupOp {
 public:
  TExprIntegral(PExpr son, PExpr firstTwin, PExpr secondTwin, int mult);
  const char* ClassName() const override { return "TExprIntegral"; }
  std::string DumpText() const override { return std::to_string(K); }
  int K;

 protected:
  int CalcSymbolWidth() override;
  void PaintLargeSymbol(int X, int Y) override;
  void PaintSmallSymbol(int X, int Y) override;
};

// "lim" with its condition Son below it in the smaller font.
class TExprLim : public TExprParent {
 public:
  explicit TExprLim(PExpr condition) : TExprParent(std::move(condition)) {}
  const char* ClassName() const override { return "TExprLim"; }

 protected:
  void SonFontChanged() override { GiveSmallFontAndCanvas(Son()); }
  void SonCanvasChanged() override { GiveSmallFontAndCanvas(Son()); }
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
};

// The value of Son at a point: Son, a bar over the full height, the condition Daughter in the
// smaller font at the bottom after the bar.
class TExprAtValue : public TExprBigParent {
 public:
  TExprAtValue(PExpr son, PExpr condition) : TExprBigParent(std::move(son), std::move(condition)) {}
  const char* ClassName() const override { return "TExprAtValue"; }

 protected:
  void DaughterFontChanged() override { GiveSmallFontAndCanvas(Daughter()); }
  void DaughterCanvasChanged() override { GiveSmallFontAndCanvas(Daughter()); }
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CalcMidLine(bool down) override;
};

// The boxes of the Son row stacked from top to bottom.
class TExprStand : public TExprParent {
 public:
  TExprStand(PExpr son, TExprHorAlign align) : TExprParent(std::move(son)), Alg(align) {}
  const char* ClassName() const override { return "TExprStand"; }
  std::string DumpText() const override;
  TExprHorAlign Alg;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
};

// The boxes of the Son row in a grid of HS columns and VS rows, row by row, each centred in
// a cell as wide as the widest and as tall as the tallest item.
class TExprMatrix : public TExprParent {
 public:
  TExprMatrix(PExpr son, int horSize, int vertSize);
  const char* ClassName() const override { return "TExprMatrix"; }
  std::string DumpText() const override;
  int HS, VS;

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  int CellWidth();
  int CellHeight();
  void CellExtent(int& up, int& down);  // over the middle line (included) and below it
  int FCX = 0, FCY = 0;                 // cached under tcOwn1 and tcOwn2
};

// Cases: the Son row holds value, condition, value, condition...; a brace on the left.
class TExprCase : public TExprParent {
 public:
  explicit TExprCase(PExpr son) : TExprParent(std::move(son)) {}
  const char* ClassName() const override { return "TExprCase"; }

 protected:
  void Paint(int X, int Y) override;
  int CalcWidth() override;
  int CalcHeight() override;
  void ColumnWidths(int& values, int& conditions);
  // Height of the pair that begins with `value`, and its rows above the middle line.
  void PairExtent(TExprClass* value, int& height, int& up);
};

}  // namespace tavrimesh
