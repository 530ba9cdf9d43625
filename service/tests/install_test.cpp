/*
 * Checks the way from command line to installed service: switches are parsed into a command and
 * options, words are quoted into unit text, and the install and uninstall steps run on a temporary
 * folder. In the install fixture a shell script takes the place of systemctl and logs its
 * arguments, and string streams carry the question and its answer. The tests can therefore compare
 * the exact order of systemctl calls without touching the system's own units.
 */
#include "service/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "service/command_line.h"
#include "test_folder.h"

namespace tavrimesh::service {
namespace {

using test::TTempFolder;

TEST(CommandLine, Switches) {
  struct Case {
    std::vector<std::string> args;
    TServiceCommand command;
    bool silent;
    bool error;
  };
  // A switch starts with one slash or one dash, in upper or lower case; a bare word, two dashes or
  // an extra letter is an error. Long options need a usable value, so a missing or empty one is
  // refused, as are 0 and 20x for the timeout.
  const Case cases[] = {
      {{}, scRun, false, false},
      {{"/INSTALL"}, scInstall, false, false},
      {{"-install", "/SILENT"}, scInstall, true, false},
      {{"-UNINSTALL", "-silent"}, scUninstall, true, false},
      {{"/Uninstall"}, scUninstall, false, false},
      {{"INSTALL"}, scRun, false, true},
      {{"--install"}, scRun, false, true},
      {{"/INSTALLX"}, scRun, false, true},
      {{"--socket"}, scRun, false, true},
      {{"--drop-timeout-ms", "0"}, scRun, false, true},
      {{"--drop-timeout-ms", "20x"}, scRun, false, true},
      {{"--socket="}, scRun, false, true},
      {{"--silent=yes"}, scRun, false, true},
      {{"--socket=/tmp/s", "/INSTALL"}, scInstall, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    auto cl = ParseCommandLine(c.args);
    EXPECT_EQ(!cl.Error.empty(), c.error);
    // After an error only the presence of the message counts; the other columns are not compared.
    if (c.error) continue;
    EXPECT_EQ(cl.Command, c.command);
    EXPECT_EQ(cl.Silent, c.silent);
  }
  auto cl = ParseCommandLine({"--socket", "/tmp/s", "--state-dir", "/tmp/st", "--public-key",
                              "/tmp/k.pem", "--drop-timeout-ms", "200", "--unit-dir", "/tmp/u"});
  EXPECT_EQ(cl.Options.SocketPath, "/tmp/s");
  EXPECT_EQ(cl.Options.StateDir, "/tmp/st");
  EXPECT_EQ(cl.Options.PublicKey, "/tmp/k.pem");
  EXPECT_EQ(cl.Options.DropTimeout.count(), 200);
  EXPECT_EQ(cl.Options.UnitDir, "/tmp/u");
  // The unit repeats the service's own settings, not the installer's.
  EXPECT_EQ(cl.Overrides,
            (std::vector<std::string>{"--socket", "/tmp/s", "--state-dir", "/tmp/st",
                                      "--public-key", "/tmp/k.pem", "--drop-timeout-ms", "200"}));
  // "--name=value" is "--name value", and the unit gets them as two words.
  auto joined = ParseCommandLine({"--socket=/tmp/a=b", "--drop-timeout-ms=300"});
  EXPECT_EQ(joined.Error, "");
  // Only the first equals sign splits the word, so the path keeps its own.
  EXPECT_EQ(joined.Options.SocketPath, "/tmp/a=b");
  EXPECT_EQ(joined.Overrides,
            (std::vector<std::string>{"--socket", "/tmp/a=b", "--drop-timeout-ms", "300"}));
}

TEST(Unit, Text) {
  // Every word is quoted, so the space in "my dir" does not split the path. systemd expands % and
  // $ in ExecStart, so both are doubled to stay literal, and the inner quote gets a backslash.
  auto text = UnitText({"/opt/my dir/tavrimesh-service", "--state-dir", "/var/100%$x\"q"});
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("Description=Служба обновлений и реестра для программы Tavrimesh\n"),
            std::string::npos);
  EXPECT_NE(text->find("RefuseManualStop=yes\n"), std::string::npos);
  EXPECT_NE(text->find("Restart=on-failure\n"), std::string::npos);
  EXPECT_NE(text->find("ExecStart=\"/opt/my dir/tavrimesh-service\" \"--state-dir\" "
                       "\"/var/100%%$$x\\\"q\"\n"),
            std::string::npos)
      << *text;
  // A line break would end the ExecStart line and turn the rest into a directive of its own, so no
  // text is made at all.
  EXPECT_FALSE(UnitText({"/bin/x", "a\nExecStartPre=/bin/evil"}));
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((Dir / "units").c_str(), 0755);
    // The script appends one line per call, which keeps the calls in order.
    test::WriteText(Dir / "systemctl", "#!/bin/sh\necho \"$@\" >> " + (Dir / "calls") + "\n", 0755);
    Ctx.Options.UnitDir = Dir / "units";
    Ctx.Options.Systemctl = Dir / "systemctl";
    Ctx.ExecStart = {"/usr/bin/tavrimesh-service"};
    Ctx.In = &In;
    Ctx.Out = &Out;
  }
  std::string Unit() const { return Dir / "units/TavrimeshUpService.service"; }

  TTempFolder Dir;
  std::istringstream In;
  std::ostringstream Out;
  TInstallContext Ctx;
};

TEST_F(Install, SilentInstallThenUninstall) {
  Ctx.Silent = true;
  ASSERT_EQ(InstallService(Ctx), 0) << Out.str();
  EXPECT_NE(test::ReadText(Unit()).find("ExecStart=\"/usr/bin/tavrimesh-service\"\n"),
            std::string::npos);
  // The reload comes first so that systemd knows the new unit before it is enabled and started.
  EXPECT_EQ(test::ReadText(Dir / "calls"),
            "daemon-reload\nenable TavrimeshUpService.service\nstart TavrimeshUpService.service\n");
  EXPECT_EQ(Out.str(), "");

  // A fresh log leaves only the calls of the uninstall to compare.
  std::filesystem::remove(Dir / "calls");
  ASSERT_EQ(UninstallService(Ctx), 0) << Out.str();
  EXPECT_FALSE(std::filesystem::exists(Unit()));
  // With RefuseManualStop=yes in the unit, systemd rejects a plain stop, so the main process is
  // sent SIGTERM instead.
  EXPECT_EQ(test::ReadText(Dir / "calls"),
            "disable TavrimeshUpService.service\n"
            "kill --kill-whom=main --signal=SIGTERM TavrimeshUpService.service\n"
            "daemon-reload\n");
}

TEST_F(Install, AsksFirstWhenNotSilent) {
  In.str("n\n");
  // A refusal returns 1 before the unit is written or systemctl is called.
  EXPECT_EQ(InstallService(Ctx), 1);
  EXPECT_FALSE(std::filesystem::exists(Unit()));
  EXPECT_FALSE(std::filesystem::exists(Dir / "calls"));
  // Reading the first answer may have set the end-of-file flag, and new text alone would not clear
  // it.
  In.clear();
  In.str("y\n");
  EXPECT_EQ(InstallService(Ctx), 0);
  EXPECT_TRUE(std::filesystem::exists(Unit()));
  EXPECT_NE(Out.str().find("[y/N]"), std::string::npos);
  In.clear();
  In.str("");  // no answer at all counts as no
  EXPECT_EQ(UninstallService(Ctx), 1);
  EXPECT_TRUE(std::filesystem::exists(Unit()));
}

TEST_F(Install, FailingSystemctlIsReported) {
  Ctx.Silent = true;
  test::WriteText(Dir / "systemctl", "#!/bin/sh\nexit 1\n", 0755);
  EXPECT_EQ(InstallService(Ctx), 1);
  // The first failure was a command that ran and returned 1; this one cannot be run at all.
  Ctx.Options.Systemctl = Dir / "missing";
  EXPECT_EQ(InstallService(Ctx), 1);
}

}  // namespace
}  // namespace tavrimesh::service
