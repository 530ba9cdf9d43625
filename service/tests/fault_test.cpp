// The real service program under bad clients: malformed, truncated and oversized
// messages, clients that hang, fifty at once, and kills in the middle of its work. Every
// socket lives in a temporary folder; every wait is bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fuse.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "common/run_program.h"
#include "common/service_client.h"
#include "common/unique_fd.h"
#include "service/request_handler.h"
#include "service/state_store.h"
#include "tavrimesh_version.h"
#include "test_folder.h"

// Drives the built service and signing programs as child processes and judges them by exit codes,
// socket replies, the state file and files that a started updater leaves behind. The fixture makes
// a key pair and a running service for each test. Tests then talk to it through the client helpers
// or, where a message must be broken, late or left waiting, through raw sockets. A test that edits
// the state file stops the service first and starts it again afterwards, since both use the same
// folder. Waits on the service are polled against a limit, so a hang shows up as a failed check.
extern char** environ;

namespace tavrimesh::service {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::TTempFolder;

// Gives an empty descriptor when nobody accepts, which Start relies on to probe for a service that
// is still coming up.
TUniqueFd ConnectTo(const std::string& path) {
  TUniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return {};
  return fd;
}

// Everything the service sends until it closes; nothing when it stays open past `wait`.
std::optional<std::vector<std::uint8_t>> ReadToEnd(int fd,
                                                   std::chrono::milliseconds wait = 3000ms) {
  std::vector<std::uint8_t> got;
  // The deadline is fixed once and each poll gets only what is left of it, so a service sending
  // single bytes cannot stretch the wait.
  auto deadline = Clock::now() + wait;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
      return std::nullopt;
    std::uint8_t buf[512];
    ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
    // An error ends the read just like end of stream. The service takes 256 bytes of an oversized
    // message and closes with the rest unread, which Linux can report as a connection reset after
    // the reply has been received.
    if (n <= 0) return got;
    got.insert(got.end(), buf, buf + n);
  }
}

class Service : public ::testing::Test {
 protected:
  void SetUp() override {
    // The key pair must exist before Start, which passes the path of maker.pem to the service.
    ASSERT_EQ(
        RunProgramAndWait({TAVRIMESH_SIGN_PROGRAM, "keygen", Dir / "maker.key", Dir / "maker.pem"}),
        0);
    Start();
  }
  void TearDown() override { Stop(SIGTERM); }

  void Start() {
    std::vector<std::string> args = {TAVRIMESH_SERVICE_PROGRAM,
                                     "--socket",
                                     Socket(),
                                     "--state-dir",
                                     Dir / "state",
                                     "--public-key",
                                     Dir / "maker.pem",
                                     "--drop-timeout-ms",
                                     "200"};
    // argv points into the strings of args, so args must stay unchanged and alive until
    // posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(::posix_spawn(&Pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Up to 500 tries 10 ms apart, about 5 seconds. A socket file left by a killed service refuses
    // connections, so success means the new process is listening. The probe closes at once without
    // sending, which the service treats as end of stream before a whole request.
    for (int i = 0; i < 500; ++i) {
      if (ConnectTo(Socket())) return;
      std::this_thread::sleep_for(10ms);
    }
    FAIL() << "the service did not come up";
  }
  // Ends the service; one that ignores SIGTERM for two seconds is killed and fails.
  void Stop(int signal) {
    if (Pid <= 0) return;
    ::kill(Pid, signal);
    int status = 0;
    // A waitpid that reaps the child returns its pid and ends the loop with status filled in. The
    // next waitpid then fails with -1 instead of returning 0, so the kill branch runs only for a
    // child that is still alive.
    for (int i = 0; i < 200 && ::waitpid(Pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(10ms);
    if (::waitpid(Pid, &status, WNOHANG) == 0) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, &status, 0);
      ADD_FAILURE() << "the service did not end on signal " << signal;
    }
    // Only SIGTERM promises an orderly end with exit code 0; after SIGKILL the status holds a
    // signal, not an exit code.
    if (signal == SIGTERM) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Marks the child as reaped, so that TearDown after an explicit Stop does nothing and no
    // signal goes to a pid the system may have reused.
    Pid = -1;
  }
  std::string Socket() const { return Dir / "s.sock"; }
  TServiceClientSettings Client() const { return {Socket(), 3000ms}; }
  std::string Id() { return GetInstallationId(Client()); }
  // Reads the file directly, not through the service, so it also works while the service is
  // stopped or has just been killed.
  std::optional<TServiceState> State() { return TStateStore(Dir / "state").Load(); }

  TTempFolder Dir;
  pid_t Pid = -1;
};

TEST_F(Service, AnswersAndKeepsItsStateAcrossRestarts) {
  struct stat st {};
  ASSERT_EQ(::stat(Socket().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);

  std::string id = Id();
  EXPECT_TRUE(id.starts_with("sver=500&id=")) << id;
  EXPECT_TRUE(IsUpdateCheckDue(Client()));
  // The first call was granted and stored its moment, so a second one within the 23-hour interval
  // is refused.
  EXPECT_FALSE(IsUpdateCheckDue(Client()));
  auto echo = *MakeServiceMessage(77, "anything");
  EXPECT_EQ(CallService(Client(), echo), echo);

  // A second instance must not take the socket of a running one.
  EXPECT_EQ(RunProgramAndWait(
                {TAVRIMESH_SERVICE_PROGRAM, "--socket", Socket(), "--state-dir", Dir / "state2"}),
            1);
  // The service is stopped before its file is edited, so that no save of its own can replace the
  // added line. Appending is enough because each printed value ends with a line break.
  Stop(SIGTERM);
  test::WriteText(Dir / "state/state.ini",
                  test::ReadText(Dir / "state/state.ini") + "ProgramDir=/opt/tavrimesh\n");
  Start();
  EXPECT_EQ(Id(), id);
  EXPECT_FALSE(IsUpdateCheckDue(Client()));  // the grant survived the restart
  EXPECT_EQ(CallService(Client(), *MakeServiceMessage(40)).Text(), "/opt/tavrimesh");
}

TEST_F(Service, TenThousandBadMessages) {
  const std::string id = Id();
  // The fixed seed gives the same messages in each run, so a message number in a failure can be
  // reproduced.
  std::mt19937 rng(15);
  int replies = 0, silent = 0;
  for (int i = 0; i < 10000; ++i) {
    std::vector<std::uint8_t> bytes;
    const int kind = i % 3;  // 0 malformed, 1 truncated, 2 oversized
    // Truncated sizes run from 0 to 255, so such a message is never complete and may be empty.
    // Oversized ones run from 257 to 2256.
    std::size_t size = kind == 0   ? ServiceMessageSize
                       : kind == 1 ? rng() % ServiceMessageSize
                                   : ServiceMessageSize + 1 + rng() % 2000;
    for (std::size_t k = 0; k < size; ++k) bytes.push_back(static_cast<std::uint8_t>(rng()));
    if (!bytes.empty() && bytes[0] == 20 && i % 7 == 0) bytes[0] = 21;
    TUniqueFd fd = ConnectTo(Socket());
    ASSERT_TRUE(fd) << "message " << i;
    ::send(fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd.Get(), SHUT_WR);
    // The sending side is already shut down, so the service sees a truncated message end at once
    // and need not wait for its 200 ms drop time-out.
    auto got = ReadToEnd(fd.Get());
    ASSERT_TRUE(got) << "the service kept message " << i << " open";
    if (kind == 1) {
      EXPECT_TRUE(got->empty()) << "a truncated message got a reply, message " << i;
      ++silent;
    } else {
      ASSERT_EQ(got->size(), ServiceMessageSize) << "message " << i;
      std::uint8_t code = bytes[0];
      // These four codes have replies of their own, so only the size is checked. Other codes are
      // echoed: the reply must equal the first 256 bytes sent, even when more followed.
      if (code != 10 && code != 20 && code != 30 && code != 40) {
        EXPECT_TRUE(std::equal(got->begin(), got->end(), bytes.begin())) << "message " << i;
      }
      ++replies;
    }
  }
  EXPECT_EQ(replies + silent, 10000);
  EXPECT_EQ(Id(), id);
  auto state = State();
  ASSERT_TRUE(state);
  // The number and the text form of the uid are stored separately; rebuilding the text from the
  // number shows that the flood left the two in agreement.
  EXPECT_EQ(UidText(static_cast<std::uint32_t>(std::stoul(*state->Get("uid")))),
            *state->Get("uidstr"));
}

TEST_F(Service, HangingClientsDelayNobody) {
  std::vector<TUniqueFd> hanging;
  for (int i = 0; i < 5; ++i) {
    hanging.push_back(ConnectTo(Socket()));
    ASSERT_TRUE(hanging.back());
    // Clients 1 and 3 send 9 of the 256 bytes, starting with code 30 (0x1e); clients 0, 2 and 4
    // send nothing. Their descriptors stay open in the vector, so no end of stream reaches the
    // service and only its time-out can end them.
    if (i % 2) ::send(hanging.back().Get(), "\x1e partial", 9, MSG_NOSIGNAL);
  }
  auto reply = CallService(Client(), *MakeServiceMessage(40));
  EXPECT_EQ(reply.Code(), 1);
  // After the drop time-out each one is closed without a reply.
  for (auto& fd : hanging) {
    auto got = ReadToEnd(fd.Get());
    ASSERT_TRUE(got) << "a hanging client was never dropped";
    EXPECT_TRUE(got->empty());
  }
  EXPECT_EQ(CallService(Client(), *MakeServiceMessage(40)).Code(), 1);
}

TEST_F(Service, FiftyClientsAtOnce) {
  const std::string id = Id();
  constexpr int clients = 50;
  std::barrier ready(clients);
  std::atomic<int> same{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&] {
      TUniqueFd fd = ConnectTo(Socket());
      // A thread whose connection failed must arrive here too, or the other 49 would wait forever;
      // that is why fd is checked afterwards. The drop time-out of 200 ms runs from the accept, so
      // time spent waiting here counts against it.
      ready.arrive_and_wait();  // all are connected before any sends
      if (!fd) return;
      auto request = *MakeServiceMessage(30);
      ::send(fd.Get(), request.Bytes.data(), request.Bytes.size(), MSG_NOSIGNAL);
      auto got = ReadToEnd(fd.Get(), 5000ms);
      if (!got || got->size() != ServiceMessageSize) return;
      TServiceMessage reply;
      std::copy(got->begin(), got->end(), reply.Bytes.begin());
      // Failures are counted rather than asserted in the threads: a client that got no reply, a
      // short one or another id is simply missing from the 50.
      if (reply.Code() == 1 && reply.Text() == id) ++same;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(same, clients);
}

TEST_F(Service, KilledWhileWorkingAndRestarted) {
  // The service started by SetUp must be gone before the loop writes the state file.
  Stop(SIGTERM);
  std::mt19937 rng(7);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // A stored moment far ahead makes the next gate request rewrite the state.
    test::WriteText(Dir / "state/state.ini", "[Tavrimesh]\nuid=777\nuidstr=" + UidText(777) +
                                                 "\nuptime=99999\nProgramDir=/opt/" +
                                                 std::string(2000, 'p') + "\n");
    Start();
    std::atomic<bool> stop{false};
    std::thread flood([&] {
      TServiceClientSettings quick{Socket(), 300ms};
      // Even rounds send request 40 and odd ones the update check, request 10, so reads and
      // rewrites of the state alternate.
      for (int i = 0; !stop; ++i) CallService(quick, *MakeServiceMessage(i % 2 ? 10 : 40));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 20));
    // The flood is stopped only after the kill, so requests are still arriving when the process
    // dies, 0 to 19 ms after the flood began. Stop also reaps the process, so nothing writes the
    // file while it is examined.
    Stop(SIGKILL);
    stop = true;
    flood.join();

    auto state = State();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->Get("uid"), "777");
    // ProgramDir is the last and longest line, so a file cut short would show here.
    EXPECT_EQ(state->Get("ProgramDir"), "/opt/" + std::string(2000, 'p'));
    ASSERT_TRUE(state->Get("uptime"));
    // Only the form is checked: depending on when the kill came, this is still 99999 or the moment
    // of a newly granted check.
    EXPECT_TRUE(ParseDays(*state->Get("uptime")));
    // The killed service left its socket file behind; the new one replaces it.
    Start();
    // The id must come from the stored uid 777; a service that had lost its state could not give
    // it back.
    EXPECT_EQ(Id(), "sver=500&" + UidText(777));
    Stop(SIGTERM);
  }
}

TEST_F(Service, AsRootRefusesFilesOthersCanWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root checks who can write its files";
  Stop(SIGTERM);
  auto run = [&](const std::string& stateDir, const std::string& key) {
    return RunProgramAndWait({TAVRIMESH_SERVICE_PROGRAM, "--socket", Dir / "other.sock",
                              "--state-dir", stateDir, "--public-key", key, "--drop-timeout-ms",
                              "200"});
  };
  ::mkdir((Dir / "open-state").c_str(), 0777);
  ::chmod((Dir / "open-state").c_str(), 0777);
  // The umask cuts the mode given to mkdir, for example 0777 to 0755 under 022, so the chmod
  // before this is what really opens the folder to all.
  EXPECT_EQ(run(Dir / "open-state", Dir / "maker.pem"), 1);
  test::WriteText(Dir / "open.pem", test::ReadText(Dir / "maker.pem"), 0666);
  EXPECT_EQ(run(Dir / "state", Dir / "open.pem"), 1);
  ::chown((Dir / "open.pem").c_str(), 12345, 0);
  ::chmod((Dir / "open.pem").c_str(), 0644);
  // Mode 0644 lets neither group nor others write, but the owner, uid 12345, still can, so
  // ownership alone must be enough for a refusal.
  EXPECT_EQ(run(Dir / "state", Dir / "open.pem"), 1);
  Start();
}

TEST_F(Service, WithoutAKeyNoUpdaterStarts) {
  Stop(SIGTERM);
  std::filesystem::rename(Dir / "maker.pem", Dir / "moved.pem");
  // The service is still told to use maker.pem, which is no longer there, and must come up all the
  // same.
  Start();
  test::WriteText(Dir / "plain", "#!/bin/sh\nexit 0\n", 0755);
  ::mkdir((Dir / "dl").c_str(), 0755);
  // Signed with the genuine key and a high version, so the missing public key is what is left to
  // explain the refusal.
  ASSERT_EQ(RunProgramAndWait({TAVRIMESH_SIGN_PROGRAM, "sign", "--updater-version", "99.0",
                               Dir / "maker.key", Dir / "plain", Dir / "dl/TavrimeshUpdater.exe"}),
            0);
  EXPECT_FALSE(AskServiceToStartUpdater(Client(), Dir / "dl/TavrimeshUpdater.exe"));
  EXPECT_TRUE(Id().starts_with("sver=500&id="));  // everything else still works
}

TEST_F(Service, StartsAnUpdaterSignedWithTheTool) {
  test::WriteText(Dir / "plain", "#!/bin/sh\ntouch " + (Dir / "ran") + "\nexit 0\n", 0755);
  ::mkdir((Dir / "dl").c_str(), 0755);
  ASSERT_EQ(RunProgramAndWait({TAVRIMESH_SIGN_PROGRAM, "sign", "--updater-version", "99.0",
                               Dir / "maker.key", Dir / "plain", Dir / "dl/TavrimeshUpdater.exe"}),
            0);
  ASSERT_EQ(RunProgramAndWait({TAVRIMESH_SIGN_PROGRAM, "verify", Dir / "maker.pem",
                               Dir / "dl/TavrimeshUpdater.exe"}),
            0);
  EXPECT_EQ(RunProgramAndWait({TAVRIMESH_SIGN_PROGRAM, "verify", Dir / "maker.pem", Dir / "plain"}),
            1);

  EXPECT_FALSE(AskServiceToStartUpdater(Client(), Dir / "plain"));
  EXPECT_TRUE(AskServiceToStartUpdater(Client(), Dir / "dl/TavrimeshUpdater.exe"));
  // The reply may arrive before the script has run, so its mark is awaited for up to about 5
  // seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(Dir / "ran"); ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(std::filesystem::exists(Dir / "ran"));
  EXPECT_EQ(CallService(Client(), *MakeServiceMessage(40)).Code(), 1);  // still serving
}

// An updater signed for the installed or an older version is an old one replayed: refused.
// SIGHUP reads the settings again and the service goes on serving.
TEST_F(Service, RefusesAReplayedOlderUpdaterAndRereadsItsKeyOnHangUp) {
  test::WriteText(Dir / "plain", "#!/bin/sh\ntouch " + (Dir / "ran") + "\nexit 0\n", 0755);
  for (const char* v : {"0.0.9", TAVRIMESH_VERSION, "99.0"}) {
    ::mkdir((Dir / v).c_str(), 0755);
    ASSERT_EQ(RunProgramAndWait({TAVRIMESH_SIGN_PROGRAM, "sign", "--updater-version", v,
                                 Dir / "maker.key", Dir / "plain",
                                 Dir / (std::string(v) + "/TavrimeshUpdater.exe")}),
              0);
  }
  EXPECT_FALSE(AskServiceToStartUpdater(Client(), Dir / "0.0.9/TavrimeshUpdater.exe"));
  EXPECT_FALSE(
      AskServiceToStartUpdater(Client(), Dir / (TAVRIMESH_VERSION "/TavrimeshUpdater.exe")));
  // Checked before the 99.0 updater is requested, since that one may run and would leave the same
  // mark.
  EXPECT_FALSE(std::filesystem::exists(Dir / "ran"));

  // A new key, read on SIGHUP: the updater signed with the old one is refused from now on.
  const std::string id = Id();
  ASSERT_EQ(RunProgramAndWait({TAVRIMESH_SIGN_PROGRAM, "keygen", Dir / "new.key", Dir / "new.pem"}),
            0);
  // The new key goes to the path the running service was given, and must be in place before the
  // signal makes it read that path again.
  std::filesystem::copy_file(Dir / "new.pem", Dir / "maker.pem",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(::kill(Pid, SIGHUP), 0);
  bool refused = false;
  // kill returns before the service has necessarily handled the signal, so requests may still be
  // accepted for a while; the loop asks until the first refusal.
  for (int i = 0; i < 300 && !refused; ++i) {
    refused = !AskServiceToStartUpdater(Client(), Dir / "99.0/TavrimeshUpdater.exe");
    if (!refused) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(refused);
  // A result of 0 means the child exists and has not ended; SIGHUP would end a process that does
  // not handle it.
  EXPECT_EQ(::waitpid(Pid, nullptr, WNOHANG), 0);  // still running
  EXPECT_EQ(Id(), id);
}

// A file system that never answers (a FUSE mount whose server stays silent): the request
// naming a file there waits on its own, and every other client is answered meanwhile.
class TSilentFuse {
 public:
  // Without the device or the right to mount, Mounted stays false and no thread is started, which
  // lets the test skip instead of fail. In the options rootmode is octal: 40000 marks the root as
  // a directory.
  explicit TSilentFuse(const std::string& dir) : FDir(dir) {
    FFd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (FFd < 0) return;
    const std::string options =
        "fd=" + std::to_string(FFd) + ",rootmode=40000,user_id=0,group_id=0";
    if (::mount("tavrimesh-silent", dir.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0)
      return;
    FMounted = true;
    // Answers the kernel's greeting, then reads one request and never answers it.
    FServer = std::thread([this] {
      // Each read delivers one whole request, and the kernel rejects a buffer that is too small; 1
      // MiB is far above the 65536-byte writes agreed on below.
      std::vector<char> buf(1 << 20);
      for (;;) {
        const ssize_t n = ::read(FFd, buf.data(), buf.size());
        if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) return;
        fuse_in_header in{};
        std::memcpy(&in, buf.data(), sizeof(in));
        if (in.opcode != FUSE_INIT) {
          // The thread ends here, but the device stays open, so the kernel keeps waiting for an
          // answer and the process that touched the file stays blocked.
          FSeenRequest = true;
          return;
        }
        struct {
          fuse_out_header head;
          fuse_init_out init;
        } out{};
        // The oldest reply form every kernel takes: no newer fields than it knows.
        constexpr std::size_t size = sizeof(fuse_out_header) + FUSE_COMPAT_22_INIT_OUT_SIZE;
        static_assert(size <= sizeof(out));
        // The length must equal the number of bytes written, here 16 for the header and 24 for the
        // short body, and unique ties the reply to its request; otherwise the kernel rejects it.
        out.head.len = size;
        out.head.unique = in.unique;
        out.init.major = FUSE_KERNEL_VERSION;
        out.init.minor = 22;
        out.init.max_write = 65536;
        if (::write(FFd, &out, size) != static_cast<ssize_t>(size)) return;
      }
    });
  }
  ~TSilentFuse() {
    // A plain unmount would fail as busy while a request hangs in the mount; detaching removes it
    // from the folder at once. The thread is joined last, because destroying a joinable thread
    // ends the program.
    if (FMounted) ::umount2(FDir.c_str(), MNT_DETACH);
    if (FFd >= 0) ::close(FFd);  // ends the connection: every waiting request fails
    if (FServer.joinable()) FServer.join();
  }
  bool Mounted() const { return FMounted; }
  bool SeenRequest() const { return FSeenRequest; }

 private:
  std::string FDir;
  int FFd = -1;
  bool FMounted = false;
  // Atomic because the server thread sets it while the test thread polls it.
  std::atomic<bool> FSeenRequest{false};
  std::thread FServer;
};

TEST_F(Service, AFileThatBlocksStallsNoOtherClient) {
  // A FIFO is refused at once, without waiting for a writer.
  ::mkdir((Dir / "fifo").c_str(), 0755);
  ASSERT_EQ(::mkfifo((Dir / "fifo/TavrimeshUpdater.exe").c_str(), 0644), 0);
  EXPECT_FALSE(AskServiceToStartUpdater(Client(), Dir / "fifo/TavrimeshUpdater.exe"));

  ::mkdir((Dir / "fuse").c_str(), 0755);
  auto fuse = std::make_unique<TSilentFuse>(Dir / "fuse");
  if (!fuse->Mounted()) GTEST_SKIP() << "no FUSE mount here; the FIFO case ran";
  // A raw socket is used so that the test sends the request without waiting for its reply and can
  // go on as another client.
  auto waiting = ConnectTo(Socket());
  ASSERT_TRUE(waiting);
  const auto request = *MakeServiceMessage(20, Dir / "fuse/TavrimeshUpdater.exe");
  ASSERT_EQ(::send(waiting.Get(), request.Bytes.data(), request.Bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.Bytes.size()));
  // The other clients are tried only once the kernel has passed on a request for the mount;
  // sooner, they could be answered before the read had begun to hang.
  for (int i = 0; i < 500 && !fuse->SeenRequest(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(fuse->SeenRequest()) << "the service never reached the file";
  // The service's read now hangs in the file system; the others are served all the same.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Id().starts_with("sver=500&id="));
    EXPECT_EQ(CallService(Client(), *MakeServiceMessage(40)).Code(), 1);
  }
  // Closing the device makes the hung read fail, so the service's reader thread can finish. Its
  // connection may have been dropped after 200 ms, but the result is shared with the thread and
  // outlives it; the service must still answer afterwards.
  fuse.reset();
  EXPECT_TRUE(Id().starts_with("sver=500&id="));
}

}  // namespace
}  // namespace tavrimesh::service
