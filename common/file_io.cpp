/*
 * Replaces whole files through a temporary copy and reads regular files up to a limit, directly on
 * system calls. A write runs a chain of mode, bytes, fsync, close and rename, where a failed step
 * stops the ones after it and the temporary file is removed. A read opens the path first and then
 * examines the open descriptor, so the type and size checks concern the same file the bytes come
 * from. The write hook is process-wide state, kept in an atomic.
 */
#include "common/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "common/unique_fd.h"

namespace tavrimesh {
namespace {

std::atomic<TWriteHook> WriteHook{nullptr};

ssize_t WriteOnce(int fd, const void* data, std::size_t size) {
  if (TWriteHook hook = WriteHook.load()) return hook(fd, data, size);
  return ::write(fd, data, size);
}

// errno describes the failure when false.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  // write may take fewer bytes than asked: if it takes 4 of 10, the next call gets the remaining
  // 6.
  while (size > 0) {
    const ssize_t n = WriteOnce(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A result of 0 sets no errno and would repeat forever, so it is reported as a full disk.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void SetWriteHookForTests(TWriteHook hook) { WriteHook.store(hook); }

bool ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes, mode_t mode,
                 int* error) {
  int dummy = 0;
  int& err = error ? *error : dummy;
  // The name stays in the target's folder because rename cannot cross file systems.
  std::string temp = path + ".tmp-XXXXXX";
  TUniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) {
    err = errno;
    return false;
  }
  // mkostemp creates the file with mode 0600; fchmod then sets the exact mode, unaffected by the
  // umask.
  bool ok = ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes.data(), bytes.size()) &&
            ::fsync(fd.Get()) == 0;
  // Saved at once, since close and unlink below may overwrite errno.
  if (!ok) err = errno;
  if (::close(fd.Release()) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  TUniqueFd dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.Get());
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode, int* error) {
  return ReplaceFile(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, mode,
                     error);
}

TReadResult ReadRegularFile(const std::string& path, std::size_t limit, bool allowPrefix,
                            bool followLink) {
  TReadResult r;
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLink ? 0 : O_NOFOLLOW);
  TUniqueFd fd(::open(path.c_str(), flags));
  if (!fd) {
    r.Status = errno == ENOENT  ? TReadStatus::rsMissing
               : errno == ELOOP ? TReadStatus::rsNotRegular
                                : TReadStatus::rsError;
    return r;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return r;
  if (!S_ISREG(st.st_mode)) {
    r.Status = TReadStatus::rsNotRegular;
    return r;
  }
  const bool tooLarge = st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > limit;
  if (tooLarge && !allowPrefix) {
    r.Status = TReadStatus::rsTooLarge;
    return r;
  }
  // One byte past the limit tells a file that grew meanwhile.
  const std::size_t want = tooLarge ? limit : static_cast<std::size_t>(st.st_size);
  r.Bytes.resize(want + 1);
  std::size_t got = 0;
  while (got < r.Bytes.size()) {
    const ssize_t n = ::read(fd.Get(), r.Bytes.data() + got, r.Bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.Bytes.clear();
      return r;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    // A full buffer means the file outgrew its reported size. With limit 10 and a reported size of
    // 4, the buffer goes 5, 10, 11; an 11th byte proves the file too large and ends the loop.
    if (got == r.Bytes.size() && r.Bytes.size() <= limit)
      r.Bytes.resize(std::min(limit + 1, r.Bytes.size() * 2));
  }
  if (got > limit) {
    r.Bytes.resize(limit);
    if (!allowPrefix) {
      r.Bytes.clear();
      r.Status = TReadStatus::rsTooLarge;
      return r;
    }
    r.Status = TReadStatus::rsTooLarge;
    return r;
  }
  r.Bytes.resize(got);
  r.Status = tooLarge ? TReadStatus::rsTooLarge : TReadStatus::rsOk;
  return r;
}

}  // namespace tavrimesh
