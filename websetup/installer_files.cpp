/*
 * Handles the installer's files with POSIX calls and starts the chosen one through Qt. Failures
 * are reported by the return value alone, so callers must check it before relying on a folder, a
 * file's bytes or a started process.
 */
#include "websetup/installer_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/file_io.h"
#include "common/unique_fd.h"
#include "common/write_all.h"

namespace tavrimesh::websetup {

std::optional<std::string> MakePrivateFolder(const std::string& root) {
  // A copy is needed because mkdtemp writes the chosen name over the X's in place.
  std::string pattern = root;
  if (pattern.empty()) return std::nullopt;
  if (pattern.back() != '/') pattern += '/';
  pattern += "tavrimesh-setup-XXXXXX";
  // mkdtemp creates a new folder with mode 0700 and fails rather than reuse a name or
  // follow a link planted there.
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return pattern + "/";
}

bool WriteEmbeddedInstaller(const std::string& path, std::span<const std::uint8_t> bytes) {
  return ReplaceFile(path, bytes, 0700);
}

std::optional<std::vector<std::uint8_t>> ReadBounded(const std::string& path, std::uint64_t limit) {
  // O_NONBLOCK keeps the open from hanging on a FIFO. Type and size are then taken from the open
  // descriptor, so they describe the file that is read.
  TUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st {};
  if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > limit)
    return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // An end of file here means the file shrank after its size was taken, so nothing is returned
    // rather than a short result.
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

bool StartInstaller(const std::string& path, const std::string& launcher) {
  if (path.empty() || ::chmod(path.c_str(), 0700) != 0) return false;
  const QString installer = QString::fromStdString(path);
  if (launcher.empty()) return QProcess::startDetached(installer, {});
  return QProcess::startDetached(QString::fromStdString(launcher), {installer});
}

}  // namespace tavrimesh::websetup
