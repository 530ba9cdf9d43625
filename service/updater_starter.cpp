/*
 * Turns a client's path into a running updater process: the name is screened, the file is read
 * into memory, and the bytes are verified, compared by version, copied into the staging folder and
 * spawned from there. Start does all of it in one call; a caller may instead run the function from
 * CandidateReader where waiting is acceptable and hand its result to StartRead. After the read the
 * requested path is looked at only for its name, since the bytes in memory are what is checked and
 * written. Started process ids stay in FChildren until Reap collects them.
 */
#include "service/updater_starter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/unique_fd.h"
#include "common/write_all.h"

namespace tavrimesh::service {
namespace {

// The updater's whole environment.
constexpr const char* UpdaterEnvironment[] = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C.UTF-8",
                                              nullptr};

// The last path component; the request must name the updater itself, not a folder or a
// command line that merely mentions it.
bool NamesTheUpdater(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  // "/tmp/TavrimeshUpdater.exe" passes; a trailing slash leaves an empty last component and a
  // trailing argument a longer one, so both are refused. The leading slash tested above guarantees
  // that rfind finds one.
  return path.substr(path.rfind('/') + 1) == UpdaterFileName;
}

// Destroys only what was initialised, on every way out of Spawn. Copying is off because two owners
// would destroy the same objects twice.
class TSpawnGuards {
 public:
  TSpawnGuards() {
    FActionsOk = ::posix_spawn_file_actions_init(&FActions) == 0;
    FAttrOk = ::posix_spawnattr_init(&FAttr) == 0;
  }
  ~TSpawnGuards() {
    if (FActionsOk) ::posix_spawn_file_actions_destroy(&FActions);
    if (FAttrOk) ::posix_spawnattr_destroy(&FAttr);
  }
  TSpawnGuards(const TSpawnGuards&) = delete;
  TSpawnGuards& operator=(const TSpawnGuards&) = delete;
  bool Ok() const { return FActionsOk && FAttrOk; }
  posix_spawn_file_actions_t FActions;
  posix_spawnattr_t FAttr;

 private:
  bool FActionsOk = false, FAttrOk = false;
};

}  // namespace

TSignedUpdaterStarter::~TSignedUpdaterStarter() { Reap(); }

bool TSignedUpdaterStarter::Start(std::string_view requestText, const TPeer& peer,
                                  const std::string& programDir) {
  const TFileReader reader = CandidateReader(requestText, peer);
  return StartRead(requestText, peer, programDir, reader ? reader() : std::nullopt);
}

TFileReader TSignedUpdaterStarter::CandidateReader(std::string_view requestText,
                                                   const TPeer& peer) const {
  if (!NamesTheUpdater(requestText)) return {};
  // The path and uid are copied in, as the view and the peer may be gone when the reader runs; it
  // holds no pointer to the starter.
  return
      [path = std::string(requestText), uid = peer.Uid] { return ReadUpdaterCandidate(path, uid); };
}

bool TSignedUpdaterStarter::StartRead(std::string_view requestText, const TPeer& peer,
                                      const std::string& programDir, const TFileRead& read) {
  if (!FVerifier || !NamesTheUpdater(requestText) || !read || !FVerifier->Verify(*read))
    return false;
  // Only a newer version than the one installed: the version is part of what was signed.
  const auto parts = SplitSignedFile(*read);
  // A missing version, or one that cannot be compared, leaves the order empty and ends in refusal,
  // as does an equal version, which gives 0.
  const auto version = parts ? ContentVersion(parts->Content) : std::nullopt;
  const auto order = version ? CompareVersions(*version, FInstalledVersion) : std::nullopt;
  if (!order || *order <= 0) return false;
  auto copy = WriteCopy(*read);
  return copy && Spawn(*copy, programDir);
}

TFileRead ReadUpdaterCandidate(const std::string& path, uid_t caller) {
  // O_NOFOLLOW refuses a link as the last component; O_NONBLOCK keeps a FIFO from
  // blocking the open. Everything after works on this one descriptor.
  TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return std::nullopt;
  struct stat st {};
  // Asked of the descriptor, not the path, so type, owner and size belong to the very file read
  // below, even if the path is renamed meanwhile.
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (st.st_uid != caller && st.st_uid != 0) return std::nullopt;
  if (st.st_size < 0 || st.st_size > MaxUpdaterSize) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  // One read may deliver less than asked, so the loop runs until the size from fstat is filled;
  // bytes appended later are left out.
  while (got < bytes.size()) {
    ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;  // shrank while being read
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::optional<std::string> TSignedUpdaterStarter::WriteCopy(
    const std::vector<std::uint8_t>& bytes) {
  if (::mkdir(FStaging.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  if (::lstat(FStaging.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return std::nullopt;
  if ((st.st_mode & 077) != 0 && ::chmod(FStaging.c_str(), 0700) != 0) return std::nullopt;

  const std::string target = FStaging + "/" + std::string(UpdaterFileName);
  const std::string temp = target + ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL demands a file created by this very call; the unlink above clears the leftover of an
  // interrupted run.
  TUniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700));
  if (!fd) return std::nullopt;
  bool ok = WriteAll(fd.Get(), bytes.data(), bytes.size()) && ::fsync(fd.Get()) == 0;
  ok = (::close(fd.Release()) == 0) && ok;
  // Renaming over the old copy works even while an earlier updater still runs from it.
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return std::nullopt;
  }
  return target;
}

bool TSignedUpdaterStarter::Spawn(const std::string& program, const std::string& programDir) {
  Reap();
  TSpawnGuards g;
  if (!g.Ok()) return false;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  const std::string folder = programDir.empty() ? "/" : programDir;
  // The child carries the file actions out in the order added: 0, 1 and 2 are opened before
  // everything from 3 up is closed.
  bool ok =
      ::posix_spawn_file_actions_addopen(&g.FActions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
      ::posix_spawn_file_actions_addopen(&g.FActions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
      ::posix_spawn_file_actions_addopen(&g.FActions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
      ::posix_spawn_file_actions_addclosefrom_np(&g.FActions, 3) == 0 &&
      ::posix_spawn_file_actions_addchdir_np(&g.FActions, folder.c_str()) == 0 &&
      // The service blocks and ignores signals of its own; the updater starts clean.
      ::posix_spawnattr_setsigmask(&g.FAttr, &none) == 0 &&
      ::posix_spawnattr_setsigdefault(&g.FAttr, &all) == 0 &&
      ::posix_spawnattr_setflags(&g.FAttr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  if (!ok) return false;
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), &g.FActions, &g.FAttr, argv,
                    const_cast<char* const*>(UpdaterEnvironment)) != 0)
    return false;
  FChildren.push_back(pid);
  return true;
}

void TSignedUpdaterStarter::Reap() {
  std::erase_if(FChildren, [](pid_t pid) {
    int status = 0;
    // Zero means still running and keeps the entry; ECHILD means there is no such child left to
    // collect, so the entry goes too.
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

}  // namespace tavrimesh::service
