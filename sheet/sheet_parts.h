// Lays the parts of a graphic solution out on the paper sheet as trees of lines: headers
// with their lists as details, actions with their descriptions, column pictures and nested
// actions, steps with their composing actions. ShowingDepth is how many levels start
// visible; each call nests one level deeper on the sheet.
#pragma once

#include <QImage>
#include <map>
#include <memory>

#include "output/graphic_result.h"
#include "sheet/paper_sheet.h"

namespace tavrimesh {

class TQtBitmapFactory;

// A formula array as a picture of exactly its width and height.
QImage FormulaImage(TExprClassesArray& Array);

// The picture of a formula array for a sheet line. Inside a scope given a factory and an
// owner of the array that the lines may keep, it is painted only when first drawn or asked
// for. Otherwise it is FormulaImage, painted now.
TLinePicture FormulaPicture(TExprClassesArray& Array);

// While one lives, FormulaImage on this thread draws with `bitmaps`, whose faces and text
// measurements are then measured once for all the pictures of a result.
class TFormulaBitmapsScope {
 public:
  explicit TFormulaBitmapsScope(const TQtBitmapFactory& bitmaps);
  // The same; with `keepAlive` (what owns the formula arrays), FormulaPicture's pictures
  // keep both for painting later.
  TFormulaBitmapsScope(std::shared_ptr<const TQtBitmapFactory> bitmaps,
                       std::shared_ptr<const void> keepAlive);
  ~TFormulaBitmapsScope();
  TFormulaBitmapsScope(const TFormulaBitmapsScope&) = delete;
  TFormulaBitmapsScope& operator=(const TFormulaBitmapsScope&) = delete;

 private:
  const TQtBitmapFactory* FPrevious;
  std::shared_ptr<const TQtBitmapFactory> FPreviousKept;
  std::shared_ptr<const void> FPreviousKeepAlive;
  std::shared_ptr<const TQtBitmapFactory> FBitmaps;  // alive while the scope is
};

// While one lives, FormulaImage on this thread notes which formula array each picture it
// makes shows (by the picture's cacheKey), so that the sheet can be drawn again as vectors.
class TFormulaImageLog {
 public:
  explicit TFormulaImageLog(std::map<qint64, TExprClassesArray*>& log);
  ~TFormulaImageLog();
  TFormulaImageLog(const TFormulaImageLog&) = delete;
  TFormulaImageLog& operator=(const TFormulaImageLog&) = delete;

 private:
  std::map<qint64, TExprClassesArray*>* FPrevious;
};

bool AddSolutionPart(TPaperSheet& Sheet, TBitmapItem& BitmapItem, TGraphicSolutionByActions& Part,
                     int ShowingDepth);
bool AddSolutionPart(TPaperSheet& Sheet, TBitmapItem& BitmapItem, TGraphicActionsArray& Part,
                     int ShowingDepth);
bool AddSolutionPart(TPaperSheet& Sheet, TBitmapItem& BitmapItem, TGraphicSolutionBySteps& Part,
                     int ShowingDepth);
bool AddSolutionPart(TPaperSheet& Sheet, TBitmapItem& BitmapItem, TGraphicStepsArray& Part,
                     int ShowingDepth);
bool AddSolutionPart(TPaperSheet& Sheet, TBitmapItem& BitmapItem, TGraphicEquationSolution& Part,
                     int ShowingDepth);
// The brute header with the brute answer and, when ShowSolution, the brute solutions by
// actions and by steps as its details. Parts an aborted result lacks are left out.
bool AddBruteSolution(TPaperSheet& Sheet, TGraphicResult& GraphicResult, TBitmapItem& BitmapItem,
                      bool ShowSolution, int ShowingDepth);

}  // namespace tavrimesh
