// The one calculation handler of the window: decides between solving, re-rendering and
// nothing, solves in a worker that never blocks the interface thread, aborts a running
// calculation for a new one, and lays the finished result out on the paper sheet.
#pragma once

#include <QImage>
#include <QObject>
#include <memory>

#include "sheet/calc_request.h"

namespace tavrimesh {

class TPaperSheet;
class TMathEngine;
class TTextResult;
class TGraphicResult;
class TExprClassesArray;
class TLinePicture;
class TCalcWorker;

// What the handler asks of the window.
class TCalcHandlerHost {
 public:
  virtual ~TCalcHandlerHost() = default;
  virtual void SetSolvingAnimation(bool visible) = 0;  // the spinner beside the input box
  virtual void SheetChanged() = 0;                     // redraw the sheet, scroll bars follow
};

class TCalcHandlerThread : public QObject {
  Q_OBJECT
 public:
  // Lives on (and is called from) the interface thread; `sheet` and `host` outlive it.
  TCalcHandlerThread(TPaperSheet& sheet, TCalcHandlerHost& host, QObject* parent = nullptr);
  ~TCalcHandlerThread() override;

  void PerformRequest(const TCalcRequest& request);

  // What the copy commands read.
  TMathEngine* MathEngine() const;
  TGraphicResult* GraphicResult() const;
  TTextResult* TextResult() const;
  bool CalcErrorFlag() const;
  // The formula array a picture of the sheet shows, while the sheet shows this result;
  // null for other pictures (column pictures) or while a worker runs.
  TExprClassesArray* LineFormula(const TLinePicture& picture) const;
  bool Busy() const;  // a calculation is running

 signals:
  void ResultPresented();  // after a result is laid out on the sheet (tests wait for it)

 private:
  struct TState;
  std::shared_ptr<TState> FState;
  TPaperSheet& FSheet;
  TCalcHandlerHost& FHost;
  std::unique_ptr<TCalcWorker> FWorker;  // the one calculating thread
  void CalcNewExpression();
  void RerenderCalculatedExpression();
  // `dispose`, when given, is let go of on the calculating thread before the job starts:
  // freeing a long solution takes a while.
  void StartWorker(std::shared_ptr<const void> dispose = nullptr);
  void WorkerFinished(quint64 generation);
  void PresentResult();
};

}  // namespace tavrimesh
