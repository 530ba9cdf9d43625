#include "service/install.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>

#include "common/run_program.h"
#include "common/unique_fd.h"
#include "common/write_all.h"

namespace tavrimesh::service {
namespace {

// One word of a unit's command line: quoted, with the characters systemd would expand
// escaped ("%" specifiers, "$" variables).
std::optional<std::string> UnitWord(const std::string& word) {
  std::string out = "\"";
  for (char ch : word) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return std::nullopt;
    if (ch == '\\' || ch == '"') out += '\\';
    if (ch == '%') out += '%';
    if (ch == '$') out += '$';
    out += ch;
  }
  return out + "\"";
}

// Runs systemctl with `args` (never through a shell) and waits for it.
bool Systemctl(const TInstallContext& ctx, std::vector<std::string> args) {
  args.insert(args.begin(), ctx.Options.Systemctl);
  const std::string verb = args.size() > 1 ? args[1] : std::string();
  const TProgramRun run = RunProgram(std::move(args));
  if (!run.Started) {
    *ctx.Out << "cannot run " << ctx.Options.Systemctl << "\n";
    return false;
  }
  if (run.ExitCode != 0) *ctx.Out << ctx.Options.Systemctl << " " << verb << " failed\n";
  return run.ExitCode == 0;
}

bool Confirmed(const TInstallContext& ctx, std::string_view question) {
  if (ctx.Silent) return true;
  *ctx.Out << question << " [y/N] " << std::flush;
  std::string answer;
  if (!ctx.In || !std::getline(*ctx.In, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

bool WriteUnit(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp";
  ::unlink(temp.c_str());
  TUniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!fd) return false;
  bool ok = WriteAll(fd.Get(), text) && ::fsync(fd.Get()) == 0;
  ok = ::close(fd.Release()) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string UnitFileName() { return std::string(ServiceName) + ".service"; }

std::optional<std::string> UnitText(const std::vector<std::string>& execStart) {
  std::string command;
  for (const auto& w : execStart) {
    auto q = UnitWord(w);
    if (!q) return std::nullopt;
    command += (command.empty() ? "" : " ") + *q;
  }
  std::string text;
  text += "# " + std::string(ServiceDisplayName) + "\n";
  text += "[Unit]\n";
  text += "Description=" + std::string(ServiceDescription) + "\n";
  text += "After=local-fs.target\n";
  // Stopping by hand is not allowed; the system still stops it at shutdown.
  text += "RefuseManualStop=yes\n\n";
  text += "[Service]\n";
  text += "Type=simple\n";
  text += "ExecStart=" + command + "\n";
  text += "Restart=on-failure\n";
  // A started updater is not waited for and outlives a restart of the service.
  text += "KillMode=process\n\n";
  text += "[Install]\n";
  text += "WantedBy=multi-user.target\n";
  return text;
}

int InstallService(const TInstallContext& ctx) {
  if (!Confirmed(ctx, "Install the service " + std::string(ServiceName) + "?")) {
    *ctx.Out << "Not installed.\n";
    return 1;
  }
  auto text = UnitText(ctx.ExecStart);
  const std::string path = ctx.Options.UnitDir + "/" + UnitFileName();
  if (!text || !WriteUnit(path, *text)) {
    *ctx.Out << "cannot write " << path << "\n";
    return 1;
  }
  if (!Systemctl(ctx, {"daemon-reload"}) || !Systemctl(ctx, {"enable", UnitFileName()}) ||
      !Systemctl(ctx, {"start", UnitFileName()}))
    return 1;
  if (!ctx.Silent) *ctx.Out << "Service installed and started.\n";
  return 0;
}

int UninstallService(const TInstallContext& ctx) {
  if (!Confirmed(ctx, "Remove the service " + std::string(ServiceName) + "?")) {
    *ctx.Out << "Not removed.\n";
    return 1;
  }
  const std::string path = ctx.Options.UnitDir + "/" + UnitFileName();
  // "stop" is refused for this unit by design, so the running service is sent SIGTERM,
  // on which it ends cleanly (no restart); only the service itself, since an updater it
  // started may be the one removing it. A service that is not running is no failure.
  bool ok = Systemctl(ctx, {"disable", UnitFileName()});
  Systemctl(ctx, {"kill", "--kill-whom=main", "--signal=SIGTERM", UnitFileName()});
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    *ctx.Out << "cannot remove " << path << "\n";
    ok = false;
  }
  ok = Systemctl(ctx, {"daemon-reload"}) && ok;
  if (ok && !ctx.Silent) *ctx.Out << "Service removed.\n";
  return ok ? 0 : 1;
}

}  // namespace tavrimesh::service
