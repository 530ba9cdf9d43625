// tavrimesh-service: answers the calculator's requests on a local socket. Without a
// switch it runs in the foreground (as systemd runs it); "/INSTALL" and "/UNINSTALL"
// write or remove its unit.
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "service/command_line.h"
#include "service/install.h"
#include "service/request_handler.h"
#include "service/server.h"
#include "service/updater_starter.h"
#include "tavrimesh_version.h"

namespace {

using namespace tavrimesh;
using namespace tavrimesh::service;

std::string OwnProgramPath(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string(argv0);
}

// Running as root, files that steer what runs as root must be root's alone.
bool OthersCanWrite(const std::string& path, bool followLink) {
  struct stat st {};
  int r = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (r != 0) return false;
  return st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || S_ISLNK(st.st_mode);
}

bool EnsureFolder(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return true;
  std::cerr << "tavrimesh-service: cannot create " << path << ": " << std::strerror(errno) << "\n";
  return false;
}

// The accepted key; read at the start and again on SIGHUP.
std::optional<TSignatureVerifier> ReadPublicKey(const TServiceOptions& opt, bool root) {
  if (root && OthersCanWrite(opt.PublicKey, true)) {
    std::cerr << "tavrimesh-service: refusing a key file others can write: " << opt.PublicKey
              << "\n";
    return std::nullopt;
  }
  auto verifier = TSignatureVerifier::FromPemFile(opt.PublicKey);
  if (!verifier)
    std::cerr << "tavrimesh-service: no Ed25519 public key in " << opt.PublicKey
              << "; no updater will be started\n";
  return verifier;
}

int RunService(const TServiceOptions& opt) {
  const bool root = ::geteuid() == 0;
  std::string socketDir = opt.SocketPath.substr(0, opt.SocketPath.rfind('/'));
  if (!socketDir.empty() && !EnsureFolder(socketDir, 0755)) return 1;
  if (!EnsureFolder(opt.StateDir, 0755)) return 1;
  if (root && OthersCanWrite(opt.StateDir, false)) {
    std::cerr << "tavrimesh-service: refusing a state folder others can write: " << opt.StateDir
              << "\n";
    return 1;
  }
  auto verifier = ReadPublicKey(opt, root);
  if (!verifier && root && OthersCanWrite(opt.PublicKey, true)) return 1;

  // Signals arrive as readable data on one descriptor the server loop watches.
  sigset_t mask;
  sigemptyset(&mask);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&mask, s);
  ::sigprocmask(SIG_BLOCK, &mask, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  TUniqueFd signals(::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!signals) return 1;

  // The service is installed with the program, so its version is the installed one.
  TSignedUpdaterStarter starter(std::move(verifier), opt.StateDir + "/updater", TAVRIMESH_VERSION);
  TRequestHandler handler(TStateStore(opt.StateDir), starter);
  TServiceServer server({opt.SocketPath, opt.DropTimeout}, handler);
  std::string error;
  if (!server.Listen(error)) {
    std::cerr << "tavrimesh-service: " << error << "\n";
    return 1;
  }
  server.Run(signals.Get(), [&] {
    signalfd_siginfo info{};
    bool keepRunning = true;
    while (::read(signals.Get(), &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) {
      // SIGHUP reads the settings again (the key; the state is read for every request).
      if (info.ssi_signo == SIGHUP) {
        starter.SetVerifier(ReadPublicKey(opt, root));
        std::cerr << "tavrimesh-service: settings read again\n";
      } else if (info.ssi_signo != SIGCHLD) {
        keepRunning = false;
      }
    }
    starter.Reap();
    return keepRunning;
  });
  ::unlink(opt.SocketPath.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TCommandLine cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!cl.Error.empty()) {
    std::cerr << "tavrimesh-service: " << cl.Error
              << "\nTry 'tavrimesh-service --help' for more information.\n";
    return 2;
  }
  if (cl.Help) {
    std::cout << UsageText();
    return 0;
  }
  if (cl.Version) {
    std::cout << "tavrimesh-service " TAVRIMESH_VERSION "\n";
    return 0;
  }
  if (cl.Command == scRun) return RunService(cl.Options);

  TInstallContext ctx;
  ctx.Options = cl.Options;
  ctx.ExecStart.push_back(OwnProgramPath(argv[0]));
  ctx.ExecStart.insert(ctx.ExecStart.end(), cl.Overrides.begin(), cl.Overrides.end());
  ctx.Silent = cl.Silent;
  ctx.In = &std::cin;
  ctx.Out = &std::cout;
  return cl.Command == scInstall ? InstallService(ctx) : UninstallService(ctx);
}
