#include "cli/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tavrimesh::cli {

std::string UsageText() {
  return "usage: tavrimesh-cli [options] EXPRESSION\n"
         "  --mode default|fractions|columns   solving mode (default: default)\n"
         "  --angle degree|radian|grad         angle unit (default: degree)\n"
         "  --lang ru|en                       language of the texts (default: ru)\n"
         "  --json                             print one JSON object instead of the text solution\n"
         "  --check                            check a solution: lines separated by \";\" or line ends\n"
         "  --png FILE                         also draw the graphic solution into FILE\n"
         "  --timeout SECONDS                  abort the calculation after this long (default 10)\n"
         "  --                                 ends the options (for an expression that begins with \"-\")\n"
         "Exit status: 0 a result was printed, 2 bad usage, 3 time-out.\n";
}

namespace {

bool AllSpace(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

}  // namespace

TCliParse ParseArguments(int argc, char** argv) {
  TCliParse r;
  bool haveExpression = false;
  bool optionsEnded = false;
  auto value = [&](int& i, std::string_view name) -> const char* {
    if (i + 1 >= argc) {
      r.error = std::string(name) + " needs a value";
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc && r.error.empty(); ++i) {
    std::string_view a = argv[i];
    if (!optionsEnded && a.size() > 1 && a[0] == '-' && a[1] == '-') {
      if (a == "--") {
        optionsEnded = true;
      } else if (a == "--help") {
        r.help = true;
      } else if (a == "--json") {
        r.options.json = true;
      } else if (a == "--check") {
        r.options.check = true;
      } else if (a == "--mode") {
        const char* v = value(i, a);
        if (!v) break;
        std::string_view m = v;
        if (m == "default") r.options.mode = smDefault;
        else if (m == "fractions") r.options.mode = smInCommonFractions;
        else if (m == "columns") r.options.mode = smInColumns;
        else r.error = "unknown mode: " + std::string(m);
      } else if (a == "--angle") {
        const char* v = value(i, a);
        if (!v) break;
        std::string_view m = v;
        if (m == "degree") r.options.angle = degree;
        else if (m == "radian") r.options.angle = radian;
        else if (m == "grad") r.options.angle = grad;
        else r.error = "unknown angle unit: " + std::string(m);
      } else if (a == "--lang") {
        const char* v = value(i, a);
        if (!v) break;
        std::string_view m = v;
        if (m == "ru") r.options.lang = ellRU;
        else if (m == "en") r.options.lang = ellEN;
        else r.error = "unknown language: " + std::string(m);
      } else if (a == "--png") {
        const char* v = value(i, a);
        if (!v) break;
        r.options.pngFile = v;
        if (r.options.pngFile.empty()) r.error = "--png needs a file name";
      } else if (a == "--timeout") {
        const char* v = value(i, a);
        if (!v) break;
        std::string_view m = v;
        double t = 0;
        auto [p, ec] = std::from_chars(m.data(), m.data() + m.size(), t);
        if (ec != std::errc() || p != m.data() + m.size() || !(t > 0) || !std::isfinite(t))
          r.error = "--timeout needs a positive number of seconds";
        else
          r.options.timeoutSeconds = t;
      } else {
        r.error = "unknown option: " + std::string(a);
      }
    } else if (!haveExpression) {
      r.options.expression = std::string(a);
      haveExpression = true;
    } else {
      r.error = "only one EXPRESSION may be given";
    }
  }
  if (r.error.empty() && !r.help && (!haveExpression || AllSpace(r.options.expression)))
    r.error = "EXPRESSION is missing or empty";
  return r;
}

}  // namespace tavrimesh::cli
