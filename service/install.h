// Installing and removing the service as a systemd unit.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/command_line.h"

namespace tavrimesh::service {

inline constexpr std::string_view ServiceName = "TavrimeshUpService";
inline constexpr std::string_view ServiceDisplayName = "Tavrimesh Service";
inline constexpr std::string_view ServiceDescription =
    "Служба обновлений и реестра для программы Tavrimesh";

std::string UnitFileName();  // "TavrimeshUpService.service"

// The unit text; `execStart` is the program and its arguments. Nothing when an argument
// holds a control character that a unit file cannot carry.
std::optional<std::string> UnitText(const std::vector<std::string>& execStart);

struct TInstallContext {
  TServiceOptions Options;
  std::vector<std::string> ExecStart;  // this program and the settings it was given
  bool Silent = false;
  std::istream* In = nullptr;  // where confirmation comes from when not silent
  std::ostream* Out = nullptr;
};

// Writes and enables the unit, then starts the service. Returns the exit code.
int InstallService(const TInstallContext& ctx);
// Disables the unit, ends the running service, removes the unit. Returns the exit code.
int UninstallService(const TInstallContext& ctx);

}  // namespace tavrimesh::service
