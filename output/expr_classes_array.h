// One rendered line of a solution: formula trees one under another, each one display line.
// A display line may be shared by several arrays of one graphic result: the steps of a
// solution repeat the same long tails. A shared line is complete: it is measured, drawn and
// read, never changed again, and all its arrays are drawn on one thread.
#pragma once

#include <memory>
#include <vector>

#include "output/bitmap.h"
#include "output/expr_class.h"

namespace tavrimesh {

class TExprClassesArray {
 public:
  TExprClassesArray() = default;
  TExprClassesArray(const TExprClassesArray&) = delete;
  TExprClassesArray& operator=(const TExprClassesArray&) = delete;

  // Adopts ec as a new last line.
  void Add(PExpr ec);
  // Adds a line that other arrays may hold as well.
  void AddShared(std::shared_ptr<TExprClass> ec);
  int Count() const { return static_cast<int>(FExprClassesArray.size()); }
  TExprClass* Line(int i) const { return FExprClassesArray.at(static_cast<std::size_t>(i)).get(); }
  TExprClass* LastLine() const {
    return FExprClassesArray.empty() ? nullptr : FExprClassesArray.back().get();
  }
  // The last line, for other arrays to hold as well.
  std::shared_ptr<TExprClass> SharedLastLine() const {
    return FExprClassesArray.empty() ? nullptr : FExprClassesArray.back();
  }
  // Swaps the last line for another (the builder turns an empty line into a chain).
  std::shared_ptr<TExprClass> ReplaceLastLine(std::shared_ptr<TExprClass> ec);
  // Removes and returns the last line.
  std::shared_ptr<TExprClass> TakeLastLine();

  // The first line's canvas, or none; setting gives every line the canvas. Lines keep their
  // measurements when the canvas is taken away.
  TCanvas* Canvas() const;
  void SetCanvas(TCanvas* canvas);
  // The widest line and the sum of the line heights.
  int Width() const;
  int Height() const;

  // Lines one under another from (X, Y), each aligned at X.
  void Draw(int X, int Y, TExprHorAlign HorAlign, TExprVertAlign VertAlign);
  // Below everything already on the picture: the picture grows by IndentBefore and by the
  // array's height (and widens to w + Width); the lines go left and top aligned at (w, h +
  // IndentBefore), and h moves below them.
  void DrawOnBitmap(TBitmap& bitmap, int w, int& h, int IndentBefore);
  // A new picture of exactly Width x Height holding the lines.
  std::unique_ptr<TBitmap> ToBitmap(const TBitmapFactory& Bitmaps);

 private:
  std::vector<std::shared_ptr<TExprClass>> FExprClassesArray;
};

// Makes room below the picture for a block of the given size at (w, h + IndentBefore) and
// moves h there: height grows by IndentBefore + height, width to w + width if needed.
void GrowForBlock(TBitmap& bitmap, int w, int& h, int IndentBefore, int width, int height);

}  // namespace tavrimesh
