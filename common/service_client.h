// The calculator's side of the service socket: one request per connection, bounded waits,
// and one lock for the whole process so that calls from any thread go one at a time.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "common/service_message.h"

namespace tavrimesh {

struct TServiceClientSettings {
  std::string SocketPath;
  // How long a call waits for the service to accept, and then again for the exchange.
  std::chrono::milliseconds Wait{10000};
};

// Sends `request` and returns the service's 256-byte reply. When no complete reply
// arrives (no service, a busy service past the wait, a peer that is neither root nor this
// user, a short reply) the returned message is zero with byte 0 = rcNoAnswer.
TServiceMessage CallService(const TServiceClientSettings& settings, const TServiceMessage& request);

// Request 30: the identifier text when the service answered 1, else empty.
std::string GetInstallationId(const TServiceClientSettings& settings);
// Request 10: true when the service grants the daily automatic check.
bool IsUpdateCheckDue(const TServiceClientSettings& settings);
// Request 20 with the updater's path; false when the path does not fit or the service
// did not start it.
bool AskServiceToStartUpdater(const TServiceClientSettings& settings, std::string_view path);

}  // namespace tavrimesh
