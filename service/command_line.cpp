/*
 * Turns the program's arguments into a TCommandLine. One table pairs each option name with a
 * handler that stores the value and returns an error text, empty on success; a callback deals with
 * the slash or dash switches, and the usage text is built from the same table. Handlers for
 * settings the running service reads also record them in Overrides, which main places after the
 * program path in the unit's ExecStart. An installed unit thus starts with the settings given at
 * installation.
 */
#include "service/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <span>

#include "common/option_table.h"

namespace tavrimesh::service {
namespace {

// The length test comes first, so arg[0] exists and the comparison stays inside arg. For INSTALL,
// "-install" has 8 characters (7 + 1) and matches, while "--install" has 9 and does not.
bool IsSwitch(const std::string& arg, std::string_view name) {
  if (arg.size() != name.size() + 1 || (arg[0] != '/' && arg[0] != '-')) return false;
  return std::equal(name.begin(), name.end(), arg.begin() + 1, [](char a, char b) {
    // toupper is undefined for negative values other than EOF, which a plain char can hold for
    // non-ASCII bytes, hence the casts.
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  });
}

// A setting that an installed unit repeats.
std::string Override(TCommandLine& cl, std::string_view name, std::string_view value) {
  // Refusing an empty value before the first push keeps Overrides in complete name and value
  // pairs.
  if (value.empty()) return "--" + std::string(name) + " needs a value";
  // Name and value stay separate elements, so a value with spaces remains one word when the unit
  // text quotes it. A repeated option adds another pair.
  cl.Overrides.push_back("--" + std::string(name));
  cl.Overrides.emplace_back(value);
  return {};
}

const TOption<TCommandLine> kOptions[] = {
    {"socket", 0, "PATH", "the calculator's socket (default /run/tavrimesh/service.sock)",
     [](TCommandLine& cl, std::string_view v) {
       cl.Options.SocketPath = std::string(v);
       return Override(cl, "socket", v);
     }},
    {"state-dir", 0, "DIR", "the folder of the service's state (default /var/lib/tavrimesh)",
     [](TCommandLine& cl, std::string_view v) {
       cl.Options.StateDir = std::string(v);
       return Override(cl, "state-dir", v);
     }},
    {"public-key", 0, "FILE",
     "the updaters' PEM Ed25519 key (default /etc/tavrimesh/updater-key.pem)",
     [](TCommandLine& cl, std::string_view v) {
       cl.Options.PublicKey = std::string(v);
       return Override(cl, "public-key", v);
     }},
    {"drop-timeout-ms", 0, "MS", "drop a client that sends nothing for this long (default 10000)",
     [](TCommandLine& cl, std::string_view v) -> std::string {
       int ms = 0;
       auto r = std::from_chars(v.data(), v.data() + v.size(), ms);
       // The end-pointer test rejects trailing text: "500ms" parses as 500 but stops at "m". Empty
       // and overflowing input fail through r.ec.
       if (r.ec != std::errc() || r.ptr != v.data() + v.size() || ms <= 0)
         return "--drop-timeout-ms needs a positive number of milliseconds";
       cl.Options.DropTimeout = std::chrono::milliseconds(ms);
       return Override(cl, "drop-timeout-ms", v);
     }},
    {"unit-dir", 0, "DIR", "where /INSTALL writes the unit (default /etc/systemd/system)",
     [](TCommandLine& cl, std::string_view v) -> std::string {
       // Only installing and uninstalling use this folder, so it is checked here and kept out of
       // Overrides.
       if (v.empty()) return "--unit-dir needs a value";
       cl.Options.UnitDir = std::string(v);
       return {};
     }},
    {"systemctl", 0, "PROGRAM", "the systemctl that /INSTALL and /UNINSTALL run",
     [](TCommandLine& cl, std::string_view v) -> std::string {
       if (v.empty()) return "--systemctl needs a value";
       cl.Options.Systemctl = std::string(v);
       return {};
     }},
    {"help", 'h', "", "print this help and exit",
     [](TCommandLine& cl, std::string_view) -> std::string {
       cl.Help = true;
       return {};
     }},
    {"version", 0, "", "print the version and exit",
     [](TCommandLine& cl, std::string_view) -> std::string {
       cl.Version = true;
       return {};
     }},
};

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine cl;
  cl.Error = ParseOptionTable(std::span<const TOption<TCommandLine>>(kOptions), args, cl,
                              [&](std::string_view a) -> std::string {
                                const std::string arg(a);
                                // INSTALL and UNINSTALL write the same field, so the one handled
                                // last wins; SILENT combines with either.
                                if (IsSwitch(arg, "INSTALL"))
                                  cl.Command = scInstall;
                                else if (IsSwitch(arg, "UNINSTALL"))
                                  cl.Command = scUninstall;
                                else if (IsSwitch(arg, "SILENT"))
                                  cl.Silent = true;
                                else
                                  return "unknown argument: " + arg;
                                return {};
                              });
  return cl;
}

std::string UsageText() {
  return "Usage: tavrimesh-service [options]\n"
         "  or:  tavrimesh-service /INSTALL|/UNINSTALL [/SILENT] [options]\n"
         "Answers the calculator's update requests on a local socket. Without a switch it runs\n"
         "in the foreground, as systemd runs it. /INSTALL writes, enables and starts its systemd\n"
         "unit with the settings given; /UNINSTALL stops and removes it; /SILENT asks nothing.\n"
         "Switches may begin with \"/\" or \"-\", in any case.\n"
         "\n"
         "Options:\n" +
         OptionTableHelp(std::span<const TOption<TCommandLine>>(kOptions)) +
         "\n"
         "Exit status:\n"
         "  0  stopped by a signal, or installed or uninstalled\n"
         "  1  could not run, install or uninstall\n"
         "  2  bad usage\n";
}

}  // namespace tavrimesh::service
