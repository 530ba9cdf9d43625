// The installer's pure rules against small fixtures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "websetup/setup_logic.h"

namespace tavrimesh::websetup {
namespace {

// These tests drive the pure rules with literal inputs, mostly as tables of a named input and its
// expected result that one loop walks. Bytes turns text into the byte vectors that the affiliate
// and sum functions take, and PlainSum gives a second, simpler way to reach an expected sum.
// SCOPED_TRACE names the row in a failure message, so a failed EXPECT still lets the later rows
// run. Apart from one temporary folder used for the path form of FileByteSum, the tests touch
// nothing outside the process.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Adds the characters with no blanking, so a caller passes text whose blanked bytes are already
// written as '0'. Reading them as unsigned char matters: a byte above 0x7f would otherwise be
// negative where char is signed.
std::uint32_t PlainSum(std::string_view s) {
  std::uint32_t sum = 0;
  for (unsigned char c : s) sum += c;
  return sum;
}

TEST(PackVersion, PacksFourPartsModulo256) {
  struct Case {
    const char* text;
    std::uint32_t packed;
  };
  const Case cases[] = {
      {"1.2.3.4", 0x01020304},
      {"0.1.0.0", 0x00010000},
      {"0.0.0.0", 0},
      {"255.255.255.255", 0xffffffff},
      {"256.257.258.511", 0x000102ff},  // each part modulo 256
      {"007.0.0.1", 0x07000001},
      {"999999999.0.0.1", (999999999u % 256) << 24 | 1},
      // parse failures give 0
      {"", 0},
      {"1.2.3", 0},
      {"1.2.3.4.5", 0},
      {"1..3.4", 0},
      {"1.2.3.", 0},
      {".1.2.3", 0},
      {"1.2.3.x", 0},
      {"1.2.3.-4", 0},
      {"+1.2.3.4", 0},
      {" 1.2.3.4", 0},
      {"1.2.3.4 ", 0},
      {"1.2.3.4\r", 0},
      {"1234567890.0.0.0", 0},  // more than a 32-bit part can hold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PackVersion(c.text), c.packed);
  }
  // Keeps PackVersion usable in constant expressions; if it stopped being so, the build would fail
  // here.
  static_assert(PackVersion("1.2.3.4") == 0x01020304);
}

TEST(PackVersion, ComparesAsSigned32Bit) {
  // 128.0.0.0 and above pack to negative numbers: never newer than a small version.
  EXPECT_LT(SignedVersion(PackVersion("200.0.0.0")), SignedVersion(PackVersion("0.1.0.0")));
  EXPECT_LT(SignedVersion(PackVersion("127.255.255.255")),
            SignedVersion(PackVersion("127.255.255.255")) + 1ll);
  EXPECT_GT(SignedVersion(PackVersion("127.0.0.0")), SignedVersion(PackVersion("126.9.9.9")));
  // A three-part version gets ".0" appended, and one that already has four parts comes back
  // unchanged.
  EXPECT_EQ(FourPartVersion("0.1.0"), "0.1.0.0");
  EXPECT_EQ(FourPartVersion("1.2.3.4"), "1.2.3.4");
}

// The order of the result is fixed, affid before affsid, whichever comes first in the data. The
// affsid part keeps its leading '&' even when it stands alone.
TEST(ReadAffiliateIds, TakesEightCharactersAfterEachFirstMarker) {
  using namespace std::string_literals;
  // data and ids are std::string because one row holds zero bytes, which a const char* would cut
  // at the first of them. That row also splits its literal after \x7f, since the E and F that
  // follow would be read as more hex digits.
  struct Case {
    const char* name;
    std::string data;
    std::string ids;
  };
  const Case cases[] = {
      {"none", "no markers here", ""},
      {"affid only", "xxaffid=ABCDEFGHrest", "affid=ABCDEFGH"},
      {"affsid only", "affsid=12345678", "&affsid=12345678"},
      {"both, either order", "affsid=SSSSSSSS..affid=AAAAAAAA", "affid=AAAAAAAA&affsid=SSSSSSSS"},
      {"first occurrence wins", "affid=11111111 affid=22222222", "affid=11111111"},
      {"short at the end", "....affid=abc", "affid=abc"},
      {"marker is the last byte", "affid=", "affid="},
      {"inside binary data",
       "\x7f"
       "ELF\0\0affid=\0\1ZZZZZZ\xff"s,
       "affid=\0\1ZZZZZZ"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAffiliateIds(Bytes(c.data)), c.ids);
  }
}

// "affid=" is six characters long, so blanking begins right after its '='. "affsid=" is seven
// long, so the same offset lands on the '=' itself. In "affid=12345678Zaffsid=87654321Z" the first
// nine bytes take the digits and the Z, the second nine take '=' and the digits, and the last Z
// still counts.
TEST(FileByteSum, BlanksNineBytesSixAfterEachMarker) {
  struct Case {
    const char* name;
    std::string data;
    std::string asSummed;  // the same data with the blanked bytes written as '0'
  };
  const Case cases[] = {
      {"no marker", "hello", "hello"},
      {"affid", "xaffid=ABCDEFGHIJK", "xaffid=000000000JK"},
      // for affsid the offset is the same, so its '=' is blanked too
      {"affsid", "affsid=ABCDEFGHIJ", "affsid000000000IJ"},
      {"both", "affid=12345678Zaffsid=87654321Z", "affid=000000000affsid000000000Z"},
      {"only the first occurrence", "affid=AAAAAAAAAaffid=BBBBBBBBB",
       "affid=000000000affid=BBBBBBBBB"},
      {"marker near the end", "....affid=ABC", "....affid=000"},
      {"marker at the very end", "....affid=", "....affid="},
      {"affsid cut short", "affsid", "affsid"},
      {"affsid near the end", "affsid=", "affsid0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileByteSum(Bytes(c.data)), PlainSum(c.asSummed));
  }
  // The sum wraps modulo 2^32: 2^24 + 1 bytes of 0xff.
  std::vector<std::uint8_t> big((1u << 24) + 1, 0xff);
  EXPECT_EQ(FileByteSum(big), static_cast<std::uint32_t>(255ull * big.size()));
}

TEST(FileByteSum, OfAFile) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("websetup-sum-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = dir / "file.bin";
  EXPECT_EQ(FileByteSum(path), 0u);  // missing
  // The stream is a temporary, destroyed at the end of the statement, so the file exists and is
  // closed before the next line reads it.
  std::ofstream(path, std::ios::binary).flush();
  EXPECT_EQ(FileByteSum(path), 0u);  // empty
  std::ofstream(path, std::ios::binary) << "abc affid=12345678";
  // Blanking starts at index 10, where only eight bytes are left; the ninth lies past the end and
  // adds nothing.
  EXPECT_EQ(FileByteSum(path), PlainSum("abc affid=00000000"));
  EXPECT_EQ(FileByteSum(dir.string()), 0u);  // a folder
  std::filesystem::remove_all(dir);
}

TEST(ParseVersionFile, ReadsTheFourLines) {
  auto info =
      ParseVersionFile("ver=1.2.3.4\nsize=1000\nconsum=4294967295\nurl=example.org/s.exe\n");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Version, "1.2.3.4");
  EXPECT_EQ(info->PackedVersion, 0x01020304u);
  EXPECT_EQ(info->Size, 1000u);
  // 2^32 - 1 is the largest sum that can be read; the table below shows that one more counts as 0.
  EXPECT_EQ(info->ByteSum, 4294967295u);
  EXPECT_EQ(info->Address, "example.org/s.exe");

  struct Case {
    const char* name;
    const char* text;
    bool ok;
    // Compared only in rows with ok set; in the rejected rows the 0 is a filler.
    std::uint32_t byteSum;
  };
  const Case cases[] = {
      {"CRLF, extra lines", "ver=1.0.0.0\r\nsize=5\r\nconsum=7\r\nurl=h/x\r\nmore\n", true, 7},
      {"CR only, no final newline", "ver=1.0.0.0\rsize=5\rconsum=7\rurl=h/x", true, 7},
      {"byte sum missing counts 0", "ver=1.0.0.0\nsize=5\nconsum=\nurl=h\n", true, 0},
      {"byte sum invalid counts 0", "ver=1.0.0.0\nsize=5\nconsum=12x\nurl=h\n", true, 0},
      {"byte sum past 32 bits counts 0", "ver=1.0.0.0\nsize=5\nconsum=4294967296\nurl=h\n", true,
       0},
      {"empty", "", false, 0},
      {"three lines", "ver=1.0.0.0\nsize=5\nconsum=7\n", false, 0},
      {"ver missing", "size=5\nconsum=7\nurl=h\nver=1.0.0.0\n", false, 0},
      {"wrong key", "version=1.0.0.0\nsize=5\nconsum=7\nurl=h\n", false, 0},
      {"key in capitals", "VER=1.0.0.0\nsize=5\nconsum=7\nurl=h\n", false, 0},
      {"leading space", " ver=1.0.0.0\nsize=5\nconsum=7\nurl=h\n", false, 0},
      {"version 0", "ver=0.0.0.0\nsize=5\nconsum=7\nurl=h\n", false, 0},
      {"version unreadable", "ver=1.0.0\nsize=5\nconsum=7\nurl=h\n", false, 0},
      {"version modulo 256 is 0", "ver=256.0.0.0\nsize=5\nconsum=7\nurl=h\n", false, 0},
      {"size 0", "ver=1.0.0.0\nsize=0\nconsum=7\nurl=h\n", false, 0},
      {"size empty", "ver=1.0.0.0\nsize=\nconsum=7\nurl=h\n", false, 0},
      {"size negative", "ver=1.0.0.0\nsize=-5\nconsum=7\nurl=h\n", false, 0},
      {"size not a number", "ver=1.0.0.0\nsize=5k\nconsum=7\nurl=h\n", false, 0},
      {"size too big", "ver=1.0.0.0\nsize=99999999999999999999\nconsum=7\nurl=h\n", false, 0},
      {"consum key wrong", "ver=1.0.0.0\nsize=5\nchecksum=7\nurl=h\n", false, 0},
      {"address empty", "ver=1.0.0.0\nsize=5\nconsum=7\nurl=\n", false, 0},
      {"url line missing", "ver=1.0.0.0\nsize=5\nconsum=7\n\n", false, 0},
      {"blank line between", "ver=1.0.0.0\n\nsize=5\nconsum=7\nurl=h\n", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = ParseVersionFile(c.text);
    // ASSERT leaves the test on a mismatch, so the next lines never dereference an empty optional.
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(parsed->ByteSum, c.byteSum);
    }
  }
}

// The version is padded to eight digits, and both '&' stay when there are no identifiers, which
// gives "&&rnd=0".
TEST(BuildQuery, VersionInHexThenIdsThenRandom) {
  EXPECT_EQ(BuildQuery(0x00010000, "", 0), "?ISetupVer=00010000&&rnd=0");
  EXPECT_EQ(BuildQuery(0xfe0a0b0c, "affid=ABCDEFGH&affsid=12345678", 99999998),
            "?ISetupVer=FE0A0B0C&affid=ABCDEFGH&affsid=12345678&rnd=99999998");
}

// The last dot of the file name decides, so Setup.tar.gz becomes Setup.tar2.gz. A dot that begins
// the name does not start an extension, and .hidden gets the mark at its end.
TEST(InsertBeforeExtension, PutsTheMarkBeforeTheFileNamesExtension) {
  struct Case {
    const char* path;
    const char* result;
  };
  const Case cases[] = {
      {"/tmp/x/TavrimeshSetup.exe", "/tmp/x/TavrimeshSetup2.exe"},
      // a dot in a folder name must not move the mark into the folder
      {"/tmp/a.b/tavrimesh-setup-Q1w.e2/TavrimeshSetup.exe",
       "/tmp/a.b/tavrimesh-setup-Q1w.e2/TavrimeshSetup2.exe"},
      {"/tmp/a.b/Setup", "/tmp/a.b/Setup2"},
      {"/tmp/a.b/Setup.tar.gz", "/tmp/a.b/Setup.tar2.gz"},
      {"/tmp/.hidden", "/tmp/.hidden2"},
      {"Setup.exe", "Setup2.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(InsertBeforeExtension(c.path, "2"), c.result);
  }
}

}  // namespace
}  // namespace tavrimesh::websetup
