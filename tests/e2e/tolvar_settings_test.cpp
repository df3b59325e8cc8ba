// tolvar's settings across runs: the stored switch string, never the
// credentials, -0 and -q neither reading nor writing it, and a save that
// fails without changing the exit code. The runs are scripted (-q -0- reads
// and writes the ini file like an interactive run) and carry retries without
// a time-out, so the settings check stops them with exit code 1 and one
// message line, whose line end tells whether a stored -lu took effect.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/process_runner.h"
#include "tolvar_copy.h"

namespace tolvar_settings_test {

using e2e::ReadFile;
using e2e::RunTolvarCopy;
using e2e::Target;
using e2e::TempDir;
using e2e::TolvarCopyIniPath;

// "Retrys (再試行) 回数を指定した場合 TimeOut (時間待ち上限) を設定してください." as the
// target shows it: Shift_JIS bytes on Windows, the locale's UTF-8 on Linux.
std::string CheckLine() {
  if (Target::Current().IsWindows()) {
    return "Retrys (\x8D\xC4\x8E\x8E\x8Ds) \x89\xF1\x90\x94\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xBD\x8F\xEA\x8D\x87 "
           "TimeOut (\x8E\x9E\x8A\xD4\x91\xD2\x82\xBF\x8F\xE3\x8C\xC0) \x82\xF0\x90\xDD\x92\xE8\x82\xB5\x82\xC4"
           "\x82\xAD\x82\xBE\x82\xB3\x82\xA2.";
  }
  return "Retrys (再試行) 回数を指定した場合 TimeOut (時間待ち上限) を設定してください.";
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(TolvarSettingsTest, StoredSwitchesTakeEffectOnTheNextRun) {
  TempDir dir;
  auto r = RunTolvarCopy(dir, {"-q", "-0-", "-u", "http://h/x", "-r", "http://ref/", "-xu", "usr-4711", "-xp",
                               "pwd-0815", "-a", "007", "-fm", "POST", "-fs", "a b", "-lu"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, CheckLine() + "\n");
  const std::string ini = ReadFile(TolvarCopyIniPath(dir));
  const std::string stored = "CommandLine=\"-lu -u \"http://h/x\" -r \"http://ref/\" -a 7 -fm POST -fs \"a b\" \"";
  EXPECT_TRUE(Has(ini, stored)) << ini;
  EXPECT_FALSE(Has(ini, "usr-4711")) << ini;
  EXPECT_FALSE(Has(ini, "pwd-0815")) << ini;

  // No switches at all: the stored -lu ends the line in LF, and the same
  // string is saved again.
  r = RunTolvarCopy(dir, {"-q", "-0-"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, CheckLine() + "\n");
  EXPECT_TRUE(Has(ReadFile(TolvarCopyIniPath(dir)), stored));

  // The command line goes on top of the stored switches.
  r = RunTolvarCopy(dir, {"-?", "-a", "3"});
  EXPECT_EQ(r.exit_code, 1);
  const std::string page = ReadFile(dir.path() + "/tolvara.htm");
  EXPECT_TRUE(Has(page, ": http://h/x</TR>\r\n")) << page;
  EXPECT_TRUE(Has(page, ": http://ref/</TR>\r\n"));
  EXPECT_TRUE(Has(page, ": POST</TR>\r\n"));
  EXPECT_TRUE(Has(page, ": 3</TR>\r\n"));
  EXPECT_FALSE(Has(page, "usr-4711"));
  EXPECT_TRUE(Has(ReadFile(TolvarCopyIniPath(dir)), " -a 3 -fm POST "));
}

TEST(TolvarSettingsTest, ZeroAndQuietNeitherReadNorWriteTheIniFile) {
  TempDir dir;
  auto r = RunTolvarCopy(dir, {"-q", "-0-", "-u", "http://h/x", "-lu", "-a", "1"});
  const std::string seeded = ReadFile(TolvarCopyIniPath(dir));
  ASSERT_TRUE(Has(seeded, "-lu -u \"http://h/x\"")) << seeded;

  for (const char* ignore : {"-0", "-q"}) {
    r = RunTolvarCopy(dir, {"-q", ignore, "-u", "http://other/", "-a", "9"});
    EXPECT_EQ(r.exit_code, 1) << ignore;
    // The stored -lu was not read: the platform's own line end (which on
    // Linux is LF anyway; the ini file's content tells there).
    EXPECT_EQ(r.err, CheckLine() + (Target::Current().IsWindows() ? "\r\n" : "\n")) << ignore;
    EXPECT_EQ(ReadFile(TolvarCopyIniPath(dir)), seeded) << ignore;
  }
  // -q -0-: read and written again.
  r = RunTolvarCopy(dir, {"-q", "-0-", "-a", "2"});
  EXPECT_EQ(r.err, CheckLine() + "\n");
  EXPECT_TRUE(Has(ReadFile(TolvarCopyIniPath(dir)), "-lu -u \"http://h/x\" -a 2 "));
  // -0 also keeps the help run from reading the stored URL.
  r = RunTolvarCopy(dir, {"-?", "-0"});
  EXPECT_FALSE(Has(ReadFile(dir.path() + "/tolvara.htm"), "http://h/x"));
}

TEST(TolvarSettingsTest, FailedSaveIsReportedAndKeepsTheExitCode) {
  if (Target::Current().IsWindows()) GTEST_SKIP() << "the failed save shows a modal box that waits for a user";
  TempDir dir;
  e2e::RunSpec run = e2e::TolvarCopyRun(dir, {"-q", "-0-", "-u", "http://h/", "-lu", "-a", "1"});
  std::string ini;
  if (Target::Current().IsWindows()) {
    // A directory in the ini file's place (as root a read-only file would
    // still be written). The message goes to a box, not to standard error.
    ini = TolvarCopyIniPath(dir);
    std::filesystem::create_directory(ini);
  } else {
    // The settings folder would have to lie below a regular file.
    dir.WriteFile("plain", "");
    run.env["XDG_CONFIG_HOME"] = dir.path() + "/plain/cfg";
    ini = dir.path() + "/plain/cfg/tolvar.ini";
  }
  auto r = RunTolvarCopy(dir, run);
  EXPECT_EQ(r.exit_code, 1);
  const std::string message = ini + " に書き込めません: Can't save options to ini file.\n";
  if (Target::Current().IsWindows()) {
    EXPECT_EQ(r.err, CheckLine() + "\n");
  } else {
    EXPECT_EQ(r.err, CheckLine() + "\n" + message);
  }
  run.args = {"-?", "-lu"};
  r = RunTolvarCopy(dir, run);
  EXPECT_EQ(r.exit_code, 1);
  if (!Target::Current().IsWindows()) {
    EXPECT_TRUE(Has(r.err, message)) << r.err;
  }
}

TEST(TolvarSettingsTest, ReadOnlyIniFileIsReportedOnLinux) {
  if (Target::Current().IsWindows()) GTEST_SKIP() << "Wine as root writes a read-only file anyway";
  TempDir dir;
  auto r = RunTolvarCopy(dir, {"-?", "-u", "http://h/"});
  ASSERT_EQ(r.exit_code, 1);
  chmod(TolvarCopyIniPath(dir).c_str(), 0444);
  r = RunTolvarCopy(dir, {"-?", "-lu"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.err, "tolvar.ini に書き込めません: Can't save options to ini file.\n")) << r.err;
  chmod(TolvarCopyIniPath(dir).c_str(), 0644);
}

// Regression: a program path with a blank followed by "-b..." (or "/b...")
// planted a body file, which every later run used and saved again.
TEST(TolvarSettingsTest, ProgramPathWithBlankPlantsNoSwitch) {
  TempDir dir;
  const Target& t = Target::Current();
  std::filesystem::create_directories(dir.path() + "/q -bX");
  const std::string exe = dir.path() + (t.IsWindows() ? "/q -bX/tolvar.exe" : "/q -bX/tolvar");
  std::filesystem::copy_file(t.ProgramPath("tolvar"), exe);
  const std::string ini = t.IsWindows() ? dir.path() + "/q -bX/tolvar.ini" : TolvarCopyIniPath(dir);
  for (int run = 0; run < 2; ++run) {
    auto r = t.RunPath(exe, e2e::TolvarCopyRun(dir, {"-?", "-u", "http://h/"}));
    EXPECT_EQ(r.exit_code, 1);
    const std::string stored = ReadFile(ini);
    EXPECT_TRUE(Has(stored, "CommandLine=\"-u \"http://h/\" \"")) << stored;
    EXPECT_FALSE(Has(stored, "-b")) << stored;
  }
}

// Regression: a password inside the URL was saved and shown on the page.
TEST(TolvarSettingsTest, PasswordInUrlNeitherSavedNorShown) {
  TempDir dir;
  auto r = RunTolvarCopy(dir, {"-?", "-u", "http://alice:s3cret@h/x"});
  EXPECT_EQ(r.exit_code, 1);
  const std::string ini = ReadFile(TolvarCopyIniPath(dir));
  EXPECT_TRUE(Has(ini, "CommandLine=\"-u \"http://h/x\" \"")) << ini;
  EXPECT_FALSE(Has(ini, "s3cret")) << ini;
  EXPECT_FALSE(Has(ini, "alice")) << ini;
  const std::string page = ReadFile(dir.path() + "/tolvara.htm");
  EXPECT_TRUE(Has(page, ": http://h/x</TR>\r\n"));
  EXPECT_FALSE(Has(page, "s3cret"));
  EXPECT_FALSE(Has(page, "alice"));
}

// Regression: a value holding CR LF split its ini line and planted a
// section and a key. It is left out, the run says so, the rest is saved.
TEST(TolvarSettingsTest, ValueWithLineBreakIsNotSaved) {
  if (Target::Current().IsWindows()) GTEST_SKIP() << "argv with line breaks is a Linux case";
  TempDir dir;
  auto r = RunTolvarCopy(
      dir, {"-q", "-0-", "-u", "http://h/", "-r", "x\r\n[Planted]\r\nCommandLine=\"-b in\"", "-a", "1", "-lu"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, CheckLine() + "\n-r: value with a line break or both kinds of quote, not saved to the ini file.\n");
  const std::string ini = ReadFile(TolvarCopyIniPath(dir));
  EXPECT_TRUE(Has(ini, "CommandLine=\"-lu -u \"http://h/\" -a 1 \"")) << ini;
  EXPECT_FALSE(Has(ini, "Planted")) << ini;
  EXPECT_FALSE(Has(ini, "-b in")) << ini;
}

// Regression: a message holding a path was converted as if the path were
// Shift_JIS, so a UTF-8 path such as ".../ホーム/..." came out garbled.
TEST(TolvarSettingsTest, PathInMessageReachesTheUserUnchanged) {
  if (Target::Current().IsWindows()) GTEST_SKIP() << "Windows shows the failed save in a message box";
  TempDir dir;
  e2e::RunSpec run = e2e::TolvarCopyRun(dir, {"-?", "-lu"});
  dir.WriteFile("plain", "");
  run.env["XDG_CONFIG_HOME"] = dir.path() + "/plain/ホーム";
  auto r = RunTolvarCopy(dir, run);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.err, dir.path() + "/plain/ホーム/tolvar.ini に書き込めません: Can't save options to ini file.\n"))
      << r.err;
}

// Regression: the user information was looked for after a literal "://",
// while the request reads backslashes as slashes: "http:\\bob:pw@host\p"
// sent bob's password, and stored and showed it too. And a backslash before
// an "@" stored another host than the one fetched.
TEST(TolvarSettingsTest, UserInfoOfBackslashUrlsNeitherSavedNorShown) {
  TempDir dir;
  const std::pair<std::string, std::string> cases[] = {
      {"http:\\\\bob:pw-4711@127.0.0.1:81\\p", "http:\\\\127.0.0.1:81\\p"},
      {"http:/\\bob:pw-4711@h/p", "http:/\\h/p"},
      {"http://127.0.0.1:81\\@other.example:81/x", "http://127.0.0.1:81\\@other.example:81/x"},
  };
  for (const auto& [url, stored] : cases) {
    auto r = RunTolvarCopy(dir, {"-?", "-u", url});
    EXPECT_EQ(r.exit_code, 1);
    const std::string ini = ReadFile(TolvarCopyIniPath(dir));
    EXPECT_TRUE(Has(ini, "CommandLine=\"-u \"" + stored + "\" \"")) << ini;
    EXPECT_FALSE(Has(ini, "pw-4711")) << ini;
    const std::string page = ReadFile(dir.path() + "/tolvara.htm");
    EXPECT_TRUE(Has(page, ": " + stored + "</TR>\r\n")) << url;
    EXPECT_FALSE(Has(page, "pw-4711")) << url;
    EXPECT_FALSE(Has(page, "bob")) << url;
  }
}

// Settings seeded by a run with an absolute XDG_CONFIG_HOME at dir/cfg: a
// body file that no later run may pick up from there.
void SeedPlantedBodyFile(const TempDir& dir, const std::string& folder) {
  e2e::RunSpec run = e2e::TolvarCopyRun(dir, {"-?", "-b", "planted.bin"});
  run.env["XDG_CONFIG_HOME"] = dir.path() + "/" + folder;
  ASSERT_EQ(RunTolvarCopy(dir, run).exit_code, 1);
  ASSERT_TRUE(Has(ReadFile(dir.path() + "/" + folder + "/tolvar.ini"), "planted.bin"));
}

// Regression: a relative XDG_CONFIG_HOME put the settings below the current
// folder, where anyone who can write it could plant them.
TEST(TolvarSettingsTest, RelativeXdgConfigHomeIsIgnored) {
  if (Target::Current().IsWindows()) GTEST_SKIP() << "the Windows build keeps its settings beside the program";
  TempDir dir;
  SeedPlantedBodyFile(dir, "cfg");
  e2e::RunSpec run = e2e::TolvarCopyRun(dir, {"-?", "-u", "http://h/x"});
  run.env["XDG_CONFIG_HOME"] = "cfg";
  run.env["HOME"] = dir.path() + "/home";
  auto r = RunTolvarCopy(dir, run);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(Has(ReadFile(dir.path() + "/tolvara.htm"), "planted.bin"));
  EXPECT_TRUE(Has(ReadFile(dir.path() + "/home/.config/tolvar.ini"), "CommandLine=\"-u \"http://h/x\" \""));
}

// Regression: with HOME unset the settings came from ./.config/tolvar.ini.
// The run gets a mount namespace of its own with a fresh tmpfs over the
// password database's home folder, so the real one is never touched.
TEST(TolvarSettingsTest, WithoutHomeTheSettingsLiveInThePasswordDatabasesHome) {
  if (Target::Current().IsWindows()) GTEST_SKIP() << "the Windows build keeps its settings beside the program";
  TempDir dir;
  SeedPlantedBodyFile(dir, ".config");
  const std::string command =
      "h=$(getent passwd \"$(id -u)\" | cut -d: -f6); mount -t tmpfs none \"$h\" || exit 99; "
      "env -u HOME -u XDG_CONFIG_HOME " +
      Target::Current().ShellPrefix() +
      "\"$0\" \"$@\"; rc=$?; "
      "cp \"$h/.config/tolvar.ini\" home.ini; exit $rc";
  e2e::RunSpec run =
      e2e::TolvarCopyRun(dir, {"-r", "-m", "sh", "-c", command, e2e::TolvarCopyPath(dir), "-?", "-u", "http://h/x"});
  auto r = e2e::RunProcess("unshare", run);
  ASSERT_NE(r.exit_code, 99) << "no tmpfs could be mounted: " << r.err;
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_FALSE(Has(ReadFile(dir.path() + "/tolvara.htm"), "planted.bin"));
  EXPECT_TRUE(Has(ReadFile(dir.path() + "/home.ini"), "CommandLine=\"-u \"http://h/x\" \""));
  EXPECT_FALSE(Has(ReadFile(dir.path() + "/.config/tolvar.ini"), "http://h/x"));
}

// Regression: a Linux run that could not open its window (exit code 5)
// still saved its settings, so a later "-q -0-" fetched that URL through
// that proxy without anyone having started it.
TEST(TolvarSettingsTest, RunThatCannotOpenItsWindowSavesNothing) {
  if (Target::Current().IsWindows()) GTEST_SKIP() << "the Windows build opens its window and waits for a user";
  TempDir dir;
  ASSERT_EQ(RunTolvarCopy(dir, {"-?", "-u", "http://h/old"}).exit_code, 1);
  const std::string seeded = ReadFile(TolvarCopyIniPath(dir));
  auto r = RunTolvarCopy(dir, {"-u", "http://h/new", "-p", "proxy.test", "-c", "8080"});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(ReadFile(TolvarCopyIniPath(dir)), seeded);
}

}  // namespace tolvar_settings_test
