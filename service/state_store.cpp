#include "service/state_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>

#include "common/unique_fd.h"
#include "common/write_all.h"

namespace tavrimesh::service {
namespace {

using namespace std::chrono;

// 1 Jan 1970 counted from 30 Dec 1899.
constexpr double UnixEpochDays = 25569.0;
constexpr double SecondsPerDay = 86400.0;
// A state file is a few hundred bytes; a larger one is not read past this.
constexpr std::size_t MaxStateFileSize = 64 * 1024;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

}  // namespace

double DaysSince1899(system_clock::time_point t) {
  double seconds = duration<double>(round<milliseconds>(t.time_since_epoch())).count();
  return UnixEpochDays + seconds / SecondsPerDay;
}

system_clock::time_point FromDaysSince1899(double days) {
  // Clamp far outside the clock's range (year ±292) instead of overflowing.
  double seconds = (days - UnixEpochDays) * SecondsPerDay;
  constexpr double limit = 9.0e9;
  seconds = std::fmax(-limit, std::fmin(limit, seconds));
  // Whole milliseconds: a double of about 45000 days is exact to a microsecond, so
  // rounding gives back the moment that was stored.
  return system_clock::time_point(round<milliseconds>(duration<double>(seconds)));
}

std::string FormatDays(double days) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof(buf), days);
  return std::string(buf, r.ptr);
}

std::optional<double> ParseDays(std::string_view text) {
  text = Trim(text);
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::optional<std::string> TServiceState::Get(std::string_view name) const {
  for (const auto& [n, v] : FValues)
    if (n == name) return v;
  return std::nullopt;
}

bool TServiceState::Set(std::string_view name, std::string_view value) {
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  for (auto& [n, v] : FValues)
    if (n == name) {
      v = value;
      return true;
    }
  FValues.emplace_back(name, value);
  return true;
}

TServiceState ParseState(std::string_view text) {
  TServiceState state;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '[' || line.front() == ';' || line.front() == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = Trim(line.substr(0, eq));
    if (name.empty()) continue;
    state.Set(name, Trim(line.substr(eq + 1)));
  }
  return state;
}

std::string PrintState(const TServiceState& state) {
  std::string out(StateSection);
  out += '\n';
  for (const auto& [n, v] : state.Values()) out += n + "=" + v + "\n";
  return out;
}

std::string TStateStore::FilePath() const { return FFolder + "/" + std::string(StateFileName); }

std::optional<TServiceState> TStateStore::Load() const {
  TUniqueFd fd(::open(FilePath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd) {
    if (errno == ENOENT) return TServiceState{};
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // A state that cannot be read whole is no state: what was read would lose values (the
  // uid among them) and be written back over the file. Such a file is kept as it is.
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > MaxStateFileSize)
    return std::nullopt;
  std::string text(MaxStateFileSize + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    ssize_t n = ::read(fd.Get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > MaxStateFileSize) return std::nullopt;  // grew while being read
  text.resize(got);
  return ParseState(text);
}

bool TStateStore::Save(const TServiceState& state) const {
  const std::string target = FilePath();
  const std::string temp = target + ".tmp";
  ::unlink(temp.c_str());  // a leftover of an interrupted write
  TUniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!fd) return false;
  bool ok = WriteAll(fd.Get(), PrintState(state)) && ::fsync(fd.Get()) == 0;
  ok = (::close(fd.Release()) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  TUniqueFd dir(::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.Get());
  return true;
}

}  // namespace tavrimesh::service
