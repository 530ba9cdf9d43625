/*
 * Carries one fixed-size request to a Unix socket and brings back one fixed-size reply.
 * CallService takes the process-wide lock, connects, checks who is on the other end, then sends
 * and receives against a deadline; the three functions after it only build a request and read the
 * result code. The descriptors are non-blocking, so all waiting happens in poll or in the short
 * sleeps between connection attempts.
 */
#include "common/service_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "common/unique_fd.h"

namespace tavrimesh {
namespace {

using Clock = std::chrono::steady_clock;

std::mutex& ServiceCallLock() {
  static std::mutex lock;
  return lock;
}

// Rounds down to whole milliseconds and never goes below zero, because poll takes a negative
// timeout as waiting forever.
int MsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Connects without blocking; a full accept queue (EAGAIN) is retried until the deadline,
// an absent or dead service fails at once.
TUniqueFd Connect(const std::string& path, Clock::time_point deadline) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for a terminating zero, which the zeroed addr supplies.
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) return {};
  std::memcpy(addr.sun_path, path.data(), path.size());
  for (;;) {
    TUniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return {};
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0) return fd;
    if (errno != EAGAIN && errno != EINTR) return {};
    if (MsUntil(deadline) == 0) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Only root (the installed service) or this user (a service started by hand) may answer.
bool PeerIsTrusted(int fd) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  // A failed query counts as a refusal, and CallService then drops the connection before sending
  // anything.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == 0 || cred.uid == ::geteuid();
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, MsUntil(deadline));
    // Also true when poll reports an error or hang-up; the send or recv that follows then finds
    // the cause.
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

bool SendAll(int fd, const std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < size) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool ReceiveAll(int fd, std::uint8_t* data, std::size_t size, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::recv(fd, data + done, size - done, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(fd, POLLIN, deadline)) return false;
    } else {
      return false;  // end of stream before a whole reply, or an error
    }
  }
  return true;
}

}  // namespace

TServiceMessage CallService(const TServiceClientSettings& settings,
                            const TServiceMessage& request) {
  TServiceMessage reply;
  reply.SetCode(rcNoAnswer);
  std::lock_guard guard(ServiceCallLock());

  TUniqueFd fd = Connect(settings.SocketPath, Clock::now() + settings.Wait);
  if (!fd || !PeerIsTrusted(fd.Get())) return reply;
  // The exchange gets a fresh deadline, so with the default Wait a call can take about 20 seconds,
  // not counting time spent queuing for the lock.
  auto deadline = Clock::now() + settings.Wait;
  // Kept apart from reply so that a partly received message is never returned.
  TServiceMessage received;
  if (!SendAll(fd.Get(), request.Bytes.data(), request.Bytes.size(), deadline)) return reply;
  if (!ReceiveAll(fd.Get(), received.Bytes.data(), received.Bytes.size(), deadline)) return reply;
  return received;
}

std::string GetInstallationId(const TServiceClientSettings& settings) {
  TServiceMessage reply = CallService(settings, *MakeServiceMessage(CodeOf(srInstallationId)));
  return reply.Code() == rcDone ? reply.Text() : std::string();
}

// No answer also gives false, so without a service the check is simply not due.
bool IsUpdateCheckDue(const TServiceClientSettings& settings) {
  return CallService(settings, *MakeServiceMessage(CodeOf(srUpdateCheckDue))).Code() == rcDone;
}

bool AskServiceToStartUpdater(const TServiceClientSettings& settings, std::string_view path) {
  // A path over 255 bytes or with a zero byte yields no message, and no connection is made.
  auto request = MakeServiceMessage(CodeOf(srStartUpdater), path);
  if (!request) return false;
  return CallService(settings, *request).Code() == rcDone;
}

}  // namespace tavrimesh
