#include "client/options/command_line_option.h"

#include <gtest/gtest.h>

#include "client/support/method.h"

namespace tolvar::client {
namespace command_line_option_test {

void Parse(TCommandLineOption& o, std::vector<std::string> args) {
  args.insert(args.begin(), "tolvar");
  o.ParseArguments(args);
}

TEST(TCommandLineOptionTest, SplitCommandLineQuotesAndBlanks) {
  EXPECT_EQ(SplitCommandLine("  a\t\"b c\"'d\"e' \"\" -u\"x y\" \"open"),
            (std::vector<std::string>{"a", "b c", "d\"e", "", "-u\"x", "y\"", "open"}));
  EXPECT_EQ(SplitCommandLine("\"abc\"def"), (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(SplitCommandLine("\x82\xA0\x82\xA2"), (std::vector<std::string>{"\x82\xA0\x82\xA2"}));
}

TEST(TCommandLineOptionTest, NumbersAreClamped) {
  TCommandLineOption o;
  Parse(o, {"-a", "100", "-i", "1000", "-t", "10000"});
  EXPECT_EQ(o.FRetrys, "99");
  EXPECT_EQ(o.FInterval, "999");
  EXPECT_EQ(o.FTimeOut, "9999");
  Parse(o, {"-a", "-5"});
  EXPECT_EQ(o.FRetrys, "0");
  Parse(o, {"-a007"});
  EXPECT_EQ(o.FRetrys, "7");
  Parse(o, {"-a", "x1"});
  EXPECT_EQ(o.FRetrys, "");
  Parse(o, {"-a", "3", "-a", "..."});
  EXPECT_EQ(o.FRetrys, "");
  Parse(o, {"-i", "4", "-i"});  // last token: unchanged
  EXPECT_EQ(o.FInterval, "4");
}

TEST(TCommandLineOptionTest, WhatWasIgnoredIsListed) {
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> ignored;
  };
  const std::vector<Row> rows = {
      {{"-o", "x.html"}, {"-o: unknown switch, ignored", "\"x.html\": not a switch nor the value of one, ignored"}},
      {{"-xz"}, {"-xz: unknown switch, ignored"}},
      {{"-fm", "HEAD"}, {"-fm HEAD: not GET, POST or PUT, GET used"}},
      {{"-fm", " get "}, {}},
      {{"-fm", "PUT", "-fs", "a", "-ff", "b"}, {"-fs and -ff both given: only the last one, -ff, used"}},
      {{"-fs", "a"}, {"request data given with GET: not sent (-fm POST or -fm PUT sends it)"}},
      {{"-fs", "a", "-fm", "POST"}, {}},
      {{"-a", "100", "-i+1000", "-t", "010000"},
       {"-a 100: more than 99, 99 used", "-i +1000: more than 999, 999 used", "-t 010000: more than 9999, 9999 used"}},
      {{"-a", "099", "-i", "999", "-t", "-5"}, {}},
      // After "--" nothing is a switch, and nothing is worth a word.
      {{"-u", "http://h/", "--", "-o", "x"}, {}},
  };
  for (const Row& row : rows) {
    TCommandLineOption o;
    Parse(o, row.args);
    EXPECT_EQ(o.FIgnored, row.ignored) << row.args[0] << " " << row.args.size();
  }
  // Each parse lists its own: the stored switches' list does not carry over.
  TCommandLineOption o;
  Parse(o, {"-o"});
  Parse(o, {"-u", "x"});
  EXPECT_TRUE(o.FIgnored.empty());
}

TEST(TCommandLineOptionTest, ValueFormsAndPlaceholders) {
  TCommandLineOption o;
  Parse(o, {"-u  X ", "-r", "-u", "/P", " host ", "-help"});
  EXPECT_EQ(o.FUrl, "X");
  EXPECT_EQ(o.FReferer, "-u");
  EXPECT_EQ(o.FProxyHost, " host ");
  EXPECT_EQ(o.FHeaderFile, "elp");
  Parse(o, {"-u", "*", "-r", ""});
  EXPECT_EQ(o.FUrl, "");
  EXPECT_EQ(o.FReferer, "");
  Parse(o, {"-xu", "*", "-xp...", "-x", "kept"});
  EXPECT_EQ(o.FUserName, "*");
  EXPECT_EQ(o.FPassword, "...");
}

TEST(TCommandLineOptionTest, FlagsAndEndOfSwitches) {
  TCommandLineOption o;
  Parse(o, {"-0"});
  EXPECT_TRUE(o.FIgnoreIni);
  Parse(o, {"-0n"});
  EXPECT_FALSE(o.FIgnoreIni);
  Parse(o, {"-0x"});
  EXPECT_TRUE(o.FIgnoreIni);
  Parse(o, {"/Q", "-0-", "-LU"});
  EXPECT_TRUE(o.FFlags & ofQuiet);
  EXPECT_FALSE(o.FIgnoreIni);
  EXPECT_TRUE(o.FFlags & ofUnixStyle);
  EXPECT_EQ(StdErrLineEnd(o), TLineEnd::leLf);
  Parse(o, {"-ld", "-quiet"});
  EXPECT_FALSE(o.FFlags & ofUnixStyle);
  EXPECT_EQ(StdErrLineEnd(o), TLineEnd::leCrLf);
  // Neither: the platform's own; -ld is never stored.
  Parse(o, {"-lu", "-ld", "-lu"});
  EXPECT_EQ(StdErrLineEnd(o), TLineEnd::leLf);
  EXPECT_EQ(o.BuildCommandLine().rfind("-lu ", 0), 0u);
  Parse(o, {"-ld"});
  EXPECT_EQ(o.BuildCommandLine().find("-l"), std::string::npos);
  TCommandLineOption d;
  EXPECT_EQ(StdErrLineEnd(d), platform::LfEndsLinesByDefault() ? TLineEnd::leLf : TLineEnd::leCrLf);
  EXPECT_TRUE(o.FIgnoreIni);
  TCommandLineOption e;
  Parse(e, {"--", "-q", "-?"});
  EXPECT_EQ(e.FFlags, 0u);
  EXPECT_FALSE(e.FIgnoreIni);
}

TEST(TCommandLineOptionTest, PostPutDataAndMethod) {
  TCommandLineOption o;
  Parse(o, {"-ff", "file.txt", "-ff"});
  EXPECT_TRUE(o.FPostPutAsFileName);
  EXPECT_EQ(o.FPostPutData, "file.txt");
  Parse(o, {"-fdata "});
  EXPECT_FALSE(o.FPostPutAsFileName);
  EXPECT_EQ(o.FPostPutData, "data ");
  Parse(o, {"-f", "..."});
  EXPECT_EQ(o.FPostPutData, "");
  Parse(o, {"-fm", "put"});
  EXPECT_EQ(o.FMethod, miPut);
  Parse(o, {"-fm", "P"});
  EXPECT_EQ(o.FMethod, miPost);
  Parse(o, {"-fmPATCH"});
  EXPECT_EQ(o.FMethod, miGet);
  Parse(o, {"-fmPUT", "-fm"});
  EXPECT_EQ(o.FMethod, miGet);
}

TEST(TCommandLineOptionTest, BuildCommandLineOrderAndRoundTrip) {
  TCommandLineOption o;
  EXPECT_EQ(o.BuildCommandLine(), "");
  o.FBodyFile = "out.bin";
  o.FMethod = miPut;
  EXPECT_EQ(o.BuildCommandLine(), "-b \"out.bin\" -fm PUT ");
  Parse(o, {"-lu", "-q", "-u", "http://h/ a", "-r", "ref", "-p",  "px",  "-c",  "8080", "-h",  "h.txt",
            "-a",  "3",  "-i", "5",           "-t", "9",   "-fs", "a b", "-xu", "me",   "-xp", "pw"});
  const std::string built = o.BuildCommandLine();
  EXPECT_EQ(built,
            "-lu -u \"http://h/ a\" -r \"ref\" -p \"px\" -c \"8080\" -h \"h.txt\" -b \"out.bin\" -a 3 -i 5 -t 9 "
            "-fm PUT -fs \"a b\" ");
  TCommandLineOption back;
  back.ParseString("tolvar " + built);
  EXPECT_EQ(back.BuildCommandLine(), built);
  EXPECT_TRUE(back.FUserName.empty());
  EXPECT_TRUE(back.FPassword.empty());
  EXPECT_FALSE(back.FIgnoreIni);
}

TEST(TCommandLineOptionTest, PasswordInUrlIsNotStored) {
  TCommandLineOption o;
  Parse(o, {"-u", "http://alice:s3cret@host:81/p?q=a@b"});
  // The request still gets the whole URL; only the stored switches lose it.
  EXPECT_EQ(o.FUrl, "http://alice:s3cret@host:81/p?q=a@b");
  EXPECT_EQ(o.BuildCommandLine(), "-u \"http://host:81/p?q=a@b\" ");
}

TEST(TCommandLineOptionTest, ValueWithLineBreakIsLeftOutOfTheStoredSwitches) {
  TCommandLineOption o;
  Parse(o, {"-u", "http://h/", "-r", "x\r\n[User.other]\r\nCommandLine=\"-b planted\"", "-fs", "a\nb", "-h",
            "tab\tis fine"});
  std::vector<std::string> left_out;
  EXPECT_EQ(o.BuildCommandLine(&left_out), "-u \"http://h/\" -h \"tab\tis fine\" ");
  EXPECT_EQ(left_out, (std::vector<std::string>{"-r", "-fs"}));
  // Without a list to fill, the values are still left out.
  EXPECT_EQ(o.BuildCommandLine(), "-u \"http://h/\" -h \"tab\tis fine\" ");
}

// A value holding a double quote was written in double quotes: its token
// ended at that quote and the rest was read back as switches (here a -q
// that would make the next run quiet and stop it saving).
TEST(TCommandLineOptionTest, ValueWithDoubleQuoteIsStoredInSingleQuotes) {
  TCommandLineOption o;
  Parse(o, {"-r", "x\" -q \"y", "-fs", "say \"hi\"", "-h", "both ' and \""});
  std::vector<std::string> left_out;
  const std::string built = o.BuildCommandLine(&left_out);
  EXPECT_EQ(built, "-r 'x\" -q \"y' -fs 'say \"hi\"' ");
  EXPECT_EQ(left_out, (std::vector<std::string>{"-h"}));
  TCommandLineOption back;
  back.ParseString("tolvar " + built);
  EXPECT_EQ(back.FReferer, "x\" -q \"y");
  EXPECT_EQ(back.FPostPutData, "say \"hi\"");
  EXPECT_EQ(back.FFlags & ofQuiet, 0u);
  EXPECT_FALSE(back.FIgnoreIni);
  EXPECT_EQ(back.BuildCommandLine(), built);
}

// A credential must not survive in a buffer that a later value reuses: the
// string keeps its buffer when the new value is shorter, and without the
// blanking the tail of the old password stays behind the new one.
TEST(TCommandLineOptionTest, SecondPasswordLeavesNothingOfTheFirstInItsBuffer) {
  TCommandLineOption o;
  Parse(o, {"-xp", "first-password-0815", "-xu", "first-user-4711-long"});
  Parse(o, {"-xp", "pw", "-xuab"});
  EXPECT_EQ(o.FPassword, "pw");
  EXPECT_EQ(o.FUserName, "ab");
  for (const std::string* field : {&o.FPassword, &o.FUserName}) {
    const std::string whole(field->data(), field->capacity());
    EXPECT_EQ(whole.find("first"), std::string::npos) << whole;
    EXPECT_EQ(whole.find("0815"), std::string::npos) << whole;
    EXPECT_EQ(whole.find("4711"), std::string::npos) << whole;
  }
}

TEST(TCommandLineOptionTest, SplitTokensAreNeverCopiedByGrowth) {
  // Each token is built in place in storage sized for all of them.
  const std::vector<std::string> tokens = SplitCommandLine("tolvar -xu a -xp b -u c -r d -p e -c f -h g -b h i j k");
  EXPECT_EQ(tokens.size(), 20u);
  EXPECT_EQ(tokens.capacity(), tokens.size());
}

// The bytes a wipe of the command line covers: what each span names.
std::vector<std::string> Covered(const std::vector<std::string>& tokens,
                                 const std::vector<platform::CommandLineSpan>& spans) {
  std::vector<std::string> out;
  for (const auto& s : spans) out.push_back(tokens.at(s.token).substr(s.begin, s.size));
  return out;
}

TEST(TCommandLineOptionTest, CredentialSpansNameEveryUserAndPasswordValue) {
  TCommandLineOption o;
  const std::vector<std::string> tokens{"tolvar", "-xu", "ann",   "-xpse cret", "-u",  "-xp", "-r",
                                        "-xuNo",  "-XP", "again", "--",         "-xp", "late"};
  o.ParseArguments(tokens);
  // -u and -r take the next token as theirs, whatever it looks like; after
  // "--" nothing is a switch.
  EXPECT_EQ(Covered(tokens, o.FCredentialSpans), (std::vector<std::string>{"ann", "se cret", "again"}));
  EXPECT_EQ(o.FPassword, "again");
  // A stored string names no place on the command line.
  o.ParseString("tolvar -xp stored");
  EXPECT_TRUE(o.FCredentialSpans.empty());
}

// Regression: a password inside a -u URL stayed readable in the process's
// command line while -xu and -xp values were wiped.
TEST(TCommandLineOptionTest, CredentialSpansNameTheUserInfoOfEveryUrl) {
  TCommandLineOption o;
  const std::vector<std::string> tokens{"tolvar",
                                        "-u",
                                        "http://bob:pw@h/p",
                                        "-u  http:\\\\ann:x@h\\p ",
                                        "-u",
                                        "http://h\\@other/x",
                                        "-u",
                                        "http://@h/",
                                        "-u",
                                        "s://a:b@c@d/",
                                        "-xp",
                                        "z"};
  o.ParseArguments(tokens);
  EXPECT_EQ(Covered(tokens, o.FCredentialSpans), (std::vector<std::string>{"bob:pw", "ann:x", "a:b", "z"}));
  // The attached value is trimmed: the span counts from the token's start.
  EXPECT_EQ(o.FCredentialSpans[1].begin, 11u);

  platform::ProcessCommandLine raw;
  raw.is_raw = true;
  raw.raw = "tolvar.exe -q -u \"http://u:p@h/\"";
  o.ParseCommandLine(raw);
  ASSERT_EQ(o.FCredentialSpans.size(), 1u);
  EXPECT_EQ(raw.raw.substr(o.FCredentialSpans[0].begin, o.FCredentialSpans[0].size), "u:p");
}

TEST(TCommandLineOptionTest, CredentialSpansOfARawCommandLineAreByteOffsets) {
  TCommandLineOption o;
  platform::ProcessCommandLine raw;
  raw.is_raw = true;
  raw.raw = "\"C:\\p q\\tolvar.exe\" -q -xu 'a b' -xp\"pw\" -xp \"\" -u x";
  o.ParseCommandLine(raw);
  std::vector<std::string> covered;
  for (const auto& s : o.FCredentialSpans) {
    EXPECT_EQ(s.token, 0u);
    covered.push_back(raw.raw.substr(s.begin, s.size));
  }
  // The attached -xp"pw" keeps its quotes: they are part of an unquoted token.
  EXPECT_EQ(covered, (std::vector<std::string>{"a b", "\"pw\"", ""}));
  EXPECT_EQ(CommandLineTokenOffsets(" a \"b\" 'c"), (std::vector<std::size_t>{1, 4, 8}));
}

}  // namespace command_line_option_test
}  // namespace tolvar::client
