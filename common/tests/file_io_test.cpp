/*
 * Tests replacing a file as a whole and reading one under a size limit, using real files in
 * temporary folders. The write tests look at the old content and also count the folder's entries,
 * so a leftover temporary file is noticed. A full disk is produced in two ways, by a filled tmpfs
 * and by a write hook, so the case is still covered where mounting is refused.
 */
#include "common/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/tests/small_tmpfs.h"

namespace tavrimesh {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, just like an empty file.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t FilesIn(const fs::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
  return n;
}

// mkdtemp writes the unique name into `pattern` itself, so the string must be modifiable.
// remove_all deletes symbolic links and not their targets, so tests may leave links to outside
// files here.
struct TTempFolder {
  TTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tavrimesh-fileio-XXXXXX").string();
    Path = ::mkdtemp(pattern.data());
  }
  ~TTempFolder() { fs::remove_all(Path); }
  fs::path Path;
};

TEST(ReplaceFile, FullDiskKeepsTheOldFile) {
  testing::TSmallTmpfs disk;
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  const std::string path = disk.Path() + "/History.dat";
  // The old file has to be in place before Fill() takes the remaining space.
  ASSERT_TRUE(ReplaceFile(path, std::string("1+1\r\n2*3\r\n"), 0644));
  disk.Fill();
  int error = 0;
  // 20000 bytes need five 4 KiB pages, and the filler has left none.
  EXPECT_FALSE(ReplaceFile(path, std::string(20000, 'y'), 0644, &error));
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(Slurp(path), "1+1\r\n2*3\r\n");
  EXPECT_EQ(FilesIn(disk.Path()), 2u);  // the old file and the filler, no temporary file
}

// Where no tmpfs can be mounted the same path is taken through a failing write.
ssize_t ShortThenFull(int fd, const void* data, std::size_t size) {
  // Calls alternate between writing at most 3 bytes and failing. For "uid=42\nuptime=1\n" a writer
  // that continues after a short write stores "uid" and then meets ENOSPC with a partly written
  // file. The counter lives as long as the thread, so an odd number of calls would make the next
  // use start with the failure.
  static thread_local int calls = 0;
  if (calls++ % 2 == 0) return ::write(fd, data, size < 3 ? size : 3);
  errno = ENOSPC;
  return -1;
}

TEST(ReplaceFile, FailedWriteKeepsTheOldFile) {
  TTempFolder dir;
  const std::string path = (dir.Path / "state.ini").string();
  ASSERT_TRUE(ReplaceFile(path, std::string("uid=42\n"), 0600));
  SetWriteHookForTests(ShortThenFull);
  int error = 0;
  const bool ok = ReplaceFile(path, std::string("uid=42\nuptime=1\n"), 0600, &error);
  // The hook is removed before the checks because the later ReplaceFile in this test must really
  // write.
  SetWriteHookForTests(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(Slurp(path), "uid=42\n");
  EXPECT_EQ(FilesIn(dir.Path), 1u);
  // And a normal write replaces it, with the mode asked for, through a link without
  // following it.
  const fs::path other = dir.Path / "other";
  { std::ofstream(other) << "keep"; }
  fs::remove(path);
  // The path is now a link to `other`. Writing through it would change "keep", so the unchanged
  // text proves that the link itself was replaced.
  fs::create_symlink(other, path);
  ASSERT_TRUE(ReplaceFile(path, std::string("new"), 0600));
  EXPECT_EQ(Slurp(path), "new");
  EXPECT_EQ(Slurp(other), "keep");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ReadRegularFile, OddFilesAreRefusedWithoutBlocking) {
  TTempFolder dir;
  const fs::path fifo = dir.Path / "fifo";
  // A plain blocking open of a FIFO for reading waits for a writer. None ever comes here, so such
  // an open would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = dir.Path / "zero";
  // /dev/zero never reaches an end of file, so it must be refused by its type and not by reading
  // it.
  fs::create_symlink("/dev/zero", zero);
  const fs::path small = dir.Path / "small";
  { std::ofstream(small) << "abc"; }
  // 104 bytes, four more than the limit of 100 used below.
  const fs::path big = dir.Path / "big";
  { std::ofstream(big) << std::string(100, 'b') << "tail"; }
  const fs::path link = dir.Path / "link";
  fs::create_symlink(small, link);

  // With `prefix` set, a file over the limit still gives its first `limit` bytes along with
  // rsTooLarge; without it, no bytes. The limit is inclusive: 3 bytes under a limit of 3 are rsOk.
  // `follow` decides whether a link is read through or refused as not regular.
  struct Case {
    fs::path path;
    std::size_t limit;
    bool prefix, follow;
    TReadStatus status;
    std::string bytes;
  } cases[] = {
      {fifo, 1024, false, true, TReadStatus::rsNotRegular, ""},
      {zero, 1024, true, true, TReadStatus::rsNotRegular, ""},
      {dir.Path, 1024, false, true, TReadStatus::rsNotRegular, ""},
      {dir.Path / "missing", 1024, false, true, TReadStatus::rsMissing, ""},
      {small, 1024, false, true, TReadStatus::rsOk, "abc"},
      {small, 3, false, true, TReadStatus::rsOk, "abc"},
      {big, 100, false, true, TReadStatus::rsTooLarge, ""},
      {big, 100, true, true, TReadStatus::rsTooLarge, std::string(100, 'b')},
      {link, 1024, false, true, TReadStatus::rsOk, "abc"},
      {link, 1024, false, false, TReadStatus::rsNotRegular, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string() + " limit " + std::to_string(c.limit));
    const TReadResult r = ReadRegularFile(c.path.string(), c.limit, c.prefix, c.follow);
    EXPECT_EQ(r.Status, c.status);
    EXPECT_EQ(std::string(r.Bytes.begin(), r.Bytes.end()), c.bytes);
  }
}

}  // namespace
}  // namespace tavrimesh
