// Starts a downloaded updater on a client's behalf, with the service's rights. The request
// text is the path of the file. Only a regular file called "TavrimeshUpdater.exe", owned
// by the calling user or by root, at most MaxUpdaterSize bytes, opened without following
// a link, is considered. It is read once, its signature is checked against the accepted
// key, and the very bytes checked are written to a folder only the service can write; that
// copy is started with an argument vector, a fixed environment, the program folder as its
// current folder and no descriptors but /dev/null on 0, 1 and 2.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/signed_file.h"
#include "service/request_handler.h"

namespace tavrimesh::service {

inline constexpr std::string_view UpdaterFileName = "TavrimeshUpdater.exe";
inline constexpr std::int64_t MaxUpdaterSize = 64ll * 1024 * 1024;

// Reads the file as a candidate updater for `caller` (see above); it may wait on the file
// system, and touches nothing shared.
TFileRead ReadUpdaterCandidate(const std::string& path, uid_t caller);

class TSignedUpdaterStarter : public TUpdaterStarter {
 public:
  // Without a verifier every request is refused. `stagingFolder` is created (mode 0700)
  // when missing. Only an updater whose signed content carries a version newer than
  // `installedVersion` is started, so an old signed updater cannot be replayed.
  TSignedUpdaterStarter(std::optional<TSignatureVerifier> verifier, std::string stagingFolder,
                        std::string installedVersion)
      : FVerifier(std::move(verifier)),
        FStaging(std::move(stagingFolder)),
        FInstalledVersion(std::move(installedVersion)) {}
  ~TSignedUpdaterStarter() override;

  bool Start(std::string_view requestText, const TPeer& peer,
             const std::string& programDir) override;
  TFileReader CandidateReader(std::string_view requestText, const TPeer& peer) const override;
  bool StartRead(std::string_view requestText, const TPeer& peer, const std::string& programDir,
                 const TFileRead& read) override;

  // A new accepted key (the settings were read again); nothing refuses every request.
  void SetVerifier(std::optional<TSignatureVerifier> verifier) { FVerifier = std::move(verifier); }

  // Collects the exit status of started updaters that have ended; the service does not
  // wait for them otherwise.
  void Reap();
  std::size_t RunningCount() const { return FChildren.size(); }

 private:
  std::optional<std::string> WriteCopy(const std::vector<std::uint8_t>& bytes);
  bool Spawn(const std::string& program, const std::string& programDir);

  std::optional<TSignatureVerifier> FVerifier;
  std::string FStaging;
  std::string FInstalledVersion;
  std::vector<pid_t> FChildren;
};

}  // namespace tavrimesh::service
