// Whole graphic solutions of real requests typeset on the recording canvas, dumped as box
// trees part by part and compared with tests/golden_graphic/<id>.txt byte for byte.
// TAVRIMESH_UPDATE_GOLDEN=1 rewrites them; PNGs of the same requests come from
// tavrimesh-cli --png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/formula_text.h"
#include "output/graphic_result.h"
#include "output/recording_bitmap.h"

namespace tavrimesh {
namespace {

// Builds the text of one dump in out. Array prints a typeset block, while Actions and Steps walk
// the lists and call it two spaces deeper per level, so the order of calls is the order of lines
// in the golden file.
struct Dumper {
  TRecordingCanvas canvas;
  std::ostringstream out;

  // Visits the row's siblings through Next and each box's children by recursion. A face such as
  // "Courier New/20" is kept once, in the order first met, so the list is the same on every run; a
  // null row adds nothing.
  static void CollectFaces(TExprClass* row, std::vector<std::string>& faces) {
    for (TExprClass* b = row; b; b = b->Next()) {
      const std::string face = ToUtf8(b->Font().Name) + "/" + std::to_string(b->Font().Height);
      if (std::find(faces.begin(), faces.end(), face) == faces.end()) faces.push_back(face);
      b->ForEachChild([&](const char*, TExprClass* child) { CollectFaces(child, faces); });
    }
  }

  // A null array still prints its title with ": none", so a part that disappears changes the dump
  // instead of passing unnoticed.
  void Array(int indent, const std::string& title, TExprClassesArray* a) {
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    if (!a) {
      out << pad << title << ": none\n";
      return;
    }
    a->SetCanvas(&canvas);
    out << pad << title << " " << a->Width() << "x" << a->Height() << "\n";
    for (int i = 0; i < a->Count(); ++i) {
      // The face every box of the line is measured in, besides its own style.
      std::vector<std::string> faces;
      CollectFaces(a->Line(i), faces);
      out << pad << "  faces";
      for (const std::string& f : faces) out << " " << f;
      out << "\n" << DumpExpr(a->Line(i), indent + 2);
    }
    // The array belongs to the result, which outlives this canvas and is drawn again for the full
    // picture, so it must not keep a pointer to the canvas.
    a->SetCanvas(nullptr);
  }

  void Actions(int indent, const TGraphicActionsArray& list) {
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    for (int i = 0; i < list.Count(); ++i) {
      const TGraphicAction& a = list.Item(i);
      std::string order;
      // Indices are joined as stored, from zero: {0, 1} gives "0.1", although the typeset number
      // reads "1.2.".
      for (int p : a.NestingOrder) order += (order.empty() ? "" : ".") + std::to_string(p);
      // Only the presence of the link is written, as an address would differ from run to run.
      out << pad << "action " << order << (a.LinkToTextData ? " linked" : "") << "\n";
      Array(indent + 2, "line", a.ActionString.get());
      if (a.Description) Array(indent + 2, "description", a.Description.get());
      if (a.AdditionalData)
        out << pad << "  picture " << a.AdditionalData->Width() << "x" << a.AdditionalData->Height()
            << "\n";
      if (a.NestedActions) Actions(indent + 2, *a.NestedActions);
    }
  }

  void Steps(int indent, const TGraphicStepsArray& list) {
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    for (int i = 0; i < list.Count(); ++i) {
      const TGraphicStep& s = list.Item(i);
      out << pad << "step " << i + 1 << (s.LinkToTextData ? " linked" : "") << "\n";
      Array(indent + 2, "line", s.StepString.get());
      Actions(indent + 2, *s.ComposingActions);
    }
  }
};

// The id names the golden file, so it must be unique: two cases sharing one would overwrite each
// other in an update run.
struct GoldenCase {
  const char* id;
  const char* expression;
  TSolvingMode mode;
};

const GoldenCase kCases[] = {
    {"numbers", "2+3*4-5/2", smDefault},
    {"mixed_numbers", "2 1//3+1//6", smDefault},
    {"complex_fraction", "(1+1//2)/(2-1//3)", smDefault},
    {"roots", "2root16+3root27", smDefault},
    {"squared_sine", "(sin(30))^2", smDefault},
    {"polynomial_division", "(x^2-1)/(x-1)", smDefault},
    {"quadratic_equation", "x^2-5x+6=0", smDefault},
    {"long_division_in_columns", "156/12", smInColumns},
    {"multiplication_in_columns", "123*45", smInColumns},
    {"common_fractions", "1//3+0.25", smInCommonFractions},
    {"brute_solution", "2root2*3+1", smDefault},
    {"division_by_zero", "5/0", smDefault},
    {"input_error", "(2+3", smDefault},
};

// Every part in the calculation worker's order, the text twin linked as the worker links it.
std::string DumpSolution(const GoldenCase& c) {
  TMathEngine engine(FromUtf8(c.expression), nullptr, c.mode);
  // Set before any part is requested, so the column layouts do not rest on the engine's default.
  engine.SolvingConstants.LongDivisionKind = ldkRus;
  TRecordingBitmapFactory bitmaps;
  TGraphicResult gr(engine, ellRU, bitmaps);
  TTextResult text(engine, gr, false);
  gr.LinkToTextData = &text;
  Dumper d;
  d.out << c.expression << "\n";
  d.Array(0, "expression", gr.Expression());
  // The full set of parts is dumped only without an error. An error ordered before
  // meNotAllowedChar adds just the answer, and later ones leave the expression alone, so this
  // relies on the order of the enumerators.
  if (engine.Error() == meNoError) {
    d.Array(0, "answer", gr.Answer());
    // A null solution leaves no line at all, unlike a null array.
    if (auto* s = gr.SolutionByActions()) {
      d.Array(0, "by actions", s->Header.get());
      d.Actions(2, *s->Actions);
    }
    if (auto* s = gr.SolutionBySteps()) {
      d.Array(0, "by steps", s->Header.get());
      d.Steps(2, *s->Steps);
    }
    d.Array(0, "brute answer", gr.BruteAnswer());
    if (auto* s = gr.BruteSolutionByActions()) {
      d.Array(0, "brute by actions", s->Header.get());
      d.Actions(2, *s->Actions);
    }
    if (auto* s = gr.BruteSolutionBySteps()) {
      d.Array(0, "brute by steps", s->Header.get());
      d.Steps(2, *s->Steps);
    }
    if (engine.IsEquation) {
      if (auto* s = gr.EquationSolution()) {
        d.Array(0, "equation header", s->Header.get());
        d.Array(0, "equation solution", s->Solution.get());
      }
    }
    d.Array(0, "brute header", gr.BruteSolutionHeader());
  } else if (engine.Error() < meNotAllowedChar) {
    d.Array(0, "answer", gr.Answer());
  }
  // Starts at 0x0 and grows as the parts are drawn; its final size also records the spacing
  // between them, which the box trees do not show.
  TRecordingBitmap picture(0, 0);
  EXPECT_TRUE(gr.DrawFullSolutionOnBitmap(picture));
  d.out << "full picture " << picture.Width() << "x" << picture.Height() << "\n";
  return d.out.str();
}

TEST(GraphicGolden, WholeSolutionsMatchTheirDumps) {
  // Any value turns updating on, even "0" or an empty one, since only the variable's presence is
  // tested.
  const bool update = std::getenv("TAVRIMESH_UPDATE_GOLDEN") != nullptr;
  for (const GoldenCase& c : kCases) {
    SCOPED_TRACE(c.expression);
    const std::string dump = DumpSolution(c);
    const auto path = std::filesystem::path(__FILE__).parent_path() / "golden_graphic" /
                      (std::string(c.id) + ".txt");
    if (update) {
      std::filesystem::create_directories(path.parent_path());
      // The temporary stream is flushed and closed at the end of this statement; binary mode keeps
      // line ends untranslated for the byte comparison.
      std::ofstream(path, std::ios::binary) << dump;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    // Stops the whole test at the first missing file, whereas a mismatch below lets the remaining
    // cases run.
    ASSERT_TRUE(in) << "missing " << path << " (run with TAVRIMESH_UPDATE_GOLDEN=1)";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), dump) << "golden file " << path;
  }
}

}  // namespace
}  // namespace tavrimesh
