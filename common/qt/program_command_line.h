// The command line of a program with a window, with the conventions the other programs
// share: -h/--help and --version print and end with 0, "--opt=value" works as "--opt value",
// and an unknown option or argument is a message on standard error and exit status 2.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavrimesh {

class TProgramCommandLine {
 public:
  // `exitStatuses` ends the help text under "Exit status:", one "  N  meaning" line each.
  TProgramCommandLine(QString program, QString description, QString exitStatuses);

  // Add the program's options here before reading.
  QCommandLineParser& Parser() { return FParser; }

  // Before the application object exists, so that --help, --version and bad usage need no
  // display; the toolkit's own options ("-platform NAME") are passed over. Returns the exit
  // status when the program ends here.
  std::optional<int> AnswerEarly(int argc, char** argv);

  // The arguments the application object left; returns the exit status when the program
  // ends here (help, version, bad usage).
  std::optional<int> Read(const QStringList& arguments);

  QString HelpText() const;

 private:
  std::optional<int> Answer();
  QString FProgram;
  QString FExitStatuses;
  QCommandLineParser FParser;
  QCommandLineOption FHelp;
  QCommandLineOption FVersion;
};

}  // namespace tavrimesh
