// The service's persistent state: a small INI file in the state folder, read for every
// request and replaced atomically (temporary file, flush, rename) whenever it changes, so
// a crash at any moment leaves either the old or the new file.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrimesh::service {

inline constexpr std::string_view StateFileName = "state.ini";
inline constexpr std::string_view StateSection = "[Tavrimesh]";

// Value names.
inline constexpr std::string_view UptimeValue = "uptime";  // last granted check, UTC
inline constexpr std::string_view UidValue = "uid";
inline constexpr std::string_view UidStrValue = "uidstr";
inline constexpr std::string_view ProgramDirValue = "ProgramDir";  // written by the installation

// Date-times are stored as days since 30 Dec 1899 00:00 UTC, the time as the fraction.
double DaysSince1899(std::chrono::system_clock::time_point t);
std::chrono::system_clock::time_point FromDaysSince1899(double days);
std::string FormatDays(double days);
// Nothing for text that is not a finite number.
std::optional<double> ParseDays(std::string_view text);

// Name/value pairs in file order; values the service does not know are kept as they are.
class TServiceState {
 public:
  std::optional<std::string> Get(std::string_view name) const;
  // False (state unchanged) for a value holding a line break or a zero byte.
  bool Set(std::string_view name, std::string_view value);

  const std::vector<std::pair<std::string, std::string>>& Values() const { return FValues; }
  friend bool operator==(const TServiceState&, const TServiceState&) = default;

 private:
  std::vector<std::pair<std::string, std::string>> FValues;
};

// Lines "name = value" (split at the first "=", blanks around both trimmed); section lines,
// comments and lines without
// "=" are skipped, a later duplicate replaces an earlier value.
TServiceState ParseState(std::string_view text);
std::string PrintState(const TServiceState& state);

class TStateStore {
 public:
  explicit TStateStore(std::string folder) : FFolder(std::move(folder)) {}
  const std::string& Folder() const { return FFolder; }
  std::string FilePath() const;

  // An absent file is an empty state; nothing when the file exists but cannot be read
  // whole (not a regular file, or past 64 KiB: such a file is left as it is).
  std::optional<TServiceState> Load() const;
  bool Save(const TServiceState& state) const;

 private:
  std::string FFolder;
};

}  // namespace tavrimesh::service
