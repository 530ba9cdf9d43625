/*
 * Drives TRequestHandler with whole messages over a real temporary state folder, while the clock,
 * the uid source and the updater starter are replaced by members of the fixture. A test moves Now,
 * sets NextUid or rewrites state.ini, sends a code, and then checks the reply and what was stored.
 * The state is read back through a fresh store, so the checks cover the file and not something
 * held in memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "service/request_handler.h"
#include "test_folder.h"

namespace tavrimesh::service {
namespace {

using namespace std::chrono;
using test::TTempFolder;

// Takes the place of the real starter: it keeps what the handler passed on and returns Answer, so
// no process is started.
class RecordingStarter : public TUpdaterStarter {
 public:
  bool Start(std::string_view text, const TPeer& peer, const std::string& programDir) override {
    Texts.emplace_back(text);
    LastPeer = peer;
    LastProgramDir = programDir;
    return Answer;
  }
  std::vector<std::string> Texts;
  TPeer LastPeer;
  std::string LastProgramDir;
  bool Answer = true;
};

class Handler : public ::testing::Test {
 protected:
  TServiceMessage Ask(std::uint8_t code, std::string_view text = {}) {
    return H.Handle(*MakeServiceMessage(code, text), Peer);
  }
  TServiceState State() { return *TStateStore(Dir.Path()).Load(); }

  TTempFolder Dir;
  system_clock::time_point Now = sys_days(2024y / March / 10) + 9h;
  std::uint32_t NextUid = 0x2A;
  int Draws = 0;
  RecordingStarter Starter;
  TPeer Peer{1000, 1000, 4242};
  // H stays after Dir and Starter because its initializer uses them and members are built in
  // declaration order. Both lambdas read the fixture at each call, so a test changes the time or
  // the next uid by assigning a member.
  TRequestHandler H{TStateStore(Dir.Path()), Starter, [this] { return Now; },
                    [this] {
                      ++Draws;
                      return std::optional<std::uint32_t>(NextUid);
                    }};
};

TEST_F(Handler, UpdateCheckGate) {
  struct Step {
    const char* note;
    system_clock::duration advance;
    std::uint8_t reply;
  };
  // The advances add up on one handler. After the first grant, 22h and then 22h + 1h = 23h are
  // refused, and 1ms more is granted, so the limit itself still refuses. A refusal must not move
  // the stored moment, or the 1ms step would fail.
  const Step steps[] = {
      {"first request on a fresh state", 0h, 1},
      {"again at once", 0h, 0},
      {"22 hours later", 22h, 0},
      {"exactly 23 hours after the grant", 1h, 0},
      {"just past 23 hours", 1ms, 1},
      {"a day later", 24h, 1},
      {"clock set back a week: the stored moment lies ahead", -7 * 24h, 1},
      {"an hour after that grant", 1h, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.note);
    Now += s.advance;
    auto reply = Ask(10, "kept text");
    EXPECT_EQ(reply.Code(), s.reply);
    EXPECT_EQ(reply.Text(), "kept text");
  }
  // The last grant is what is stored.
  EXPECT_NEAR(*ParseDays(*State().Get("uptime")), DaysSince1899(Now - 1h), 1e-6);
}

TEST_F(Handler, GateReadsWhatIsStored) {
  struct Case {
    const char* uptime;
    std::uint8_t reply;
  };
  const Case cases[] = {
      {"0", 1},
      {"not a date", 1},  // an unreadable moment counts as never
      {"99999", 1},       // year 2173: ahead of the clock
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uptime);
    // Rewriting the file before each request keeps the grant of one case from deciding the next.
    test::WriteText(Dir / "state.ini", std::string("[Tavrimesh]\nuptime=") + c.uptime + "\n");
    EXPECT_EQ(Ask(10).Code(), c.reply);
  }
  test::WriteText(Dir / "state.ini",
                  "[Tavrimesh]\nuptime=" + FormatDays(DaysSince1899(Now - 2h)) + "\nuid=7\n");
  EXPECT_EQ(Ask(10).Code(), 0);
  EXPECT_EQ(State().Get("uid"), "7");
}

TEST_F(Handler, GrantThatCannotBeStoredIsRefused) {
  ::mkdir((Dir / "state.ini.tmp").c_str(), 0755);  // blocks the atomic write
  // Granting without storing would let every later request through as well, so both answers are 0.
  // An identifier that cannot be stored could not stay the same, so it is withheld too.
  EXPECT_EQ(Ask(10).Code(), 0);
  EXPECT_EQ(Ask(10).Code(), 0);
  EXPECT_EQ(Ask(30).Code(), 0);
  EXPECT_EQ(Ask(30).Text(), "");
}

TEST_F(Handler, InstallationIdIsMadeOnceAndStaysTheSame) {
  const char* expected = "sver=500&id=0000002A&affid=00000000&affsid=00000000";
  auto first = Ask(30, "ignored");
  EXPECT_EQ(first.Code(), 1);
  EXPECT_EQ(first.Text(), expected);
  // The uid is stored in decimal and sent as eight hex digits: 0x2A is 42 and prints as 0000002A.
  EXPECT_EQ(State().Get("uid"), "42");
  EXPECT_EQ(State().Get("uidstr"), "id=0000002A&affid=00000000&affsid=00000000");
  // A new draw would now give another id, so equal replies show that the stored one is used.
  NextUid = 0x7FFFFFFE;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask(30).Text(), expected);
  EXPECT_EQ(Draws, 1);

  // A uid written by an earlier run; the largest one prints as 7FFFFFFE.
  test::WriteText(Dir / "state.ini", "uid=2147483646\n");
  EXPECT_EQ(Ask(30).Text(), "sver=500&id=7FFFFFFE&affid=00000000&affsid=00000000");
}

// A state past what is read whole would lose values and get a new uid if read in part and
// written back: it is refused and kept exactly as it is.
TEST_F(Handler, AStateTooLargeToReadWholeIsKept) {
  std::string big = "[Tavrimesh]\n";
  while (big.size() <= 64 * 1024) big += "note=" + std::string(100, 'n') + "\n";
  // Placed after the first 64 KiB, where a partial read would miss it and draw a new uid.
  big += "uid=42\n";
  test::WriteText(Dir / "state.ini", big);
  EXPECT_EQ(Ask(30).Code(), 0);
  EXPECT_EQ(Ask(10).Code(), 0);
  EXPECT_EQ(Draws, 0);
  EXPECT_EQ(test::ReadText(Dir / "state.ini"), big);
}

TEST_F(Handler, RandomUidsStayInRange) {
  for (int i = 0; i < 1000; ++i) {
    auto v = RandomUid();
    ASSERT_TRUE(v);
    EXPECT_LE(*v, MaxUid);
  }
  EXPECT_EQ(UidText(0), "id=00000000&affid=00000000&affsid=00000000");
}

TEST_F(Handler, ProgramDir) {
  EXPECT_EQ(Ask(40).Code(), 1);
  EXPECT_EQ(Ask(40).Text(), "");
  test::WriteText(Dir / "state.ini", "[Tavrimesh]\nProgramDir=/opt/Тавримеш\n");
  EXPECT_EQ(Ask(40).Text(), "/opt/Тавримеш");
  test::WriteText(Dir / "state.ini", "ProgramDir=/" + std::string(300, 'd') + "\n");
  // The slash and 300 letters make 301 bytes; the reply carries the first 255, the slash and 254
  // letters.
  EXPECT_EQ(Ask(40).Text(), "/" + std::string(254, 'd'));
}

TEST_F(Handler, StartUpdaterPassesTextPeerAndFolder) {
  test::WriteText(Dir / "state.ini", "ProgramDir=/opt/tavrimesh\n");
  auto reply = Ask(20, "/tmp/TavrimeshUpdater.exe");
  EXPECT_EQ(reply.Code(), 1);
  EXPECT_EQ(reply.Text(), "/tmp/TavrimeshUpdater.exe");
  EXPECT_EQ(Starter.LastPeer.Uid, 1000u);
  EXPECT_EQ(Starter.LastProgramDir, "/opt/tavrimesh");
  Starter.Answer = false;
  EXPECT_EQ(Ask(20, "/tmp/TavrimeshUpdater.exe").Code(), 0);
}

TEST_F(Handler, OtherCodesAreEchoed) {
  // These are the neighbours of the handled codes 10, 20, 30 and 40, and both ends of the byte
  // range.
  for (int code : {0, 1, 11, 19, 21, 31, 39, 41, 100, 254, 255}) {
    SCOPED_TRACE(code);
    TServiceMessage m;
    for (std::size_t i = 0; i < m.Bytes.size(); ++i)
      m.Bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    m.SetCode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(H.Handle(m, Peer), m);
  }
  EXPECT_TRUE(Starter.Texts.empty());
  EXPECT_EQ(Draws, 0);
}

}  // namespace
}  // namespace tavrimesh::service
