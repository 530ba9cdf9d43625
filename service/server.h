// The socket side of the service: one request per connection, complete at 256 bytes.
// All connections are watched at once with poll; complete requests are served one after
// another on this one thread, so a silent client delays nobody and state access stays
// serial. End of stream or the drop time-out before 256 bytes closes the connection
// without a reply; bytes past 256 are ignored. A request that reads a file the client
// names has that file read on a thread of its own, since a file system may never answer;
// the loop serves everyone else meanwhile and replies once the read is done (or drops the
// connection at its time-out).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "common/service_message.h"
#include "common/unique_fd.h"
#include "service/request_handler.h"

namespace tavrimesh::service {

// Collects the bytes of one request.
class TRequestFramer {
 public:
  // Takes what is still missing from `data` and returns how many bytes it took.
  std::size_t Feed(std::span<const std::uint8_t> data);
  bool Complete() const { return FSize == ServiceMessageSize; }
  std::size_t Missing() const { return ServiceMessageSize - FSize; }
  const TServiceMessage& Message() const { return FMessage; }

 private:
  TServiceMessage FMessage;
  std::size_t FSize = 0;
};

struct TServerSettings {
  std::string SocketPath;
  std::chrono::milliseconds DropTimeout{10000};
  // Past this many open connections, new ones wait in the listen queue.
  std::size_t MaxConnections = 128;
  // Reads still running (some may never end); past this many a new one is refused at once.
  int MaxPendingReads = 4;
};

class TServiceServer {
 public:
  TServiceServer(TServerSettings settings, TRequestHandler& handler)
      : FSettings(std::move(settings)), FHandler(handler) {}

  // Binds the socket (mode 0666). A stale socket file is replaced; a live one, or any other
  // file at the path, is an error.
  bool Listen(std::string& error);
  // Serves until `onWake` returns false; it is called whenever `wakeFd` becomes readable.
  void Run(int wakeFd, const std::function<bool()>& onWake);

 private:
  // A file read on its own thread: the thread owns a reference and writes only here.
  struct TPendingRead {
    std::mutex Lock;
    bool Done = false;
    TFileRead Result;
  };
  struct TConnection {
    TUniqueFd Fd;
    TPeer Peer;
    TRequestFramer Framer;
    std::chrono::steady_clock::time_point Deadline;
    std::shared_ptr<TPendingRead> Read;  // set while the request waits for its file
  };
  void Accept();
  // False when the connection is finished (served, ended or failed).
  bool Receive(TConnection& c);
  void Serve(TConnection& c);
  // True when the read is done and the reply sent.
  bool FinishRead(TConnection& c);
  void SendReply(TConnection& c, const TServiceMessage& reply);

  TServerSettings FSettings;
  TRequestHandler& FHandler;
  TUniqueFd FListener;
  std::vector<TConnection> FConnections;
  bool FAcceptPaused = false;
  std::shared_ptr<std::atomic<int>> FReadsRunning = std::make_shared<std::atomic<int>>(0);
};

}  // namespace tavrimesh::service
