// Starting the updater: every refusal, and one real start of a signed stand-in updater
// (a shell script with the signature appended after its "exit").
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/signed_file.h"
#include "common/signing.h"
#include "service/updater_starter.h"
#include "test_folder.h"

namespace tavrimesh::service {
namespace {

using namespace std::chrono_literals;
using test::TTempFolder;

// Holds two key pairs: Maker, whose public key the starter is given, and Other, which it does not
// know. SetUp makes one folder per kind of file, so that many files can bear the same required
// name.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    auto maker = GenerateKeyPair();
    auto other = GenerateKeyPair();
    ASSERT_TRUE(maker && other);
    Maker = *maker;
    Other = *other;
    for (const char* d : {"good", "other", "unsigned", "link", "foreign", "dir", "fifo", "big",
                          "program", "old", "same", "unversioned", "badversion"})
      ::mkdir((Dir / d).c_str(), 0755);
    // The script reports its own path, folder, environment and whether descriptor 37 is open. It
    // writes to ran.tmp and renames it at the end, so ran.txt appears only with the whole report
    // in it. The exit stops the shell before it reaches the bytes appended for the version and
    // signature.
    Script = "#!/bin/sh\n{ echo \"$0\"; pwd; env; [ -e /proc/$$/fd/37 ] && echo fd37; } > " +
             (Dir / "ran.tmp") + "\nmv " + (Dir / "ran.tmp") + " " + (Dir / "ran.txt") +
             "\nexit 0\n";
  }

  // Signed with the version record `version` (none when empty).
  void WriteSigned(const std::string& path, const TKeyPair& key, std::string_view version = "1.3") {
    std::vector<std::uint8_t> content(Script.begin(), Script.end());
    // The record is added before signing, so the signature covers the version too.
    if (!version.empty()) content = WithVersionRecord(content, version);
    auto signedFile = SignContent(content, key.PrivatePem);
    ASSERT_TRUE(signedFile);
    test::WriteText(path, std::string(signedFile->begin(), signedFile->end()), 0755);
  }

  // The installed version is 1.2.0, so files signed with the default 1.3 are newer and may start.
  TSignedUpdaterStarter MakeStarter() {
    return TSignedUpdaterStarter(TSignatureVerifier::FromPem(Maker.PublicPem), Dir / "staging",
                                 "1.2.0");
  }

  bool WaitForRun() {
    // Waits up to 500 times 10ms, about five seconds. The loop also ends when that time is up, so
    // the file is looked for once more.
    for (int i = 0; i < 500 && !std::filesystem::exists(Dir / "ran.txt"); ++i)
      std::this_thread::sleep_for(10ms);
    return std::filesystem::exists(Dir / "ran.txt");
  }

  TTempFolder Dir;
  TKeyPair Maker, Other;
  std::string Script;
};

TEST_F(Updater, RefusesEverythingButTheSignedUpdater) {
  const uid_t me = ::getuid();
  WriteSigned(Dir / "good/TavrimeshUpdater.exe", Maker);
  WriteSigned(Dir / "other/Other.exe", Maker);
  test::WriteText(Dir / "unsigned/TavrimeshUpdater.exe", Script, 0755);
  WriteSigned(Dir / "other/TavrimeshUpdater.exe", Other);
  ::symlink((Dir / "good/TavrimeshUpdater.exe").c_str(),
            (Dir / "link/TavrimeshUpdater.exe").c_str());
  // Another user's file: as root it is handed to a made-up user; otherwise it is ours and
  // the caller is made up.
  WriteSigned(Dir / "foreign/TavrimeshUpdater.exe", Maker);
  uid_t foreignCaller = me + 1;
  if (me == 0) {
    ASSERT_EQ(::chown((Dir / "foreign/TavrimeshUpdater.exe").c_str(), 12345, 12345), 0);
    // With a third id, the file belongs neither to the caller nor to root, under which the test
    // runs here.
    foreignCaller = 23456;
  }
  // Replays: an updater signed for this or an older version, or without a version.
  WriteSigned(Dir / "old/TavrimeshUpdater.exe", Maker, "1.1.9");
  // A part left out counts as zero, so 1.2 equals the installed 1.2.0 and is not newer.
  WriteSigned(Dir / "same/TavrimeshUpdater.exe", Maker, "1.2");
  WriteSigned(Dir / "unversioned/TavrimeshUpdater.exe", Maker, "");
  WriteSigned(Dir / "badversion/TavrimeshUpdater.exe", Maker, "1.x");
  ::mkdir((Dir / "dir/TavrimeshUpdater.exe").c_str(), 0755);
  ::mkfifo((Dir / "fifo/TavrimeshUpdater.exe").c_str(), 0644);
  {
    int fd = ::open((Dir / "big/TavrimeshUpdater.exe").c_str(), O_WRONLY | O_CREAT, 0755);
    // Sets the length one byte above the limit without writing that much data.
    ASSERT_EQ(::ftruncate(fd, MaxUpdaterSize + 1), 0);
    ::close(fd);
  }

  struct Case {
    const char* note;
    std::string text;
    uid_t caller;
  };
  const std::string good = Dir / "good/TavrimeshUpdater.exe";
  // The whole text is taken as one absolute path, so a shell command or an added argument must not
  // lead to the good file inside it. The FIFO has no writer, and a plain blocking open for reading
  // would hang the test.
  const Case cases[] = {
      {"another program, signed", Dir / "other/Other.exe", me},
      {"unsigned", Dir / "unsigned/TavrimeshUpdater.exe", me},
      {"signed with another key", Dir / "other/TavrimeshUpdater.exe", me},
      {"a link to the signed updater", Dir / "link/TavrimeshUpdater.exe", me},
      {"a file of another user", Dir / "foreign/TavrimeshUpdater.exe", foreignCaller},
      {"a shell command line", "sh -c " + good, me},
      {"an absolute shell command line", "/bin/sh -c " + good, me},
      {"arguments after the path", good + " --now", me},
      {"a relative path", "good/TavrimeshUpdater.exe", me},
      {"a folder", Dir / "dir/TavrimeshUpdater.exe", me},
      {"a FIFO (must not block)", Dir / "fifo/TavrimeshUpdater.exe", me},
      {"larger than 64 MiB", Dir / "big/TavrimeshUpdater.exe", me},
      {"missing", Dir / "nowhere/TavrimeshUpdater.exe", me},
      {"an older updater replayed", Dir / "old/TavrimeshUpdater.exe", me},
      {"the installed version again", Dir / "same/TavrimeshUpdater.exe", me},
      {"no version signed", Dir / "unversioned/TavrimeshUpdater.exe", me},
      {"no dotted version", Dir / "badversion/TavrimeshUpdater.exe", me},
      {"empty", "", me},
  };
  auto starter = MakeStarter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    // The program folder exists, so it cannot be the cause of a refusal.
    EXPECT_FALSE(starter.Start(c.text, TPeer{c.caller, c.caller, 1}, Dir / "program"));
  }
  TSignedUpdaterStarter keyless(std::nullopt, Dir / "staging", "1.2.0");
  // Without a key nothing can be verified, so even the good file is refused.
  EXPECT_FALSE(keyless.Start(good, TPeer{me, me, 1}, Dir / "program"));

  EXPECT_EQ(starter.RunningCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Dir / "staging/TavrimeshUpdater.exe"));
  // A script started by mistake runs in its own process and needs a moment to leave its report.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(std::filesystem::exists(Dir / "ran.txt"));
}

TEST_F(Updater, StartsTheCheckedCopyInACleanProcess) {
  WriteSigned(Dir / "good/TavrimeshUpdater.exe", Maker);
  // What the service has open or set must not reach the updater.
  int leaked = ::open("/dev/null", O_RDONLY);
  // dup2 leaves the copy without the close-on-exec flag, so descriptor 37 would pass to the
  // updater unless the starter closes it.
  ASSERT_EQ(::dup2(leaked, 37), 37);
  ::setenv("TAVRIMESH_SERVICE_SECRET", "1", 1);

  auto starter = MakeStarter();
  const uid_t me = ::getuid();
  ASSERT_TRUE(starter.Start(Dir / "good/TavrimeshUpdater.exe", TPeer{me, me, 1}, Dir / "program"));
  ::close(37);
  ::close(leaked);
  ::unsetenv("TAVRIMESH_SERVICE_SECRET");
  ASSERT_TRUE(WaitForRun());

  std::string ran = test::ReadText(Dir / "ran.txt");
  // The first line is the script's own path. It must be the copy in the staging folder, so that a
  // later change to the caller's file does not alter what runs.
  EXPECT_EQ(ran.substr(0, ran.find('\n')), Dir / "staging/TavrimeshUpdater.exe");
  // The line breaks on both sides demand a line of its own, as pwd prints it; a PWD entry in the
  // environment would otherwise match too.
  std::string folderLine = "\n";
  folderLine += Dir / "program";
  folderLine += "\n";
  EXPECT_NE(ran.find(folderLine), std::string::npos) << ran;
  EXPECT_NE(ran.find("LANG=C.UTF-8"), std::string::npos) << ran;
  EXPECT_EQ(ran.find("TAVRIMESH_SERVICE_SECRET"), std::string::npos) << ran;
  EXPECT_EQ(ran.find("fd37"), std::string::npos) << ran;
  struct stat st {};
  ASSERT_EQ(::stat((Dir / "staging").c_str(), &st), 0);
  // Only the owner may enter the staging folder or change the copy in it.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The updater is reaped once it has ended.
  for (int i = 0; i < 500 && starter.RunningCount() > 0; ++i) {
    // The script renames its report before it exits, so the process may still be alive when
    // ran.txt is seen. Reap is therefore called repeatedly, for about five seconds at most.
    std::this_thread::sleep_for(10ms);
    starter.Reap();
  }
  EXPECT_EQ(starter.RunningCount(), 0u);

  // A folder that cannot be entered means no start.
  EXPECT_FALSE(starter.Start(Dir / "good/TavrimeshUpdater.exe", TPeer{me, me, 1}, Dir / "none"));
}

}  // namespace
}  // namespace tavrimesh::service
