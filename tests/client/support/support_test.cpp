#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "client/options/option_lifecycle.h"
#include "client/support/method.h"
#include "client/support/rect.h"
#include "client/support/std_handle.h"
#include "client/support/url_text.h"
#include "client/support/wipe.h"
#include "client/support/work_area.h"
#include "platform/handle_stream.h"
#include "support/temp_path.h"

namespace tolvar::client {
namespace support_test {

TEST(SupportTest, MethodNamesAndTexts) {
  EXPECT_STREQ(MethodName(7), "GET");
  EXPECT_STREQ(MethodName(2), "PUT");
  EXPECT_EQ(MethodFromText(" post "), miPost);
  EXPECT_EQ(MethodFromText("pu"), miPut);
  EXPECT_EQ(MethodFromText("DELETE"), miGet);
  EXPECT_EQ(MethodFromText(""), miGet);
}

TEST(SupportTest, PositionTextBothWays) {
  TRect r;
  TextToPosition("10, 20, 610, 420", r);
  EXPECT_EQ(r, (TRect{10, 20, 610, 420}));
  EXPECT_EQ(PositionToText(r), "10, 20, 610, 420");
  TextToPosition("1, 2, 3", r);
  EXPECT_EQ(r, (TRect{10, 20, 610, 420}));
  TextToPosition("1, x, 3, 4", r);
  EXPECT_EQ(r, (TRect{10, 20, 610, 420}));
  TextToPosition("1,,3,4", r);  // an empty item is no number
  EXPECT_EQ(r, (TRect{10, 20, 610, 420}));
  TextToPosition("-1 2,3 4 99", r);
  EXPECT_EQ(r, (TRect{-1, 2, 3, 4}));
}

TEST(SupportTest, FitIntoAreaKeepsSize) {
  const TRect area{0, 0, 1023, 737};
  TRect r = kUnsetRect;
  FitIntoArea(r, area);
  EXPECT_EQ(r, (TRect{0, 0, 0, 0}));
  r = TRect{100, 600, 499, 767};  // 30 pixels below the bottom
  FitIntoArea(r, area);
  EXPECT_EQ(r, (TRect{100, 570, 499, 737}));
  r = TRect{-10, 0, 2000, 10};  // wider than the area: pinned left
  FitIntoArea(r, area);
  EXPECT_EQ(r, (TRect{0, 0, 2010, 10}));
  r = TRect{INT32_MIN, 0, INT32_MAX, 0};  // no overflow
  FitIntoArea(r, area);
  EXPECT_EQ(r.Left, 0);
}

TEST(SupportTest, WorkAreaBesideTaskbar) {
  const TRect screen{0, 0, 1023, 767};
  EXPECT_EQ(WorkAreaBesideTaskbar(screen, {0, 738, 1024, 768}), (TRect{0, 0, 1023, 737}));
  EXPECT_EQ(WorkAreaBesideTaskbar(screen, {0, 0, 60, 768}), (TRect{61, 0, 1023, 767}));
  EXPECT_EQ(WorkAreaBesideTaskbar(screen, {0, 0, 1024, 30}), (TRect{0, 31, 1023, 767}));
  EXPECT_EQ(WorkAreaBesideTaskbar(screen, {964, 0, 1024, 768}), (TRect{0, 0, 963, 767}));
}

TEST(SupportTest, IsStdHandleTellsStandardHandlesFromOthers) {
  for (auto which : {platform::StdStream::kInput, platform::StdStream::kOutput, platform::StdStream::kError})
    EXPECT_TRUE(IsStdHandle(platform::GetStdHandle(which)));
  const std::string path = tolvar::testing::FreshTempPath("support_test_std_handle.txt");
  {
    tolvar::platform::TFileStream file(path, tolvar::platform::TFileMode::fmCreate);
    EXPECT_FALSE(IsStdHandle(file.Handle()));
  }
  std::remove(path.c_str());
}

// The URL as stored and shown: the fetched URL minus its user information,
// as the parser finds it (backslashes are slashes to it).
TEST(SupportTest, UrlWithoutUserInfo) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://alice:s3cret@host/p", "http://host/p"},
      {"http://alice@host:8080", "http://host:8080"},
      // Regression: backslash forms kept their password.
      {"http:\\\\bob:pw@127.0.0.1:81\\p", "http:\\\\127.0.0.1:81\\p"},
      {"http:/\\bob:pw@h/p", "http:/\\h/p"},
      // Regression: stored as "http://other.example:81/x", so the next run
      // went to another host than this one.
      {"http://127.0.0.1:81\\@other.example:81/x", "http://127.0.0.1:81\\@other.example:81/x"},
      // The parser ends the user information at the first "@": the rest is
      // the host, and an empty user information keeps it so.
      {"http://a:p@ss@host/", "http://@ss@host/"},
      // "@" after the authority is no user information.
      {"http://host/mail?to=a@b", "http://host/mail?to=a@b"},
      {"user:pw@host/p", "user:pw@host/p"},
      {"http://@host/", "http://host/"},
      {"http://:pw@host/", "http://host/"},
      {"", ""},
      {"-", "-"},
  };
  for (const auto& [url, stored] : cases) EXPECT_EQ(UrlWithoutUserInfo(url), stored) << url;
}

TEST(SupportTest, WipeCommandLineBlanksEveryToken) {
  platform::ProcessCommandLine c;
  c.raw = "tolvar -xp secret";
  c.tokens = {"tolvar", "-xp", "secret"};
  WipeCommandLine(c);
  EXPECT_EQ(c.raw, std::string(17, ' '));
  EXPECT_EQ(c.tokens, (std::vector<std::string>{"      ", "   ", "      "}));
}

TEST(SupportTest, WipeStringBlanksInPlace) {
  std::string s = "secret";
  const char* before = s.data();
  WipeString(s);
  EXPECT_EQ(s, "      ");
  EXPECT_EQ(s.data(), before);
}

}  // namespace support_test
}  // namespace tolvar::client
