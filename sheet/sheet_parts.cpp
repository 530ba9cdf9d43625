/*
 * Turns a graphic solution into a tree of sheet lines and supplies the formula pictures those
 * lines show. The AddSolutionPart overloads call one another from headers down to nested actions,
 * passing a ShowingDepth one smaller each time, and a TLevel in each call tracks the nesting on
 * the sheet. Pictures come from FormulaPicture, which paints at once or defers the work depending
 * on thread-local state set by TFormulaBitmapsScope. A TFormulaImageLog, also per thread, records
 * which array each picture came from. Both scope objects restore the earlier state when destroyed,
 * so they must end in the reverse order of their creation.
 */
#include "sheet/sheet_parts.h"

#include <QStringList>
#include <algorithm>

#include "output/qt/qt_bitmap.h"

namespace tavrimesh {

namespace {

// Both sides hold 16-bit UTF-16 units, so the data is copied without conversion; the explicit
// length keeps any embedded zero.
QString ToQString(const u16& text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

QStringList ToQStringList(const std::vector<u16>& lines) {
  QStringList list;
  for (const u16& line : lines) list << ToQString(line);
  return list;
}

// The nesting of one call: the item takes the new level, details one more.
class TLevel {
 public:
  TLevel(TPaperSheet& sheet, TBitmapItem& item) : FSheet(sheet) {
    item.SetLevel(sheet.EnterLevel());
  }
  // Leaving in the destructor keeps the sheet's counter balanced on the early returns too.
  ~TLevel() { FSheet.LeaveLevel(); }
  TLevel(const TLevel&) = delete;
  TLevel& operator=(const TLevel&) = delete;
  int DetailLevel() const { return FSheet.LevelCounter() + 1; }

 private:
  TPaperSheet& FSheet;
};

constexpr TBitMapMargins NoMargins = MakeMargins(0, 0, 0, 0);

}  // namespace

namespace {
// Null outside any scope; FormulaImage then makes a factory for that one picture.
thread_local const TQtBitmapFactory* ScopedBitmaps = nullptr;
// Set together or not at all: the factory and what owns the arrays, for painting later.
thread_local std::shared_ptr<const TQtBitmapFactory> KeptBitmaps;
thread_local std::shared_ptr<const void> KeepAlive;
}  // namespace

// Clears the kept pair, so inside this scope pictures are painted at once even when an outer scope
// allowed deferring. The outer pair waits in the members until the destructor returns it.
TFormulaBitmapsScope::TFormulaBitmapsScope(const TQtBitmapFactory& bitmaps)
    : FPrevious(ScopedBitmaps),
      FPreviousKept(std::move(KeptBitmaps)),
      FPreviousKeepAlive(std::move(KeepAlive)) {
  ScopedBitmaps = &bitmaps;
  KeptBitmaps = nullptr;
  KeepAlive = nullptr;
}
TFormulaBitmapsScope::TFormulaBitmapsScope(std::shared_ptr<const TQtBitmapFactory> bitmaps,
                                           std::shared_ptr<const void> keepAlive)
    : FPrevious(ScopedBitmaps),
      FPreviousKept(std::move(KeptBitmaps)),
      FPreviousKeepAlive(std::move(KeepAlive)),
      FBitmaps(std::move(bitmaps)) {
  ScopedBitmaps = FBitmaps.get();
  // Without an owner nothing would guarantee that the arrays still exist at a later painting, so
  // the scope then only lends its factory to immediate painting.
  if (keepAlive) {
    KeptBitmaps = FBitmaps;
    KeepAlive = std::move(keepAlive);
  } else {
    KeptBitmaps = nullptr;
    KeepAlive = nullptr;
  }
}
TFormulaBitmapsScope::~TFormulaBitmapsScope() {
  ScopedBitmaps = FPrevious;
  KeptBitmaps = std::move(FPreviousKept);
  KeepAlive = std::move(FPreviousKeepAlive);
}

namespace {
thread_local std::map<qint64, TExprClassesArray*>* ImageLog = nullptr;
}  // namespace

TFormulaImageLog::TFormulaImageLog(std::map<qint64, TExprClassesArray*>& log)
    : FPrevious(ImageLog) {
  ImageLog = &log;
}
TFormulaImageLog::~TFormulaImageLog() { ImageLog = FPrevious; }

QImage FormulaImage(TExprClassesArray& Array) {
  // In the 32-bit format the sheet draws in: a line's picture is only ever drawn onto others.
  QImage image;
  if (ScopedBitmaps) {
    image = ToDrawnQImage(*Array.ToBitmap(*ScopedBitmaps));
  } else {
    const TQtBitmapFactory bitmaps;
    image = ToDrawnQImage(*Array.ToBitmap(bitmaps));
  }
  // Keyed after the conversion, because the key must be that of the image handed out. Copies of a
  // QImage share the key until one is modified; a modified copy would no longer be found in the
  // log.
  if (ImageLog) (*ImageLog)[image.cacheKey()] = &Array;
  return image;
}

TLinePicture FormulaPicture(TExprClassesArray& Array) {
  // FormulaImage writes the log entry itself on this path.
  if (!KeptBitmaps) return FormulaImage(Array);
  // The size ToBitmap gives the picture: the array's measurements, in whole device pixels;
  // nothing when empty.
  const double ratio = KeptBitmaps->PixelRatio() > 0 ? KeptBitmaps->PixelRatio() : 1;
  const int w = std::max(0, Array.Width()), h = std::max(0, Array.Height());
  // One zero side makes the whole picture empty: width 40 with height 0 gives a 0 by 0 picture at
  // ratio 1. The size must match what the deferred painting produces, since it is stated before
  // anything is painted.
  const bool empty = w == 0 || h == 0;
  const QSize size = empty ? QSize(0, 0) : QSize(DevicePixels(w, ratio), DevicePixels(h, ratio));
  // The closure shares ownership of the factory and of whatever owns the array, which is why the
  // bare array pointer stays usable after the scope has ended.
  TLinePicture picture(size, empty ? 1 : ratio,
                       [bitmaps = KeptBitmaps, owner = KeepAlive, array = &Array] {
                         return ToDrawnQImage(*array->ToBitmap(*bitmaps));
                       });
  if (ImageLog) (*ImageLog)[picture.Key()] = &Array;
  return picture;
}

// With ShowingDepth 2 the header and its actions start visible, while the descriptions under the
// actions start hidden; 3 opens those as well.
bool AddSolutionPart(TPaperSheet& Sheet, TBitmapItem& BitmapItem, TGraphicSolutionByActions& Part,
                     int ShowingDepth) {
  TLevel level(Sheet, BitmapItem);
  const QString text = Part.LinkToTextData ? ToQString(Part.LinkToTextData->Header) : QString();
  const int i = BitmapItem.Add(FormulaPicture(*Part.Header), text, false, MakeMargins(0, 100, 0, 0),
                               false, ShowingDepth > 0);
  AddSolutionPart(Sheet, BitmapItem.Details(i, level.DetailLevel()), *Part.Actions,
                  ShowingDepth - 1);
  return true;
}

bool AddSolutionPart(TPaperSheet& Sheet, TBitmapItem& BitmapItem, TGraphicActionsArray& Part,
                     int ShowingDepth) {
  TLevel level(Sheet, BitmapItem);
  const bool visible = ShowingDepth > 0, detailsVisible = ShowingDepth - 1 > 0;
  for (int k = 0; k < Part.Count(); ++k) {
    TGraphicAction& a = Part.Item(k);
    const TTextAction* t = a.LinkToTextData;
    const QStringList columnText = t && t->AdditionalDataStringList
                                       ? ToQStringList(*t->AdditionalDataStringList)
                                       : QStringList();
    // A column calculation is a line of its own, with no formula line and no details. In other
    // modes the same picture goes below the action's formula further down.
    if (a.AdditionalDataType == adtArithmeticInColumn && Part.SolvingMode == smInColumns &&
        a.AdditionalData) {
      // Column pictures stand side by side on the grid; the graphic result keeps them.
      BitmapItem.Add(ToQImage(*a.AdditionalData), columnText, true, MakeMargins(50, 100, 50, 100),
                     true, visible, false);
      continue;
    }
    const int i =
        BitmapItem.Add(FormulaPicture(*a.ActionString), t ? ToQString(t->ActionString) : QString(),
                       false, NoMargins, false, visible);
    // Details are requested only when there is something to put in them, since a line that has a
    // details item is drawn with an expand marker.
    if (!a.Description && !a.AdditionalData && !a.NestedActions) continue;
    TBitmapItem& details = BitmapItem.Details(i, level.DetailLevel());
    if (a.Description)
      details.Add(FormulaPicture(*a.Description), t ? ToQString(t->DescriptionString) : QString(),
                  false, NoMargins, false, detailsVisible);
    if (a.AdditionalData)
      details.Add(ToQImage(*a.AdditionalData), columnText, true, MakeMargins(0, 100, 0, 100), true,
                  detailsVisible, false);
    // Nested actions join the description in the same details item and start visible under the
    // same condition as it does.
    if (a.NestedActions) AddSolutionPart(Sheet, details, *a.NestedActions, ShowingDepth - 1);
  }
  return true;
}

bool AddSolutionPart(TPaperSheet& Sheet, TBitmapItem& BitmapItem, TGraphicSolutionBySteps& Part,
                     int ShowingDepth) {
  TLevel level(Sheet, BitmapItem);
  const QString text = Part.LinkToTextData ? ToQString(Part.LinkToTextData->Header) : QString();
  const int i = BitmapItem.Add(FormulaPicture(*Part.Header), text, false, MakeMargins(0, 100, 0, 0),
                               false, ShowingDepth > 0);
  AddSolutionPart(Sheet, BitmapItem.Details(i, level.DetailLevel()), *Part.Steps, ShowingDepth - 1);
  return true;
}

// Each step gets a details item with its composing actions, which start visible from a
// ShowingDepth of 2.
bool AddSolutionPart(TPaperSheet& Sheet, TBitmapItem& BitmapItem, TGraphicStepsArray& Part,
                     int ShowingDepth) {
  TLevel level(Sheet, BitmapItem);
  for (int k = 0; k < Part.Count(); ++k) {
    TGraphicStep& s = Part.Item(k);
    const int i =
        BitmapItem.Add(FormulaPicture(*s.StepString),
                       s.LinkToTextData ? ToQString(s.LinkToTextData->StepString) : QString(),
                       false, NoMargins, false, ShowingDepth > 0);
    AddSolutionPart(Sheet, BitmapItem.Details(i, level.DetailLevel()), *s.ComposingActions,
                    ShowingDepth - 1);
  }
  return true;
}

bool AddSolutionPart(TPaperSheet& Sheet, TBitmapItem& BitmapItem, TGraphicEquationSolution& Part,
                     int ShowingDepth) {
  TLevel level(Sheet, BitmapItem);
  const TTextEquationSolution* t = Part.LinkToTextData;
  const int i =
      BitmapItem.Add(FormulaPicture(*Part.Header), t ? ToQStringList(t->Header) : QStringList(),
                     false, MakeMargins(0, 200, 0, 0), false, ShowingDepth > 0);
  // The derivation uses the same depth test as its header, so the two start visible or hidden
  // together.
  BitmapItem.Details(i, level.DetailLevel())
      .Add(FormulaPicture(*Part.Solution), t ? ToQStringList(t->Solution) : QStringList(), false,
           MakeMargins(0, 100, 0, 0), false, ShowingDepth > 0);
  if (!Part.Answer) return true;
  // The answer after the derivation; below it the check, its lines collapsed.
  const int a = BitmapItem.Add(FormulaPicture(*Part.Answer), t ? ToQString(t->Answer) : QString(),
                               false, MakeMargins(0, 200, 0, 0), false, ShowingDepth > 0);
  if (!Part.CheckHeader) return true;
  TBitmapItem& check = BitmapItem.Details(a, level.DetailLevel());
  const int c =
      check.Add(FormulaPicture(*Part.CheckHeader), t ? ToQString(t->CheckHeader) : QString(), false,
                MakeMargins(0, 100, 0, 0), false, ShowingDepth > 0);
  // No nested call has entered a level here, so the second level below the answer is counted by
  // hand.
  TBitmapItem& roots = check.Details(c, level.DetailLevel() + 1);
  for (std::size_t i = 0; i < Part.CheckRoots.size(); ++i) {
    // The text may list fewer roots than there are pictures, or be missing; such a line gets an
    // empty text.
    const bool text = t && i < t->CheckRoots.size();
    roots.Add(FormulaPicture(*Part.CheckRoots[i]),
              text ? ToQStringList(t->CheckRoots[i]) : QStringList(), false,
              MakeMargins(0, i > 0 ? 100 : 0, 0, 0), false, false);
  }
  return true;
}

// Returns before entering a level when the header or the answer is missing, and still reports
// true. With ShowingDepth 2 the header, the answer and the solutions' own headers start visible,
// but the actions or steps below them do not.
bool AddBruteSolution(TPaperSheet& Sheet, TGraphicResult& GraphicResult, TBitmapItem& BitmapItem,
                      bool ShowSolution, int ShowingDepth) {
  TExprClassesArray* header = GraphicResult.BruteSolutionHeader();
  TExprClassesArray* answer = GraphicResult.BruteAnswer();
  if (!header || !answer) return true;
  TLevel level(Sheet, BitmapItem);
  TTextResult* text = GraphicResult.LinkToTextData;
  const int i = BitmapItem.Add(FormulaPicture(*header),
                               text ? ToQString(text->BruteSolutionHeader()) : QString(), false,
                               MakeMargins(0, 200, 0, 0), false, ShowingDepth > 0);
  TBitmapItem& details = BitmapItem.Details(i, level.DetailLevel());
  details.Add(FormulaPicture(*answer), text ? ToQString(text->BruteAnswer()) : QString(), false,
              MakeMargins(0, 100, 0, 0), false, ShowingDepth - 1 > 0);
  // The two forms are independent: whichever exist are added after the answer, actions first.
  if (ShowSolution) {
    if (auto* byActions = GraphicResult.BruteSolutionByActions())
      AddSolutionPart(Sheet, details, *byActions, ShowingDepth - 1);
    if (auto* bySteps = GraphicResult.BruteSolutionBySteps())
      AddSolutionPart(Sheet, details, *bySteps, ShowingDepth - 1);
  }
  return true;
}

}  // namespace tavrimesh
