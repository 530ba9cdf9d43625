// Fuzz target for the message handling. The first input byte sets how the rest is cut
// into reads; the rest is what one client sends. A complete request is answered by a
// handler over a private state folder, and the reply must keep the protocol's promises.
// The whole input is also read as a state file, whose text must survive a round trip.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "common/signing.h"
#include "service/server.h"
#include "service/updater_starter.h"

namespace {

using namespace tavrimesh;
using namespace tavrimesh::service;

void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

// One state folder for the whole run, removed at exit.
struct TFuzzWorld {
  TFuzzWorld() {
    char tmpl[] = "/tmp/tavrimesh-fuzz-XXXXXX";
    Require(::mkdtemp(tmpl) != nullptr, "temporary folder");
    Dir = tmpl;
    auto key = GenerateKeyPair();
    Require(key.has_value(), "key pair");
    Starter = std::make_unique<TSignedUpdaterStarter>(TSignatureVerifier::FromPem(key->PublicPem),
                                                      Dir + "/staging", "0.1.0");
    Handler = std::make_unique<TRequestHandler>(TStateStore(Dir), *Starter);
  }
  ~TFuzzWorld() {
    Handler.reset();
    Starter.reset();
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  std::string Dir;
  std::unique_ptr<TSignedUpdaterStarter> Starter;
  std::unique_ptr<TRequestHandler> Handler;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFuzzWorld world;

  auto state = ParseState(std::string_view(reinterpret_cast<const char*>(data), size));
  Require(ParseState(PrintState(state)) == state, "state text round trip");

  if (size == 0) return 0;
  const std::size_t chunk = data[0] % 97 + 1;
  TRequestFramer framer;
  std::size_t taken = 0;
  for (std::size_t at = 1; at < size && !framer.Complete(); at += chunk) {
    std::size_t n = std::min(chunk, size - at);
    taken += framer.Feed({data + at, n});
  }
  Require(taken <= ServiceMessageSize, "framer takes at most one message");
  if (!framer.Complete()) return 0;

  const TServiceMessage& request = framer.Message();
  TServiceMessage reply = world.Handler->Handle(request, TPeer{::getuid(), ::getgid(), ::getpid()});
  switch (request.Code()) {
    case 10:
    case 20:
      Require(reply.Code() <= 1, "gate and start answer 0 or 1");
      Require(std::equal(reply.Bytes.begin() + 1, reply.Bytes.end(), request.Bytes.begin() + 1),
              "gate and start keep the request text");
      break;
    case 30:
      Require(reply.Code() == 1 && reply.Text().size() == 51 &&
                  reply.Text().starts_with("sver=500&id="),
              "identifier");
      break;
    case 40:
      Require(reply.Code() == 1, "program folder");
      break;
    default:
      Require(reply == request, "other codes are echoed");
  }
  return 0;
}
