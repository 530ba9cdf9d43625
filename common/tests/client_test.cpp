// The client against small stand-in servers that answer, stay silent, hang up early or
// answer short.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "common/service_client.h"
#include "common/unique_fd.h"

namespace tavrimesh {
namespace {

using namespace std::chrono_literals;

// One listening socket in a fresh temporary folder and a thread serving `Serve` per client.
class StandInServer {
 public:
  using Serve = std::function<void(int client, int listener)>;
  // The socket is bound and listening before the thread starts, so a client may connect as soon as
  // the constructor returns. `clients` must equal the number of connections the test really makes:
  // with fewer, the thread stays blocked in accept4 and the destructor's join waits for it.
  StandInServer(int clients, Serve serve) {
    char tmpl[] = "/tmp/tavrimesh-client-XXXXXX";
    Dir = ::mkdtemp(tmpl);
    Path = Dir + "/s.sock";
    Listener = TUniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, Path.c_str());
    EXPECT_EQ(::bind(Listener.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    EXPECT_EQ(::listen(Listener.Get(), 16), 0);
    Thread = std::thread([this, clients, serve] {
      for (int i = 0; i < clients; ++i) {
        TUniqueFd c(::accept4(Listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!c) return;
        // `c` closes the connection at the end of each pass, so a handler that just returns is a
        // server hanging up.
        serve(c.Get(), Listener.Get());
      }
    });
  }
  ~StandInServer() {
    // Joining comes first because the thread still uses Listener, and destroying a joinable
    // std::thread terminates the program.
    Thread.join();
    std::filesystem::remove_all(Dir);
  }
  TServiceClientSettings Settings(std::chrono::milliseconds wait = 2000ms) const {
    return {Path, wait};
  }

  std::string Dir, Path;
  TUniqueFd Listener;
  std::thread Thread;
};

// A stream socket may deliver one message in several pieces, so reading goes on until the buffer
// is full. False means the client closed early or recv failed.
bool ReadRequest(int fd, TServiceMessage& m) {
  std::size_t got = 0;
  while (got < m.Bytes.size()) {
    ssize_t n = ::recv(fd, m.Bytes.data() + got, m.Bytes.size() - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// A `size` below ServiceMessageSize sends only the start of the reply, after which the handler
// returns and the connection closes.
void EchoWithCode(int fd, std::uint8_t code, std::size_t size = ServiceMessageSize) {
  TServiceMessage m;
  if (!ReadRequest(fd, m)) return;
  m.SetCode(code);
  ::send(fd, m.Bytes.data(), size, MSG_NOSIGNAL);
}

TEST(ServiceClient, ReturnsTheWholeReply) {
  // Three clients for four calls, since the last call must not connect.
  StandInServer server(3, [](int fd, int) {
    TServiceMessage m;
    if (!ReadRequest(fd, m)) return;
    if (m.Code() == 30) m.SetText("sver=500&id=0000002A&affid=00000000&affsid=00000000");
    // Code 20, the request to start the updater, gets 0 and everything else gets 1. That is why
    // the start request below is expected to be false although the server did answer.
    m.SetCode(m.Code() == 20 ? 0 : 1);
    ::send(fd, m.Bytes.data(), m.Bytes.size(), MSG_NOSIGNAL);
  });
  EXPECT_EQ(GetInstallationId(server.Settings()),
            "sver=500&id=0000002A&affid=00000000&affsid=00000000");
  EXPECT_TRUE(IsUpdateCheckDue(server.Settings()));
  EXPECT_FALSE(AskServiceToStartUpdater(server.Settings(), "/tmp/TavrimeshUpdater.exe"));
  // A path that does not fit is refused before any connection is made.
  EXPECT_FALSE(AskServiceToStartUpdater(server.Settings(), std::string(256, 'p')));
}

TEST(ServiceClient, NoAnswerIsReportedAfterABoundedWait) {
  struct Case {
    const char* name;
    StandInServer::Serve serve;
  };
  const Case cases[] = {
      {"hangs up without reading", [](int, int) {}},
      {"reads and hangs up",
       [](int fd, int) {
         TServiceMessage m;
         ReadRequest(fd, m);
       }},
      {"answers 100 bytes", [](int fd, int) { EchoWithCode(fd, 1, 100); }},
      {"stays silent",
       [](int fd, int) {
         TServiceMessage m;
         ReadRequest(fd, m);
         // The client has nothing more to send, so the socket becomes readable when the client
         // closes it. The 2000 ms limit is longer than the client's 300 ms wait, so the client
         // gives up first.
         pollfd p{fd, POLLIN, 0};
         ::poll(&p, 1, 2000);  // until the client gives up and closes
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandInServer server(1, c.serve);
    auto reply = CallService(server.Settings(300ms), *MakeServiceMessage(10));
    EXPECT_EQ(reply.Code(), rcNoAnswer);
    EXPECT_EQ(reply.Text(), "");
  }
}

TEST(ServiceClient, NoServiceAtAll) {
  TServiceClientSettings none{"/tmp/tavrimesh-no-such-dir/s.sock", 5000ms};
  EXPECT_EQ(CallService(none, *MakeServiceMessage(40)).Code(), rcNoAnswer);
  EXPECT_EQ(GetInstallationId(none), "");
  // A Unix socket address holds 108 bytes of path on Linux, so 200 characters cannot be connected
  // to.
  TServiceClientSettings tooLong{std::string(200, 'a'), 100ms};
  EXPECT_EQ(CallService(tooLong, *MakeServiceMessage(40)).Code(), rcNoAnswer);
}

// Calls from many threads reach the server one at a time: while one is being served, no
// other connection is waiting in the queue.
TEST(ServiceClient, CallsFromThreadsGoOneAtATime) {
  constexpr int threads = 6;
  std::atomic<int> overlaps{0};
  StandInServer server(threads, [&](int fd, int listener) {
    TServiceMessage m;
    if (!ReadRequest(fd, m)) return;
    // The pause gives the other callers time to connect if nothing held them back; they would then
    // sit in the listen queue.
    std::this_thread::sleep_for(20ms);
    pollfd p{listener, POLLIN, 0};
    // A listening socket polls as readable when a connection is waiting to be accepted, and the
    // zero timeout only looks without waiting. The count is raised before the reply is sent, so it
    // is final once all callers have their answers.
    if (::poll(&p, 1, 0) > 0) ++overlaps;
    m.SetCode(1);
    ::send(fd, m.Bytes.data(), m.Bytes.size(), MSG_NOSIGNAL);
  });
  std::vector<std::thread> callers;
  std::atomic<int> answered{0};
  for (int i = 0; i < threads; ++i)
    callers.emplace_back([&] {
      // The wait is generous because the six calls are served in turn, at 20 ms or more each,
      // about 120 ms together.
      if (IsUpdateCheckDue(server.Settings(5000ms))) ++answered;
    });
  for (auto& t : callers) t.join();
  EXPECT_EQ(answered, threads);
  EXPECT_EQ(overlaps, 0);
}

}  // namespace
}  // namespace tavrimesh
