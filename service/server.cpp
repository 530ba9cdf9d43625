#include "service/server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace tavrimesh::service {
namespace {

using Clock = std::chrono::steady_clock;

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// True when some process accepts connections on the socket at `addr`.
bool SomeoneListens(const sockaddr_un& addr) {
  TUniqueFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return probe &&
         ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
}

}  // namespace

std::size_t TRequestFramer::Feed(std::span<const std::uint8_t> data) {
  std::size_t take = std::min(data.size(), Missing());
  std::copy_n(data.begin(), take, FMessage.Bytes.begin() + static_cast<std::ptrdiff_t>(FSize));
  FSize += take;
  return take;
}

bool TServiceServer::Listen(std::string& error) {
  sockaddr_un addr{};
  if (!MakeAddress(FSettings.SocketPath, addr)) {
    error = "socket path too long or empty: " + FSettings.SocketPath;
    return false;
  }
  struct stat st {};
  if (::lstat(FSettings.SocketPath.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error = "not a socket: " + FSettings.SocketPath;
      return false;
    }
    if (SomeoneListens(addr)) {
      error = "another service already answers on " + FSettings.SocketPath;
      return false;
    }
    ::unlink(FSettings.SocketPath.c_str());
  }
  FListener = TUniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!FListener ||
      ::bind(FListener.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::chmod(FSettings.SocketPath.c_str(), 0666) != 0 || ::listen(FListener.Get(), 128) != 0) {
    error = "cannot listen on " + FSettings.SocketPath + ": " + std::strerror(errno);
    FListener.Reset();
    return false;
  }
  return true;
}

void TServiceServer::Run(int wakeFd, const std::function<bool()>& onWake) {
  std::vector<pollfd> fds;
  for (;;) {
    fds.clear();
    fds.push_back({wakeFd, POLLIN, 0});
    bool listening = !FAcceptPaused && FConnections.size() < FSettings.MaxConnections;
    fds.push_back({listening ? FListener.Get() : -1, POLLIN, 0});
    // A connection waiting for its file is not watched: a client that hung up meanwhile
    // would wake the loop at once, again and again. Its read is looked at every round.
    for (const auto& c : FConnections) fds.push_back({c.Read ? -1 : c.Fd.Get(), POLLIN, 0});

    int timeout = -1;
    if (!FConnections.empty() || FAcceptPaused) {
      auto next = Clock::now() + std::chrono::milliseconds(100);
      for (const auto& c : FConnections) next = std::min(next, c.Deadline);
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
      timeout = static_cast<int>(std::max<decltype(ms)>(ms, 0));
    }
    int n = ::poll(fds.data(), fds.size(), timeout);
    if (n < 0 && errno != EINTR) return;
    FAcceptPaused = false;

    if (n > 0 && (fds[0].revents & POLLIN) && !onWake()) return;
    // Connections first, in the order they came; indices match fds[2...].
    std::vector<bool> done(FConnections.size(), false);
    for (std::size_t i = 0; n > 0 && i < FConnections.size(); ++i)
      if (!FConnections[i].Read && fds[i + 2].revents != 0) done[i] = !Receive(FConnections[i]);
    for (std::size_t i = 0; i < FConnections.size(); ++i)
      if (FConnections[i].Read && !done[i]) done[i] = FinishRead(FConnections[i]);
    auto now = Clock::now();
    for (std::size_t i = 0; i < FConnections.size(); ++i)
      if (FConnections[i].Deadline <= now) done[i] = true;  // dropped without a reply
    for (std::size_t i = FConnections.size(); i-- > 0;)
      if (done[i]) FConnections.erase(FConnections.begin() + static_cast<std::ptrdiff_t>(i));
    if (n > 0 && (fds[1].revents & POLLIN)) Accept();
  }
}

void TServiceServer::Accept() {
  while (FConnections.size() < FSettings.MaxConnections) {
    TUniqueFd fd(::accept4(FListener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd) {
      // Out of descriptors: leave the rest in the queue for a moment instead of spinning.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        FAcceptPaused = true;
      return;
    }
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) continue;
    TConnection c;
    c.Fd = std::move(fd);
    c.Peer = {cred.uid, cred.gid, cred.pid};
    c.Deadline = Clock::now() + FSettings.DropTimeout;
    FConnections.push_back(std::move(c));
  }
}

bool TServiceServer::Receive(TConnection& c) {
  std::uint8_t buf[ServiceMessageSize];
  ssize_t n = ::recv(c.Fd.Get(), buf, c.Framer.Missing(), 0);
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  if (n == 0) return false;  // end of stream before a whole request: no reply
  c.Framer.Feed({buf, static_cast<std::size_t>(n)});
  if (!c.Framer.Complete()) return true;
  Serve(c);
  return c.Read != nullptr;  // kept while its file is read
}

void TServiceServer::Serve(TConnection& c) {
  TServiceMessage reply;
  try {
    TFileReader reader = FHandler.FileReaderFor(c.Framer.Message(), c.Peer);
    if (!reader) {
      reply = FHandler.Handle(c.Framer.Message(), c.Peer);
    } else if (FReadsRunning->load() >= FSettings.MaxPendingReads) {
      // Earlier reads hang: refuse rather than pile up threads.
      reply = FHandler.HandleRead(c.Framer.Message(), c.Peer, std::nullopt);
    } else {
      auto pending = std::make_shared<TPendingRead>();
      ++*FReadsRunning;
      std::thread([pending, reader = std::move(reader), running = FReadsRunning] {
        TFileRead result;
        try {
          result = reader();
        } catch (...) {
        }
        std::lock_guard g(pending->Lock);
        pending->Result = std::move(result);
        pending->Done = true;
        --*running;
      }).detach();
      c.Read = std::move(pending);
      return;  // the reply follows in FinishRead
    }
  } catch (...) {
    return;  // out of memory or the like: the client sees no reply, the service goes on
  }
  SendReply(c, reply);
}

bool TServiceServer::FinishRead(TConnection& c) {
  TFileRead result;
  {
    std::lock_guard g(c.Read->Lock);
    if (!c.Read->Done) return false;
    result = std::move(c.Read->Result);
  }
  try {
    SendReply(c, FHandler.HandleRead(c.Framer.Message(), c.Peer, result));
  } catch (...) {
  }
  return true;
}

void TServiceServer::SendReply(TConnection& c, const TServiceMessage& reply) {
  // 256 bytes always fit an empty socket buffer; a client that has gone gets nothing.
  ::send(c.Fd.Get(), reply.Bytes.data(), reply.Bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace tavrimesh::service
