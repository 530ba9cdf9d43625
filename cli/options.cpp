/*
 * Turns the command line into a TCliParse and supplies the help and version texts. One table
 * drives both: each row pairs an option's name and help text with a function that checks the value
 * and stores it, so parsing and help cannot list different options. A row function returns an
 * empty string on success or the message that ends up in TCliParse::error. Rules that involve
 * several options are checked after the whole line has been read, because a single row cannot know
 * what follows it.
 */
#include "cli/options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tavrimesh_version.h"

namespace tavrimesh::cli {

namespace {

using TRow = TOption<TCliParse>;

// The array size includes the closing "--" row and has to grow with every new row. That row must
// stay last, because CliOptionTable cuts off the final element, whatever it is.
const std::array<TRow, 15> kOptions{{
    {"mode", 0, "default|fractions|columns", "solving mode (default: default)",
     [](TCliParse& p, std::string_view v) -> std::string {
       // Values are matched exactly, with no abbreviations or other letter case; an unknown one
       // leaves the earlier setting in place.
       if (v == "default")
         p.options.mode = smDefault;
       else if (v == "fractions")
         p.options.mode = smInCommonFractions;
       else if (v == "columns")
         p.options.mode = smInColumns;
       else
         return "unknown mode: " + std::string(v);
       return {};
     }},
    {"angle", 0, "degree|radian|grad", "angle unit (default: degree)",
     [](TCliParse& p, std::string_view v) -> std::string {
       if (v == "degree")
         p.options.angle = degree;
       else if (v == "radian")
         p.options.angle = radian;
       else if (v == "grad")
         p.options.angle = grad;
       else
         return "unknown angle unit: " + std::string(v);
       return {};
     }},
    {"lang", 0, "ru|en", "language of the texts (default: from the locale, ru or en)",
     [](TCliParse& p, std::string_view v) -> std::string {
       if (v == "ru")
         p.options.lang = ellRU;
       else if (v == "en")
         p.options.lang = ellEN;
       else
         return "unknown language: " + std::string(v);
       return {};
     }},
    {"json", 0, "", "print JSON instead of the text solution (one line per expression)",
     [](TCliParse& p, std::string_view) -> std::string {
       p.options.json = true;
       return {};
     }},
    {"check", 0, "",
     "check a solution: lines separated by \";\" or line ends (from standard input without "
     "EXPRESSION)",
     [](TCliParse& p, std::string_view) -> std::string {
       p.options.check = true;
       return {};
     }},
    {"notation", 0, "plain|school",
     "formulas as the engine writes them, or with the language's school signs (0,5 and 2·3) "
     "(default: plain)",
     [](TCliParse& p, std::string_view v) -> std::string {
       if (v == "plain")
         p.options.notation = TNotation::Plain;
       else if (v == "school")
         p.options.notation = TNotation::School;
       else
         return "unknown notation: " + std::string(v);
       return {};
     }},
    {"png", 0, "FILE", "also draw the graphic solution into FILE",
     [](TCliParse& p, std::string_view v) -> std::string {
       // An empty name has to be refused here, since an empty pngFile elsewhere means that no
       // picture was asked for.
       if (v.empty()) return "--png needs a file name";
       p.options.pngFile = std::string(v);
       return {};
     }},
    {"pdf", 0, "FILE", "also write the exercise-book sheet into FILE as PDF",
     [](TCliParse& p, std::string_view v) -> std::string {
       if (v.empty()) return "--pdf needs a file name";
       p.options.pdfFile = std::string(v);
       return {};
     }},
    {"pdf-pages", 0, "1|2", "notebook pages on one A4 page of the PDF (default 1)",
     [](TCliParse& p, std::string_view v) -> std::string {
       if (v != "1" && v != "2") return "--pdf-pages needs 1 or 2";
       // Turning the character into a number this way holds only because the test above lets
       // through a single digit: "2" gives 2.
       p.options.pdfPagesPerSheet = v[0] - '0';
       return {};
     }},
    {"latex", 0, "", "print the solution as LaTeX, one line per sheet line",
     [](TCliParse& p, std::string_view) -> std::string {
       p.options.latex = true;
       return {};
     }},
    {"mathml", 0, "", "print the solution as MathML, one line per sheet line",
     [](TCliParse& p, std::string_view) -> std::string {
       p.options.mathml = true;
       return {};
     }},
    {"timeout", 0, "SECONDS", "abort a calculation after this long (default 10)",
     [](TCliParse& p, std::string_view v) -> std::string {
       double t = 0;
       auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), t);
       // The whole value must be used up, so "5s" fails although 5 was read. Writing !(t > 0)
       // instead of t <= 0 also rejects NaN, and isfinite rejects "inf", which from_chars accepts.
       if (ec != std::errc() || end != v.data() + v.size() || !(t > 0) || !std::isfinite(t))
         return "--timeout needs a positive number of seconds";
       p.options.timeoutSeconds = t;
       return {};
     }},
    {"help", 'h', "", "print this help and exit",
     [](TCliParse& p, std::string_view) -> std::string {
       p.help = true;
       return {};
     }},
    {"version", 0, "", "print the version and exit",
     [](TCliParse& p, std::string_view) -> std::string {
       p.version = true;
       return {};
     }},
    // Listed for the help text; the table reader ends the options at "--" itself.
    {"", 0, "", "ends the options (for an expression that begins with \"-\")", nullptr},
}};

// True for an empty string as well, so one call covers both a missing text and a blank one.
bool AllSpace(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

}  // namespace

// The span points into the static array, so it stays valid after the call. The dropped row has a
// null function, which the reader must not get to call.
std::span<const TOption<TCliParse>> CliOptionTable() {
  // The "--" row is help text only.
  return std::span<const TRow>(kOptions).first(kOptions.size() - 1);
}

TEngineLocalizationLanguage LanguageFromLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    // The first variable that is set and not empty decides alone: LC_ALL=C with LANG=ru_RU.UTF-8
    // gives English. The substr is fine for one-letter values such as "C", because it stops at the
    // end of the text.
    if (v && *v) return std::string_view(v).substr(0, 2) == "ru" ? ellRU : ellEN;
  }
  return ellEN;
}

// Passes the full array to the help printer, unlike the parser, so that the "--" row is shown.
std::string UsageText() {
  return "Usage: tavrimesh-cli [options] EXPRESSION\n"
         "  or:  tavrimesh-cli [options] [-] < FILE\n"
         "Solves an expression or an equation and prints the worked solution.\n"
         "Without EXPRESSION (on a pipe), or with \"-\", the expressions are read from\n"
         "standard input, one per line, and each gets one line of output: the expression,\n"
         "a tab and the answer, or with --json one JSON object (JSON Lines). Blank lines\n"
         "are skipped.\n"
         "\n"
         "Options:\n" +
         OptionTableHelp(std::span<const TRow>(kOptions)) +
         "\n"
         "Exit status:\n"
         "  0  every result was printed (engine errors are results)\n"
         "  1  the --png or --pdf picture could not be written\n"
         "  2  bad usage\n"
         "  3  a calculation timed out\n";
}

// The pieces are joined at compile time, so TAVRIMESH_VERSION must be a string literal.
std::string VersionText() { return "tavrimesh-cli " TAVRIMESH_VERSION "\n"; }

TCliParse ParseArguments(int argc, char** argv, bool stdinIsTerminal) {
  TCliParse r;
  // Set before the options are read, so that --lang can override the locale.
  r.options.lang = LanguageFromLocale();
  bool haveExpression = false;
  bool fromStdin = false;
  // Skips the program name, but with argc 0 the range is simply empty instead of starting past its
  // end.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The lambda receives the arguments that are not options. It accepts one in total, so "-" and an
  // expression exclude each other in either order.
  r.error = ParseOptionTable(CliOptionTable(), args, r, [&](std::string_view a) -> std::string {
    if (haveExpression || fromStdin) return "only one EXPRESSION may be given";
    if (a == "-")
      fromStdin = true;
    else
      r.options.expression = std::string(a);
    haveExpression = !fromStdin;
    return {};
  });
  // Leaves before the checks below, so --help and --version work without an expression and next to
  // options that would otherwise clash.
  if (!r.error.empty() || r.help || r.version) return r;
  // The flags add up as 0 or 1, so --json with --latex gives 2 and is refused, while none or one
  // passes.
  if (r.options.latex + r.options.mathml + r.options.json > 1) {
    r.error = "choose one of --json, --latex and --mathml";
    return r;
  }
  if (r.options.check && (!r.options.pngFile.empty() || !r.options.pdfFile.empty())) {
    r.error = "--png cannot be used with --check";
    return r;
  }
  if (r.options.check && (r.options.latex || r.options.mathml)) {
    r.error = "--latex and --mathml cannot be used with --check";
    return r;
  }
  // An explicit "-" reads standard input even from a terminal; without it, a terminal falls
  // through to the missing-expression error, so the program does not sit waiting for typed input.
  if (!haveExpression && (fromStdin || !stdinIsTerminal)) {
    // Together with --check this flag only says where the text comes from: main then reads the
    // whole input as one solution, not as separate expressions.
    r.options.batch = true;
    // Only --png is refused here; --pdf can put every expression of the input on one sheet.
    if (!r.options.pngFile.empty()) r.error = "--png draws one EXPRESSION given as an argument";
  } else if (!haveExpression || AllSpace(r.options.expression)) {
    r.error = "EXPRESSION is missing or empty";
  }
  return r;
}

}  // namespace tavrimesh::cli
