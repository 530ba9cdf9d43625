// Acts on one complete 256-byte request and builds the 256-byte reply. Callers serve
// requests one after another; the handler itself keeps no state between requests apart
// from what it reads from and writes to the state store.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/service_message.h"
#include "service/state_store.h"

namespace tavrimesh::service {

// Affiliate markers of this build; a distribution may carry other 8-character values.
inline constexpr std::string_view AffiliateMarker = "affid=00000000";
inline constexpr std::string_view SubAffiliateMarker = "affsid=00000000";

// The gate grants a check when more than this has passed since the last granted one.
inline constexpr std::chrono::hours UpdateCheckInterval{23};
inline constexpr std::uint32_t MaxUid = 2147483646;

// The connected client as the kernel reports it.
struct TPeer {
  uid_t Uid = 0;
  gid_t Gid = 0;
  pid_t Pid = 0;
};

// What was read of the file a request names; nothing when it could not be read.
using TFileRead = std::optional<std::vector<std::uint8_t>>;
// Reads it; runs on a thread of its own and touches nothing but its own copies.
using TFileReader = std::function<TFileRead()>;

// Starts the updater a request names; false for every refusal and failure.
class TUpdaterStarter {
 public:
  virtual ~TUpdaterStarter() = default;
  virtual bool Start(std::string_view requestText, const TPeer& peer,
                     const std::string& programDir) = 0;
  // The same in two steps, so that reading a file on a file system that does not answer
  // stalls no other client: the reader (empty: nothing to read, Start alone decides) and
  // then, on the serving thread, the start from what it read.
  virtual TFileReader CandidateReader(std::string_view requestText, const TPeer& peer) const {
    return {};
  }
  virtual bool StartRead(std::string_view requestText, const TPeer& peer,
                         const std::string& programDir, const TFileRead& read) {
    return Start(requestText, peer, programDir);
  }
};

// "id=XXXXXXXX&affid=…&affsid=…" for a uid.
std::string UidText(std::uint32_t uid);
// A uid from the system's random source, uniform in 0 … MaxUid.
std::optional<std::uint32_t> RandomUid();

class TRequestHandler {
 public:
  using TClock = std::function<std::chrono::system_clock::time_point()>;
  using TRandom = std::function<std::optional<std::uint32_t>()>;

  TRequestHandler(
      TStateStore store, TUpdaterStarter& starter,
      TClock clock = [] { return std::chrono::system_clock::now(); }, TRandom random = RandomUid)
      : FStore(std::move(store)),
        FStarter(starter),
        FClock(std::move(clock)),
        FRandom(std::move(random)) {}

  TServiceMessage Handle(const TServiceMessage& request, const TPeer& peer);
  // A request whose work reads a file the client names (request 20) in two steps: the
  // reader, empty when there is nothing to read, and the reply from what it read.
  TFileReader FileReaderFor(const TServiceMessage& request, const TPeer& peer) const;
  TServiceMessage HandleRead(const TServiceMessage& request, const TPeer& peer,
                             const TFileRead& read);

 private:
  bool UpdateCheckGate();
  std::optional<std::string> InstallationId();
  std::string ProgramDir();

  TStateStore FStore;
  TUpdaterStarter& FStarter;
  TClock FClock;
  TRandom FRandom;
};

}  // namespace tavrimesh::service
