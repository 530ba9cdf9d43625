// Several solved examples one below another on one exercise-book sheet, with the typeset
// formulas kept, and that sheet written as a PDF: A4, the grid, margin line and page lines
// as on the screen, the formulas as text and paths, so that the text can be selected.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "engine/vocabulary.h"
#include "sheet/calc_render.h"
#include "sheet/paper_sheet.h"

namespace tavrimesh {

class TExprClassesArray;

class TSheetDocument {
 public:
  // A sheet of the window's default size unless given.
  explicit TSheetDocument(int cellSize = 17, int pageWidth = 31, int pageHeight = 40);
  ~TSheetDocument();
  TSheetDocument(const TSheetDocument&) = delete;
  TSheetDocument& operator=(const TSheetDocument&) = delete;

  // Lays out the result of a solved engine below the examples already there, as the window
  // shows it; null with calcError for a calculation that raised an exception. `expandState`
  // (may be null) is the example's expand and collapse state. The engine is read only
  // during the call. One thread at a time; any thread.
  void AddExample(TMathEngine* engine, bool calcError, TEngineLocalizationLanguage language,
                  const TOutputStructure* expandState = nullptr,
                  TNotation notation = TNotation::Plain);
  int Count() const { return static_cast<int>(FKept.size()); }

  const TPaperSheet& Sheet() const { return FSheet; }
  // The formula array a line's picture shows, or null (a column picture).
  TExprClassesArray* Formula(const TLinePicture& picture) const;

 private:
  struct TKept;
  TPaperSheet FSheet;
  std::vector<std::unique_ptr<TKept>> FKept;
  std::map<qint64, TExprClassesArray*> FFormulas;
};

// Writes the sheet to `file`: every notebook page on an A4 page of its own (portrait), or two
// side by side on a landscape A4 page. Returns "" or what went wrong. Interface thread (or
// the thread of the QGuiApplication).
QString WriteSheetPdf(const TSheetDocument& document, const QString& file, int pagesPerSheet = 1);

}  // namespace tavrimesh
