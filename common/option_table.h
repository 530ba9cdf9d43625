// Command-line options read from a table, with the conventions every program here shares:
// "--name value" and "--name=value" are the same, "-h" is "--help", "--" ends the options,
// and an option the table does not know is an error (the programs exit with status 2).
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrimesh {

// One option of a program. Target is what the program fills in; Apply returns what is wrong
// with the value, or "" when it was taken.
template <class Target>
struct TOption {
  std::string_view Name;       // the long name without "--"
  char Short = 0;              // a one-letter "-x" form, or 0
  std::string_view ValueName;  // empty: a switch without a value
  std::string_view Help;
  std::string (*Apply)(Target& target, std::string_view value) = nullptr;
};

// Reads `args` (without the program name). Arguments that are not options go to
// `positional` one by one, which returns an error or "". A lone "-" is positional, and so is
// any other argument with a single dash that is no short option of the table (a negative
// number, "-5+3"). Returns the first error, or "".
template <class Target, class Positional>
std::string ParseOptionTable(std::span<const TOption<Target>> table,
                             const std::vector<std::string>& args, Target& target,
                             Positional&& positional) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    const TOption<Target>* option = nullptr;
    std::string_view value;
    bool inlineValue = false;
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && a.size() > 2 && a.substr(0, 2) == "--") {
      std::string_view name = a.substr(2);
      if (const auto eq = name.find('='); eq != std::string_view::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
        inlineValue = true;
      }
      const auto it = std::find_if(table.begin(), table.end(),
                                   [&](const TOption<Target>& o) { return o.Name == name; });
      if (it == table.end()) return "unknown option: --" + std::string(name);
      option = &*it;
    } else if (!optionsEnded && a.size() == 2 && a[0] == '-') {
      const auto it = std::find_if(table.begin(), table.end(),
                                   [&](const TOption<Target>& o) { return o.Short == a[1]; });
      if (it != table.end()) option = &*it;
    }
    if (!option) {
      std::string error = positional(a);
      if (!error.empty()) return error;
      continue;
    }
    const std::string shown = "--" + std::string(option->Name);
    if (option->ValueName.empty()) {
      if (inlineValue) return shown + " takes no value";
    } else if (!inlineValue) {
      if (i + 1 >= args.size()) return shown + " needs a value";
      value = args[++i];
    }
    std::string error = option->Apply(target, value);
    if (!error.empty()) return error;
  }
  return {};
}

// The options of the table as help lines: "  -h, --help   text".
template <class Target>
std::string OptionTableHelp(std::span<const TOption<Target>> table) {
  std::vector<std::string> left;
  std::size_t width = 0;
  for (const auto& o : table) {
    std::string l = o.Short ? std::string("  -") + o.Short + ", --" : std::string("      --");
    l += o.Name;
    if (!o.ValueName.empty()) l += " " + std::string(o.ValueName);
    width = std::max(width, l.size());
    left.push_back(std::move(l));
  }
  std::string out;
  for (std::size_t i = 0; i < table.size(); ++i)
    out +=
        left[i] + std::string(width + 2 - left[i].size(), ' ') + std::string(table[i].Help) + "\n";
  return out;
}

}  // namespace tavrimesh
