#include "service/request_handler.h"

#include <openssl/rand.h>

#include <charconv>
#include <cstdio>

namespace tavrimesh::service {
namespace {

std::optional<std::uint32_t> ParseUid(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::uint32_t v = 0;
  auto r = std::from_chars(text->data(), text->data() + text->size(), v);
  if (r.ec != std::errc() || r.ptr != text->data() + text->size() || v > MaxUid)
    return std::nullopt;
  return v;
}

}  // namespace

std::string UidText(std::uint32_t uid) {
  char hex[9];
  std::snprintf(hex, sizeof(hex), "%08X", static_cast<unsigned>(uid));
  return "id=" + std::string(hex) + "&" + std::string(AffiliateMarker) + "&" +
         std::string(SubAffiliateMarker);
}

std::optional<std::uint32_t> RandomUid() {
  // Rejection keeps the draw uniform: 2^31 - 1 values, and 2^31 is the top bit dropped.
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::uint32_t v = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof(v)) != 1) return std::nullopt;
    v &= 0x7fffffffu;
    if (v <= MaxUid) return v;
  }
  return std::nullopt;
}

TServiceMessage TRequestHandler::Handle(const TServiceMessage& request, const TPeer& peer) {
  TServiceMessage reply = request;
  switch (request.Code()) {
    case CodeOf(srUpdateCheckDue):
      reply.SetCode(UpdateCheckGate() ? rcDone : rcRefused);
      break;
    case CodeOf(srStartUpdater):
      reply.SetCode(FStarter.Start(request.Text(), peer, ProgramDir()) ? rcDone : rcRefused);
      break;
    case CodeOf(srInstallationId): {
      auto id = InstallationId();
      reply = *MakeServiceMessage(id ? rcDone : rcRefused, id.value_or(""));
      break;
    }
    case CodeOf(srProgramDir): {
      std::string dir = ProgramDir();
      if (dir.size() > ServiceMessageTextMax) dir.resize(ServiceMessageTextMax);
      reply = *MakeServiceMessage(rcDone, dir);
      break;
    }
    default:
      break;  // any other code: the request comes back unchanged
  }
  return reply;
}

TFileReader TRequestHandler::FileReaderFor(const TServiceMessage& request,
                                           const TPeer& peer) const {
  if (request.Code() != CodeOf(srStartUpdater)) return {};
  return FStarter.CandidateReader(request.Text(), peer);
}

TServiceMessage TRequestHandler::HandleRead(const TServiceMessage& request, const TPeer& peer,
                                            const TFileRead& read) {
  TServiceMessage reply = request;
  reply.SetCode(FStarter.StartRead(request.Text(), peer, ProgramDir(), read) ? rcDone : rcRefused);
  return reply;
}

// Grants when more than 23 hours have passed since the last grant. A stored moment in the
// future (a clock set back) also grants, so the gate cannot stay shut for years. A grant
// that cannot be stored is refused: otherwise every request would be granted.
bool TRequestHandler::UpdateCheckGate() {
  auto state = FStore.Load();
  if (!state) return false;
  auto now = FClock();
  auto stored = state->Get(UptimeValue);
  auto days = stored ? ParseDays(*stored) : std::nullopt;
  auto last = FromDaysSince1899(days.value_or(0.0));
  auto since = now - last;
  if (since >= std::chrono::system_clock::duration::zero() && since <= UpdateCheckInterval)
    return false;
  state->Set(UptimeValue, FormatDays(DaysSince1899(now)));
  return FStore.Save(*state);
}

// The stored uid, made once when missing. Nothing when a new uid cannot be stored, so a
// client never sees an identifier that would change at the next request.
std::optional<std::string> TRequestHandler::InstallationId() {
  auto state = FStore.Load();
  if (!state) return std::nullopt;
  auto uid = ParseUid(state->Get(UidValue));
  if (!uid) {
    auto fresh = FRandom();
    if (!fresh || *fresh > MaxUid) return std::nullopt;
    state->Set(UidValue, std::to_string(*fresh));
    state->Set(UidStrValue, UidText(*fresh));
    if (!FStore.Save(*state)) return std::nullopt;
    auto reread = FStore.Load();
    uid = reread ? ParseUid(reread->Get(UidValue)) : std::nullopt;
    if (!uid) return std::nullopt;
  }
  return std::string(ServiceProtocolVersion) + "&" + UidText(*uid);
}

std::string TRequestHandler::ProgramDir() {
  auto state = FStore.Load();
  return state ? state->Get(ProgramDirValue).value_or("") : std::string();
}

}  // namespace tavrimesh::service
