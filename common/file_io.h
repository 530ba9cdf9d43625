// Whole-file reads and writes that neither lose data nor block: a file is replaced only by
// a complete copy that reached the disk, and only regular files of a bounded size are read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavrimesh {

// Replaces `path` with `bytes`: a new file beside it is written, every byte checked, flushed
// to the disk and closed, and only then renamed over `path` (the folder is flushed too).
// On any failure (a full disk, an I/O error) the new file is removed, the old one stays as
// it was and the result is false; `error` then holds errno. A link at `path` is replaced,
// never followed.
bool ReplaceFile(const std::string& path, std::span<const std::uint8_t> bytes, mode_t mode,
                 int* error = nullptr);
bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode,
                 int* error = nullptr);

enum class TReadStatus {
  rsOk,
  rsMissing,     // no file at the path
  rsNotRegular,  // a folder, FIFO, socket or device (also through a link)
  rsTooLarge,    // more than the limit; with `allowPrefix` the first `limit` bytes are given
  rsError,
};

struct TReadResult {
  TReadStatus Status = TReadStatus::rsError;
  std::vector<std::uint8_t> Bytes;
  bool Ok() const { return Status == TReadStatus::rsOk; }
};

// Reads a regular file of at most `limit` bytes. The open never waits (a FIFO is refused
// at once), and a file that grows while being read stops at the limit. With `allowPrefix`
// a longer file gives its first `limit` bytes with status rsTooLarge. `followLink` false
// refuses a link as the last component.
TReadResult ReadRegularFile(const std::string& path, std::size_t limit, bool allowPrefix = false,
                            bool followLink = true);

// For tests: every write(2) of the functions above goes through this function, so a test
// can fail them as a full disk would. Null restores the system call.
using TWriteHook = ssize_t (*)(int fd, const void* data, std::size_t size);
void SetWriteHookForTests(TWriteHook hook);

}  // namespace tavrimesh
