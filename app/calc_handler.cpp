#include "app/calc_handler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <map>
#include <thread>
#include <vector>

#include "engine/math_engine.h"
#include "engine/solution_check.h"
#include "output/output_context.h"
#include "output/text_result.h"
#include "sheet/calc_render.h"
#include "sheet/paper_sheet.h"
#include "sheet/sheet_parts.h"

namespace tavrimesh {

// One calculated expression with every rendering made for it. A worker that is abandoned
// keeps its calculation alive through its own reference, so nothing it still uses is freed.
struct TCalculation {
  TCalcRequest Request;
  std::unique_ptr<TMathEngine> Engine;
  std::unique_ptr<TOutputContext> Context;
  std::unique_ptr<TTextResult> Text;
  std::vector<PRendering> Renders;
  bool CalcError = false;
  bool Completed = false;    // the worker finished without being aborted
  TCheckCancel CheckCancel;  // stops a solution check as Abort stops an engine
  void Abort() {
    CheckCancel.Cancel();
    if (Engine) Engine->Abort();
  }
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

TCalcHandlerThread::TCalcHandlerThread(TPaperSheet& sheet, TCalcHandlerHost& host, QObject* parent)
    : QObject(parent), FState(std::make_shared<TState>()), FSheet(sheet), FHost(host) {}

TCalcHandlerThread::~TCalcHandlerThread() {
  // Abandon a running worker: it owns its calculation and finds no handler to report to.
  if (FState->Running && FState->Calculation) FState->Calculation->Abort();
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
  if (s.Running && s.Calculation) s.Calculation->Abort();
  s.Calculation = std::make_shared<TCalculation>();
  s.Calculation->Request = s.LastRequest;
  s.Current = nullptr;
  StartWorker();
}

void TCalcHandlerThread::RerenderCalculatedExpression() {
  TState& s = *FState;
  if (s.Running) {
    // The worker in progress is abandoned. Its engine may still be busy on that thread, so
    // it is never used again: the expression is solved afresh for the new rendering.
    if (s.Calculation) s.Calculation->Abort();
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

void TCalcHandlerThread::StartWorker() {
  TState& s = *FState;
  const quint64 generation = ++s.Generation;
  s.Running = true;
  FHost.SetSolvingAnimation(true);
  std::shared_ptr<TCalculation> calc = s.Calculation;
  const TCalcRequest request = s.LastRequest;
  const bool fresh = !calc->Engine && !calc->CalcError;
  if (fresh && !request.Check) {
    // Built here so that a new request can abort it at once.
    try {
      calc->Engine =
          std::make_unique<TMathEngine>(request.Expression, nullptr, request.SolvingMode);
      calc->Engine->SolvingConstants.AngleUnit = request.AngleUnit;
      calc->Engine->SolvingConstants.LongDivisionKind = ldkRus;
    } catch (...) {
      calc->Engine.reset();
      calc->CalcError = true;
    }
  }
  QPointer<TCalcHandlerThread> self(this);
  std::thread([self, calc, request, generation, fresh] {
    PRendering rendering;
    bool aborted = false;
    try {
      if (request.Check) {
        rendering = BuildCheckRendering(request, &calc->CheckCancel, request.Language);
        aborted = calc->CheckCancel.Cancelled();
      } else if (fresh) {
        calc->Context = std::make_unique<TOutputContext>(request.Language);
        calc->Context->Notation = request.GraphicOptions.Notation;
        if (calc->Engine) {
          // All engine work happens here, off the interface thread.
          SolveForSheet(*calc->Engine);
          calc->Text = std::make_unique<TTextResult>(*calc->Engine, *calc->Context, true);
        }
      }
      if (!request.Check)
        rendering = BuildRendering(calc->Engine.get(), calc->Text.get(), request.GraphicOptions,
                                   calc->CalcError, request.Language, request.PixelRatio);
    } catch (...) {
      calc->Engine.reset();
      calc->Text.reset();
      calc->CalcError = true;
      rendering = BuildRendering(nullptr, nullptr, request.GraphicOptions, true, request.Language,
                                 request.PixelRatio);
    }
    aborted = aborted || (calc->Engine && calc->Engine->Aborted());
    // Hand the result to the interface thread; a handler that is gone or has moved on
    // ignores it.
    auto deliver = [self, calc, generation, aborted,
                    r = std::make_shared<PRendering>(std::move(rendering))] {
      if (!self) return;
      if (self->FState->Generation != generation) return;
      if (!aborted) {
        calc->Renders.push_back(std::move(*r));
        calc->Completed = true;
        self->FState->Current = calc->Renders.back().get();
      }
      self->WorkerFinished(generation);
    };
    // Posted to the application object: the handler itself may be gone by now, and is
    // looked at only on the interface thread.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, deliver, Qt::QueuedConnection);
  }).detach();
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
    PresentRendering(FSheet, *s.Current, c.Engine.get(), c.Text.get(), c.CalcError);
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

TExprClassesArray* TCalcHandlerThread::LineFormula(const QImage& picture) const {
  if (FState->Running) return nullptr;
  auto it = FState->Formulas.find(picture.cacheKey());
  return it == FState->Formulas.end() ? nullptr : it->second;
}

}  // namespace tavrimesh
