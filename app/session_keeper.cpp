/*
 * Gathers the expressions sent for solving into a list of session examples, and solves such a list
 * into one document. The expand state lives in the sheet while an example is shown, so it is
 * copied out when the next request arrives or when the list is asked for. Solving keeps no state
 * between calls and takes the examples one after another.
 */
#include "app/session_keeper.h"

#include <chrono>
#include <future>

#include "engine/math_engine.h"
#include "sheet/paper_sheet.h"
#include "sheet/sheet_document.h"

namespace tavrimesh {

void TSessionKeeper::RequestSubmitted(const TCalcRequest& request, const TPaperSheet& sheet) {
  if (Suspended || request.Expression.empty()) return;
  const QString input = QString::fromStdU16String(request.Expression);
  if (!FExamples.empty()) {
    TSessionExample& last = FExamples.back();
    // Compared with the last example alone, so solving A, B and A again gives three examples.
    if (last.Input == input && last.Mode == request.SolvingMode && last.Angle == request.AngleUnit)
      return;
    if (sheet.Item().Count() > 0) last.Expand = EncodeExpandState(sheet.Item());
  }
  FExamples.push_back({input, request.SolvingMode, request.AngleUnit, {}});
}

std::vector<TSessionExample> TSessionKeeper::Examples(const TPaperSheet& sheet) const {
  std::vector<TSessionExample> examples = FExamples;
  // An empty sheet has no state to offer, and the stored one is kept.
  if (!examples.empty() && sheet.Item().Count() > 0)
    examples.back().Expand = EncodeExpandState(sheet.Item());
  return examples;
}

std::unique_ptr<TSheetDocument> SolveSessionSheet(const std::vector<TSessionExample>& examples,
                                                  double secondsEach,
                                                  TEngineLocalizationLanguage language,
                                                  TNotation notation) {
  auto document = std::make_unique<TSheetDocument>();
  for (const TSessionExample& e : examples) {
    std::unique_ptr<TMathEngine> engine;
    bool failed = false;
    try {
      engine = std::make_unique<TMathEngine>(e.Input.toStdU16String(), nullptr, e.Mode);
      engine->SolvingConstants.AngleUnit = e.Angle;
      engine->SolvingConstants.LongDivisionKind = ldkRus;
      TMathEngine* solving = engine.get();
      auto solved = std::async(std::launch::async, [solving] { SolveForSheet(*solving); });
      if (solved.wait_for(std::chrono::duration<double>(secondsEach)) !=
          std::future_status::ready) {
        engine->Abort();
        failed = true;
      }
      // After Abort this still waits for the task to end, so the engine is not destroyed while the
      // other thread uses it.
      solved.get();  // rethrows what the calculation raised
    } catch (...) {
      failed = true;
    }
    // An empty Expand decodes to null, so no saved state is passed on.
    const std::unique_ptr<TOutputStructure> expand = DecodeExpandState(e.Expand);
    document->AddExample(failed ? nullptr : engine.get(), failed, language, expand.get(), notation);
  }
  return document;
}

}  // namespace tavrimesh
