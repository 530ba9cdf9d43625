// The service program's command line: the switches "INSTALL", "UNINSTALL" and "SILENT"
// (with a leading "/" or "-", any case), the settings that override the defaults
// ("--name value" or "--name=value"), --help and --version.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tavrimesh::service {

enum class TServiceCommand { scRun, scInstall, scUninstall };
using enum TServiceCommand;

struct TServiceOptions {
  std::string SocketPath = "/run/tavrimesh/service.sock";
  std::string StateDir = "/var/lib/tavrimesh";
  std::string PublicKey = "/etc/tavrimesh/updater-key.pem";
  std::chrono::milliseconds DropTimeout{10000};
  std::string UnitDir = "/etc/systemd/system";
  std::string Systemctl = "/usr/bin/systemctl";
};

struct TCommandLine {
  TServiceCommand Command = scRun;
  bool Silent = false;
  bool Help = false;
  bool Version = false;
  TServiceOptions Options;
  // The settings given explicitly, as they were written; an installed unit repeats them.
  std::vector<std::string> Overrides;
  std::string Error;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace tavrimesh::service
