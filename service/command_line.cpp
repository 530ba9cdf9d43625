#include "service/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tavrimesh::service {
namespace {

bool IsSwitch(const std::string& arg, std::string_view name) {
  if (arg.size() != name.size() + 1 || (arg[0] != '/' && arg[0] != '-')) return false;
  return std::equal(name.begin(), name.end(), arg.begin() + 1, [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  });
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (IsSwitch(a, "INSTALL")) {
      cl.Command = scInstall;
    } else if (IsSwitch(a, "UNINSTALL")) {
      cl.Command = scUninstall;
    } else if (IsSwitch(a, "SILENT")) {
      cl.Silent = true;
    } else if (a == "--socket" || a == "--state-dir" || a == "--public-key" ||
               a == "--drop-timeout-ms" || a == "--unit-dir" || a == "--systemctl") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        cl.Error = a + " needs a value";
        return cl;
      }
      const std::string& v = args[++i];
      if (a == "--socket") cl.Options.SocketPath = v;
      if (a == "--state-dir") cl.Options.StateDir = v;
      if (a == "--public-key") cl.Options.PublicKey = v;
      if (a == "--unit-dir") cl.Options.UnitDir = v;
      if (a == "--systemctl") cl.Options.Systemctl = v;
      if (a == "--drop-timeout-ms") {
        int ms = 0;
        auto r = std::from_chars(v.data(), v.data() + v.size(), ms);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size() || ms <= 0) {
          cl.Error = "--drop-timeout-ms needs a positive number of milliseconds";
          return cl;
        }
        cl.Options.DropTimeout = std::chrono::milliseconds(ms);
      }
      if (a != "--unit-dir" && a != "--systemctl") {
        cl.Overrides.push_back(a);
        cl.Overrides.push_back(v);
      }
    } else {
      cl.Error = "unknown argument: " + a;
      return cl;
    }
  }
  return cl;
}

std::string UsageText() {
  return "usage: tavrimesh-service [--socket PATH] [--state-dir DIR] [--public-key FILE]\n"
         "                         [--drop-timeout-ms MS]\n"
         "       tavrimesh-service /INSTALL|/UNINSTALL [/SILENT] [--unit-dir DIR]\n"
         "                         [--systemctl PROGRAM] [settings for the installed service]\n"
         "Without a switch the service runs in the foreground.\n";
}

}  // namespace tavrimesh::service
