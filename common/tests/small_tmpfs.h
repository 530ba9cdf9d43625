// A tiny file system for tests of what happens when the disk is full: a 64 KiB tmpfs
// mounted on a fresh folder (root only), filled up by Fill(). Where mounting is not
// allowed, Mounted() is false and the test falls back to a failing write hook or skips.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tavrimesh::testing {

class TSmallTmpfs {
 public:
  TSmallTmpfs() {
    std::string pattern = "/tmp/tavrimesh-fulldisk-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    FPath = pattern;
    FMounted = ::mount("tmpfs", FPath.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
  }
  ~TSmallTmpfs() {
    if (FMounted) ::umount2(FPath.c_str(), MNT_DETACH);
    if (!FPath.empty()) ::rmdir(FPath.c_str());
  }
  TSmallTmpfs(const TSmallTmpfs&) = delete;
  TSmallTmpfs& operator=(const TSmallTmpfs&) = delete;

  bool Mounted() const { return FMounted; }
  const std::string& Path() const { return FPath; }

  // Writes a filler file until the file system refuses more bytes.
  void Fill() {
    const std::string filler = FPath + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The last few bytes of a partly filled page.
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
  }

 private:
  std::string FPath;
  bool FMounted = false;
};

}  // namespace tavrimesh::testing
