/*
 * Answers help, version and bad usage for a program with a window, on top of QCommandLineParser.
 * AnswerEarly filters the toolkit's options out of the raw arguments and hands the rest to Read,
 * which parses, reports errors and then asks Answer about help and version. An empty result means
 * the program goes on; a number is its exit status. The same parser serves both calls, so the
 * program's options must be added before the first one.
 */
#include "common/qt/program_command_line.h"

#include <cstdio>

#include "tavrimesh_version.h"

namespace tavrimesh {

TProgramCommandLine::TProgramCommandLine(QString program, QString description, QString exitStatuses)
    : FProgram(std::move(program)),
      FExitStatuses(std::move(exitStatuses)),
      FHelp({QStringLiteral("h"), QStringLiteral("help")},
            QStringLiteral("Print this help and exit.")),
      FVersion(QStringLiteral("version"), QStringLiteral("Print the version and exit.")) {
  FParser.setApplicationDescription(description);
  FParser.addOption(FHelp);
  FParser.addOption(FVersion);
}

QString TProgramCommandLine::HelpText() const {
  QString text = FParser.helpText();
  // Without an application object the parser cannot know the program's name.
  text.replace(QStringLiteral("<executable_name>"), FProgram);
  if (!FExitStatuses.isEmpty()) text += QStringLiteral("\nExit status:\n") + FExitStatuses;
  return text;
}

std::optional<int> TProgramCommandLine::Answer() {
  if (FParser.isSet(FHelp)) {
    std::fputs(HelpText().toLocal8Bit().constData(), stdout);
    return 0;
  }
  if (FParser.isSet(FVersion)) {
    std::printf("%s %s\n", FProgram.toLocal8Bit().constData(), TAVRIMESH_VERSION);
    return 0;
  }
  return std::nullopt;
}

namespace {

// The toolkit's own options, which the application object takes out of the arguments.
bool ToolkitOption(const QString& argument, bool& takesValue) {
  // These names consume the following argument too. A program option with the same name would be
  // skipped by AnswerEarly along with its value.
  static const QStringList withValue = {"platform",
                                        "platformpluginpath",
                                        "platformtheme",
                                        "plugin",
                                        "qwindowgeometry",
                                        "qwindowicon",
                                        "qwindowtitle",
                                        "session",
                                        "display",
                                        "geometry",
                                        "style",
                                        "stylesheet",
                                        "name",
                                        "title",
                                        "visual",
                                        "ncols",
                                        "cmap"};
  static const QStringList plain = {"reverse", "widgetcount", "nograb",
                                    "dograb",  "sync",        "testability"};
  if (!argument.startsWith('-')) return false;
  // One or two dashes are equal here: "-style" and "--style" both give "style".
  QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
  if (name.startsWith(QStringLiteral("qmljsdebugger="))) {
    takesValue = false;
    return true;
  }
  if (withValue.contains(name)) {
    takesValue = true;
    return true;
  }
  takesValue = false;
  return plain.contains(name);
}

}  // namespace

// Turns "prog -platform offscreen --help" into "prog --help" before parsing. Index 0 is kept
// because the parser takes the first entry as the program's name.
std::optional<int> TProgramCommandLine::AnswerEarly(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    bool takesValue = false;
    if (i > 0 && ToolkitOption(a, takesValue)) {
      if (takesValue) ++i;
      continue;
    }
    // From "--" on, the arguments are copied unfiltered, so a later "-style" counts as an argument
    // and not as a toolkit option.
    if (a == QStringLiteral("--")) {
      for (; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
      break;
    }
    arguments << a;
  }
  // Bad usage is answered here too, before a display is needed.
  if (auto status = Read(arguments)) return status;
  return std::nullopt;
}

// Errors come before Answer, so "--help --bogus" prints the error and gives 2, not the help text.
// It uses parse rather than process, because process needs an application object and exits by
// itself.
std::optional<int> TProgramCommandLine::Read(const QStringList& arguments) {
  QString error;
  if (!FParser.parse(arguments)) {
    error = FParser.errorText();
  } else if (!FParser.positionalArguments().isEmpty()) {
    error = QStringLiteral("unexpected argument: ") + FParser.positionalArguments().constFirst();
  }
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n",
                 FProgram.toLocal8Bit().constData(), error.toLocal8Bit().constData(),
                 FProgram.toLocal8Bit().constData());
    return 2;
  }
  return Answer();
}

}  // namespace tavrimesh
