#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "service/state_store.h"
#include "test_folder.h"

namespace tavrimesh::service {
namespace {

using namespace std::chrono;
using test::TTempFolder;

sys_seconds Utc(int y, unsigned m, unsigned d, int h = 0) {
  return sys_days(year_month_day(year(y), month(m), day(d))) + hours(h);
}

TEST(StateDates, DaysSince1899) {
  struct Case {
    sys_seconds t;
    double days;
  };
  const Case cases[] = {
      {Utc(1899, 12, 30), 0.0},
      {Utc(1970, 1, 1), 25569.0},
      {Utc(2000, 1, 1, 12), 36526.5},
      {Utc(1899, 12, 29, 18), -0.25},  // counted straight back, never used in practice
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    EXPECT_DOUBLE_EQ(DaysSince1899(c.t), c.days);
    EXPECT_EQ(floor<seconds>(FromDaysSince1899(c.days) + milliseconds(1)), c.t);
    EXPECT_EQ(ParseDays(FormatDays(c.days)), c.days);
  }
  for (const char* bad : {"", "abc", "1.5x", "nan", "inf", "1e999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseDays(bad));
  }
  // Far outside the clock's range the moment is clamped, not overflowed.
  EXPECT_LT(FromDaysSince1899(-1e300), FromDaysSince1899(0));
  EXPECT_GT(FromDaysSince1899(1e300), FromDaysSince1899(50000));
}

TEST(StateText, ParseKeepsValuesAndSkipsNoise) {
  auto s = ParseState(
      "[Tavrimesh]\r\n"
      "; comment\n"
      "uid=42\n"
      "uidstr=id=0000002A&affid=00000000&affsid=00000000\n"
      "not a value line\n"
      "=no name\n"
      "ProgramDir = /opt/Тавримеш \r\n"
      "uid=43");
  EXPECT_EQ(s.Get("uid"), "43");  // a later duplicate wins
  EXPECT_EQ(s.Get("uidstr"), "id=0000002A&affid=00000000&affsid=00000000");
  EXPECT_EQ(s.Get("ProgramDir"), "/opt/Тавримеш");
  EXPECT_EQ(s.Values().size(), 3u);
  EXPECT_EQ(ParseState(PrintState(s)), s);
  EXPECT_FALSE(s.Set("ProgramDir", "a\nuid=1"));
  EXPECT_EQ(s.Get("ProgramDir"), "/opt/Тавримеш");
}

TEST(StateStore, SaveLoad) {
  TTempFolder dir;
  TStateStore store(dir.Path());
  EXPECT_EQ(store.Load(), TServiceState{});  // no file yet
  TServiceState s;
  s.Set("uptime", "45000.25");
  s.Set("ProgramDir", "/opt/tavrimesh");
  ASSERT_TRUE(store.Save(s));
  EXPECT_EQ(store.Load(), s);
  EXPECT_FALSE(std::filesystem::exists(store.FilePath() + ".tmp"));

  // A state that cannot be read or written is reported, never taken for an empty one.
  TStateStore blocked(dir / "blocked");
  ::mkdir((dir / "blocked").c_str(), 0755);
  ::mkdir(blocked.FilePath().c_str(), 0755);
  EXPECT_FALSE(blocked.Load());
  ::rmdir(blocked.FilePath().c_str());
  ::mkdir((blocked.FilePath() + ".tmp").c_str(), 0755);
  EXPECT_FALSE(blocked.Save(s));
}

// A writer killed at random moments leaves either the old or the new state, never a
// mixture or nothing.
TEST(StateStore, KilledWriterLeavesAWholeState) {
  TTempFolder dir;
  TStateStore store(dir.Path());
  TServiceState a, b;
  a.Set("uid", "1");
  a.Set("uptime", "1.5");
  b.Set("uid", "1");
  b.Set("uptime", "2.5");
  b.Set("ProgramDir", std::string(3000, 'p'));  // large enough to need several writes
  ASSERT_TRUE(store.Save(a));
  for (int round = 0; round < 20; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0;; ++i) store.Save(i % 2 ? a : b);
    }
    std::this_thread::sleep_for(microseconds(300 + 700 * round));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    auto loaded = store.Load();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == a || *loaded == b) << PrintState(*loaded).substr(0, 80);
  }
}

}  // namespace
}  // namespace tavrimesh::service
