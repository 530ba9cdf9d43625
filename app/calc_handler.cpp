#include "app/calc_handler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <map>
#include <vector>

#include "app/calc_worker.h"
#include "engine/math_engine.h"
#include "engine/solution_check.h"
#include "output/output_context.h"
#include "output/text_result.h"
#include "sheet/calc_render.h"
#include "sheet/paper_sheet.h"
#include "sheet/sheet_parts.h"

namespace tavrimesh {

// One calculated expression with every rendering made for it. Only the interface thread
// changes it; a job reads it while it runs and keeps it alive through its own reference, so
// nothing it still uses is freed when the handler abandons it.
struct TCalculation {
  TCalcRequest Request;
  std::unique_ptr<TMathEngine> Engine;
  std::unique_ptr<TOutputContext> Context;
  std::unique_ptr<TTextResult> Text;
  std::vector<PRendering> Renders;
  bool CalcError = false;
  bool Completed = false;  // the worker finished without being aborted
  // Stops a solution check; an engine is aborted only through the worker, which holds it.
  TCheckCancel CheckCancel;
};

struct TCalcHandlerThread::TState {
  bool WaitingFirstRequest = true;
  TCalcRequest LastRequest;
  std::shared_ptr<TCalculation> Calculation;
  const TRendering* Current = nullptr;
  quint64 Generation = 0;  // the worker whose result may still be shown
  bool Running = false;
  std::map<qint64, TExprClassesArray*> Formulas;  // the sheet's pictures and their formulas
};

// What one job hands back to the interface thread, in the queued call only.
struct TCalcOutcome {
  // A fresh calculation's engine and results.
  std::unique_ptr<TMathEngine> Engine;
  std::unique_ptr<TOutputContext> Context;
  std::unique_ptr<TTextResult> Text;
  PRendering Rendering;
  bool CalcError = false;
  bool DropEngine = false;  // an exception while re-rendering: the kept engine is unusable
  bool Aborted = false;
};

TCalcHandlerThread::TCalcHandlerThread(TPaperSheet& sheet, TCalcHandlerHost& host, QObject* parent)
    : QObject(parent),
      FState(std::make_shared<TState>()),
      FSheet(sheet),
      FHost(host),
      FWorker(std::make_unique<TCalcWorker>()) {}

TCalcHandlerThread::~TCalcHandlerThread() {
  // Aborts a running calculation and waits for the thread to notice; what it posted finds
  // no handler.
  if (FState->Calculation) FState->Calculation->CheckCancel.Cancel();
  FWorker.reset();
}

void TCalcHandlerThread::PerformRequest(const TCalcRequest& request) {
  TState& s = *FState;
  const TCalcRequest& last = s.LastRequest;
  if (s.WaitingFirstRequest || request.Expression != last.Expression ||
      request.SolvingMode != last.SolvingMode || request.AngleUnit != last.AngleUnit ||
      request.GraphicOptions.Notation != last.GraphicOptions.Notation ||
      request.Language != last.Language || request.Check != last.Check) {
    FSheet.DropOutputStructure();
    FSheet.Clear();
    FSheet.SetOffset(QPoint());  // a new result opens at its top
    s.WaitingFirstRequest = false;
    s.LastRequest = request;
    CalcNewExpression();
  } else if (request.GraphicOptions.FontHeight != last.GraphicOptions.FontHeight ||
             request.GraphicOptions.MaxImageWidth != last.GraphicOptions.MaxImageWidth ||
             request.PixelRatio != last.PixelRatio) {
    FSheet.Clear();
    s.LastRequest = request;
    RerenderCalculatedExpression();
  }
  // Otherwise the shown result already answers the request.
}

void TCalcHandlerThread::CalcNewExpression() {
  TState& s = *FState;
  if (s.Running) {
    FWorker->AbortCurrent();
    if (s.Calculation) s.Calculation->CheckCancel.Cancel();
  }
  // The sheet has let go of the shown result already; the worker frees it.
  std::shared_ptr<const void> previous = std::move(s.Calculation);
  s.Calculation = std::make_shared<TCalculation>();
  s.Calculation->Request = s.LastRequest;
  s.Current = nullptr;
  s.Formulas.clear();
  StartWorker(std::move(previous));
}

void TCalcHandlerThread::RerenderCalculatedExpression() {
  TState& s = *FState;
  if (s.Running) {
    // The worker in progress is abandoned. Its engine may still be busy on that thread, so
    // it is never used again: the expression is solved afresh for the new rendering.
    FWorker->AbortCurrent();
    if (s.Calculation) s.Calculation->CheckCancel.Cancel();
    s.Calculation = nullptr;
  }
  if (!s.Calculation || !s.Calculation->Completed) {
    s.Calculation = std::make_shared<TCalculation>();
    s.Calculation->Request = s.LastRequest;
  } else {
    for (const PRendering& r : s.Calculation->Renders) {
      if (SameGraphicOptions(RenderingOptions(*r), s.LastRequest.GraphicOptions) &&
          RenderingPixelRatio(*r) == s.LastRequest.PixelRatio) {
        s.Current = r.get();
        PresentResult();
        return;
      }
    }
  }
  StartWorker();
}

void TCalcHandlerThread::StartWorker(std::shared_ptr<const void> dispose) {
  TState& s = *FState;
  const quint64 generation = ++s.Generation;
  s.Running = true;
  FHost.SetSolvingAnimation(true);
  std::shared_ptr<TCalculation> calc = s.Calculation;
  const TCalcRequest request = s.LastRequest;
  const bool fresh = !calc->Engine && !calc->CalcError;
  QPointer<TCalcHandlerThread> self(this);
  FWorker->Submit([self, calc, request, generation, fresh,
                   dispose = std::move(dispose)](TCalcWorker::TJobContext& job) mutable {
    dispose.reset();
    auto out = std::make_shared<TCalcOutcome>();
    // A solution check makes its own engines, line by line.
    if (fresh && !request.Check) {
      try {
        out->Engine =
            std::make_unique<TMathEngine>(request.Expression, nullptr, request.SolvingMode);
        out->Engine->SolvingConstants.AngleUnit = request.AngleUnit;
        out->Engine->SolvingConstants.LongDivisionKind = ldkRus;
      } catch (...) {
        out->Engine.reset();
        out->CalcError = true;
      }
    } else {
      out->CalcError = calc->CalcError;
    }
    // A re-rendering reads the kept engine: the interface thread leaves it alone meanwhile.
    TMathEngine* engine = fresh ? out->Engine.get() : calc->Engine.get();
    TTextResult* text = fresh ? nullptr : calc->Text.get();
    if (engine) job.Attach(*engine);
    try {
      if (request.Check) {
        out->Rendering = BuildCheckRendering(request, &calc->CheckCancel, request.Language);
        out->Aborted = calc->CheckCancel.Cancelled();
      } else if (fresh) {
        out->Context = std::make_unique<TOutputContext>(request.Language);
        out->Context->Notation = request.GraphicOptions.Notation;
        if (engine) {
          // All engine work happens here, off the interface thread.
          SolveForSheet(*engine);
          out->Text = std::make_unique<TTextResult>(*engine, *out->Context, true);
          text = out->Text.get();
        }
      }
      if (!request.Check) {
        out->Rendering = BuildRendering(engine, text, request.GraphicOptions, out->CalcError,
                                        request.Language, request.PixelRatio);
        out->Aborted = engine && engine->Aborted();
      }
    } catch (...) {
      out->DropEngine = true;
      out->CalcError = true;
    }
    // From here on no abort reaches the engine, which may then go.
    if (engine) job.Detach();
    if (out->DropEngine) {
      out->Text.reset();
      out->Engine.reset();
      try {
        out->Rendering = BuildRendering(nullptr, nullptr, request.GraphicOptions, true,
                                        request.Language, request.PixelRatio);
      } catch (...) {
        out->Rendering = nullptr;
      }
    }
    // The result reaches the interface thread only through this queued call; a handler that
    // is gone or has moved on ignores it. Posted to the application object: the handler
    // itself may be gone by now, and is looked at only on the interface thread.
    auto deliver = [self, calc, generation, fresh, out] {
      if (!self || self->FState->Generation != generation) return;
      if (fresh) {
        calc->Engine = std::move(out->Engine);
        calc->Context = std::move(out->Context);
        calc->Text = std::move(out->Text);
      }
      if (out->DropEngine) {
        calc->Text.reset();
        calc->Engine.reset();
      }
      calc->CalcError = out->CalcError;
      if (!out->Aborted && out->Rendering) {
        calc->Renders.push_back(std::move(out->Rendering));
        calc->Completed = true;
        self->FState->Current = calc->Renders.back().get();
      }
      self->WorkerFinished(generation);
    };
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, deliver, Qt::QueuedConnection);
  });
}

void TCalcHandlerThread::WorkerFinished(quint64 generation) {
  TState& s = *FState;
  if (generation != s.Generation) return;
  s.Running = false;
  FHost.SetSolvingAnimation(false);
  if (!s.Current) return;  // the calculation was abandoned
  PresentResult();
}

void TCalcHandlerThread::PresentResult() {
  TState& s = *FState;
  FHost.SetSolvingAnimation(false);
  const TCalculation& c = *s.Calculation;
  s.Formulas.clear();
  {
    const TFormulaImageLog log(s.Formulas);
    // The sheet's lines keep the calculation until they are painted.
    PresentRendering(FSheet, *s.Current, c.Engine.get(), c.Text.get(), c.CalcError, s.Calculation);
  }
  FHost.SheetChanged();
  emit ResultPresented();
}

// While a worker runs, its calculation belongs to it alone.
TMathEngine* TCalcHandlerThread::MathEngine() const {
  return FState->Calculation && !FState->Running ? FState->Calculation->Engine.get() : nullptr;
}
TTextResult* TCalcHandlerThread::TextResult() const {
  return FState->Calculation && !FState->Running ? FState->Calculation->Text.get() : nullptr;
}
TGraphicResult* TCalcHandlerThread::GraphicResult() const {
  return FState->Current && !FState->Running ? RenderingGraphicResult(*FState->Current) : nullptr;
}
bool TCalcHandlerThread::CalcErrorFlag() const {
  return FState->Calculation && FState->Calculation->CalcError;
}
bool TCalcHandlerThread::Busy() const { return FState->Running; }

TExprClassesArray* TCalcHandlerThread::LineFormula(const TLinePicture& picture) const {
  if (FState->Running) return nullptr;
  auto it = FState->Formulas.find(picture.Key());
  return it == FState->Formulas.end() ? nullptr : it->second;
}

}  // namespace tavrimesh
