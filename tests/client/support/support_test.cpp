#include <gtest/gtest.h>

#include <cstdio>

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
namespace {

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

TEST(SupportTest, UrlWithoutUserInfo) {
  EXPECT_EQ(UrlWithoutUserInfo("http://alice:s3cret@host/p"), "http://host/p");
  EXPECT_EQ(UrlWithoutUserInfo("http://alice@host:8080"), "http://host:8080");
  // A password holding "@": nothing of it may stay.
  EXPECT_EQ(UrlWithoutUserInfo("http://a:p@ss@host/"), "http://host/");
  // "@" after the authority is no user information.
  EXPECT_EQ(UrlWithoutUserInfo("http://host/mail?to=a@b"), "http://host/mail?to=a@b");
  EXPECT_EQ(UrlWithoutUserInfo("user:pw@host/p"), "user:pw@host/p");
  EXPECT_EQ(UrlWithoutUserInfo("http://@host/"), "http://host/");
  EXPECT_EQ(UrlWithoutUserInfo(""), "");
  EXPECT_EQ(UrlWithoutUserInfo("-"), "-");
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

}  // namespace
}  // namespace tolvar::client
