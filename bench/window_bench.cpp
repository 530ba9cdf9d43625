// The window, per school problem: from the Enter key in the input box to the sheet painted
// with the result, on the offscreen platform, with the real calculation handler. The window
// runs on a temporary account: no settings, history or network of the user are touched.
// `--pixel_ratio=2` measures a screen of two device pixels per pixel (the rows are then named
// "window2x/..."); the default is one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/tests/main_form_fixture.h"
#include "app/window/main_form.h"
#include "bench/problems.h"
#include "output/qt/qt_canvas.h"

namespace tavrimesh::bench {
namespace {

using TClock = std::chrono::steady_clock;

struct TTimes {
  double PresentedUs;  // Enter to the result laid out on the sheet
  double DrawnUs;      // Enter to the sheet panel painted
};

class TWindow {
 public:
  TWindow() {
    Form = std::make_unique<TTavrimeshMainForm>(
        [this](TPaperSheet& sheet, TCalcHandlerHost& host) {
          auto performer = MakeCalcHandler(sheet, host);
          Handler = performer->Handler();
          return performer;
        },
        Account.Options());
    // The update check finds no service; whatever it says must not open a modal box.
    Form->ShowMessage = [](const QString&) {};
    Form->show();
    Form->activateWindow();
    // Key clicks go to the input edit itself, so a window that never becomes active is
    // still measured.
    if (!QTest::qWaitForWindowActive(Form.get())) qWarning("the window did not become active");
    Form->InputEdit()->setFocus();
  }

  double PixelRatio() const { return Form->SolutionScrollBox()->devicePixelRatioF(); }

  // Types `text`, presses Enter and waits for the result; nothing when none came in time.
  std::optional<TTimes> Enter(const QString& text) {
    QLineEdit* edit = Form->InputEdit();
    edit->setText(text);
    QEventLoop loop;
    bool presented = false;
    const auto connection =
        QObject::connect(Handler, &TCalcHandlerThread::ResultPresented, &loop, [&] {
          presented = true;
          loop.quit();
        });
    QTimer::singleShot(std::chrono::seconds(10), &loop, &QEventLoop::quit);
    const auto t0 = TClock::now();
    QTest::keyClick(edit, Qt::Key_Return);
    if (!presented) loop.exec();
    const auto t1 = TClock::now();
    QObject::disconnect(connection);
    if (!presented) return std::nullopt;
    Form->SolutionScrollBox()->Panel().repaint();
    const auto t2 = TClock::now();
    using us = std::chrono::duration<double, std::micro>;
    return TTimes{us(t1 - t0).count(), us(t2 - t0).count()};
  }

 private:
  test::TTempAccount Account;
  const TCalcHandlerThread* Handler = nullptr;
  std::unique_ptr<TTavrimeshMainForm> Form;
};

// The handler ignores a request equal to the last one, so a short unrelated expression,
// not timed, goes before every measured one.
void FromEnterToSheet(benchmark::State& state, TWindow* window, QString text) {
  const QString other =
      text == QStringLiteral("1+1") ? QStringLiteral("2+2") : QStringLiteral("1+1");
  double paintUs = 0;
  for (auto _ : state) {
    const auto before = window->Enter(other);
    const auto times = before ? window->Enter(text) : std::nullopt;
    if (!times) {
      state.SkipWithError("no result within 10 s");
      break;
    }
    state.SetIterationTime(times->DrawnUs / 1e6);
    paintUs += times->DrawnUs - times->PresentedUs;
  }
  state.counters["paint_us"] = benchmark::Counter(paintUs, benchmark::Counter::kAvgIterations);
}

}  // namespace
}  // namespace tavrimesh::bench

int main(int argc, char** argv) {
  // Our own option, taken out before the benchmark library reads the rest.
  std::string ratio = "1";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--pixel_ratio="))
      ratio = std::string(arg.substr(arg.find('=') + 1));
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen screen then reports that many device pixels per pixel.
  if (ratio != "1") qputenv("QT_SCALE_FACTOR", ratio.c_str());
  // Nothing here reaches the account's own settings or history.
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
  QApplication app(argc, argv);
  tavrimesh::RegisterBundledFonts();
  using namespace tavrimesh::bench;
  TWindow window;
  const double actual = window.PixelRatio();
  benchmark::AddCustomContext("pixel_ratio", std::to_string(actual));
  const std::string prefix = actual == 1 ? "window/" : "window" + ratio + "x/";
  // The first results after the start also open the faces and fill Qt's caches; one pass
  // that is not timed, so that the rows measure a window already in use.
  for (const TProblem& p : Problems()) {
    window.Enter(QStringLiteral("1+1"));
    window.Enter(QString::fromStdString(p.text));
  }
  for (const TProblem& p : Problems())
    benchmark::RegisterBenchmark((prefix + p.kind + "/" + p.text).c_str(), FromEnterToSheet,
                                 &window, QString::fromStdString(p.text))
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  // The scaling series too: from Enter to the sheet grows with the solution.
  for (const TSeries& s : AllSeries())
    for (int n : s.sizes)
      benchmark::RegisterBenchmark((prefix + "series/" + s.name + "/" + std::to_string(n)).c_str(),
                                   FromEnterToSheet, &window, QString::fromStdString(s.make(n)))
          ->UseManualTime()
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
