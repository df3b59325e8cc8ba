#include "client/help/help_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tolvar::client {
namespace help_document_test {

// Shift_JIS texts of the page.
// "パスワードが指定されています。"
const std::string kPasswordSet =
    "\x83p\x83X\x83\x8F\x81[\x83h\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81"
    "B";
// "パスワードは指定されていません。"
const std::string kPasswordUnset =
    "\x83p\x83X\x83\x8F\x81[\x83h\x82\xCD\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";
// "ユーザー名は指定されていません。"
const std::string kUserUnset =
    "\x83\x86\x81[\x83U\x81[\x96\xBC\x82\xCD\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81"
    "B";
// "成功しました。"
const std::string kExit0 =
    "\x90\xAC\x8C\xF7\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";
// "コマンドライン引き数または、GUI で設定した内容が不備なため失敗しました。"
const std::string kExit1 =
    "\x83R\x83}\x83\x93\x83h\x83\x89\x83"
    "C\x83\x93\x88\xF8\x82\xAB\x90\x94\x82\xDC\x82\xBD\x82\xCD\x81"
    "AGUI \x82\xC5\x90\xDD\x92\xE8\x82\xB5\x82\xBD\x93\xE0\x97"
    "e\x82\xAA\x95s\x94\xF5\x82\xC8\x82\xBD\x82\xDF\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";
// "ファイルアクセスに問題が発生しました。"
const std::string kExit2 =
    "\x83t\x83@\x83"
    "C\x83\x8B\x83"
    "A\x83N\x83Z\x83X\x82\xC9\x96\xE2\x91\xE8\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";
// "接続に失敗しました。"
const std::string kExit3 =
    "\x90\xDA\x91\xB1\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";
// "接続はできましたが、サーバーにコンテンツが無いかアクセス拒否されました。"
const std::string kExit4 =
    "\x90\xDA\x91\xB1\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB5\x82\xBD\x82\xAA\x81"
    "A\x83T\x81[\x83o\x81[\x82\xC9\x83R\x83\x93\x83"
    "e\x83\x93\x83"
    "c\x82\xAA\x96\xB3\x82\xA2\x82\xA9\x83"
    "A\x83N\x83Z\x83X\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";
// "プログラムを続行できない問題が発生しました。"
const std::string kExit5 =
    "\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xF0\x91\xB1\x8Ds\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x96\xE2\x91\xE8\x82\xAA"
    "\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
    "B";

std::string Page(std::vector<std::string> args) {
  TCommandLineOption o;
  args.insert(args.begin(), "tolvar");
  o.ParseArguments(args);
  return BuildHelpDocument(o, "C:\\tools\\tolvara.htm");
}

bool Has(const std::string& page, const std::string& text) {
  return page.find(text) != std::string::npos;
}

TEST(BuildHelpDocumentTest, EveryLineEndsInCrLfAndTheCharsetIsDeclared) {
  for (const std::string& page : {Page({}), Page({"-u", "http://h/x", "-lu", "-fm", "PUT", "-ff", "d.bin"})}) {
    ASSERT_FALSE(page.empty());
    ASSERT_EQ(page.substr(page.size() - 2), "\r\n");
    for (std::size_t i = 0; i < page.size(); ++i) {
      if (page[i] == '\n') {
        ASSERT_TRUE(i > 0 && page[i - 1] == '\r') << "bare LF at " << i;
      }
      if (page[i] == '\r') {
        ASSERT_TRUE(i + 1 < page.size() && page[i + 1] == '\n') << "bare CR at " << i;
      }
    }
    EXPECT_TRUE(Has(page, "Shift_JIS"));
    EXPECT_EQ(page.rfind("\xEF\xBB\xBF", 0), std::string::npos) << "no byte-order mark";
  }
}

TEST(BuildHelpDocumentTest, CredentialsAreNeverShownOnlyWhetherSet) {
  const std::string secret_user = "user-4711-secret";
  const std::string secret_pass = "pass-0815-secret";
  std::string page = Page({"-xu", secret_user, "-xp", secret_pass});
  EXPECT_FALSE(Has(page, secret_user));
  EXPECT_FALSE(Has(page, secret_pass));
  EXPECT_TRUE(Has(page, kPasswordSet));
  EXPECT_FALSE(Has(page, kPasswordUnset));

  // A password without a user name.
  page = Page({"-xp", secret_pass});
  EXPECT_FALSE(Has(page, secret_pass));
  EXPECT_TRUE(Has(page, kUserUnset));
  EXPECT_TRUE(Has(page, kPasswordSet));

  page = Page({});
  EXPECT_TRUE(Has(page, kUserUnset));
  EXPECT_TRUE(Has(page, kPasswordUnset));
}

// Regression: the URL row showed a password given inside the URL.
TEST(BuildHelpDocumentTest, PasswordInUrlIsNotShown) {
  const std::string page = Page({"-u", "http://alice:s3cret@host.test/p"});
  EXPECT_FALSE(Has(page, "s3cret"));
  EXPECT_FALSE(Has(page, "alice"));
  EXPECT_TRUE(Has(page, ": http://host.test/p</TR>\r\n"));
}

TEST(BuildHelpDocumentTest, ShowsTheSettingsThisRunWouldUse) {
  const std::string plain = Page({});
  const std::string set = Page({"-u", "http://example.test/a?b=1", "-r", "http://ref.test/", "-p", "proxy.test", "-c",
                                "8080", "-a", "7", "-t", "30"});
  for (const char* value : {"http://example.test/a?b=1", "http://ref.test/", "proxy.test", "8080"}) {
    EXPECT_TRUE(Has(set, value)) << value;
    EXPECT_FALSE(Has(plain, value)) << value;
  }
  // The same page structure: only the current values differ.
  EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), std::count(set.begin(), set.end(), '\n'));
  EXPECT_TRUE(Has(set, "C:\\tools\\tolvara.htm"));
}

// Regression: settings and the program's folder went onto the page raw, so
// a URL, referer or file name could plant markup in a page a browser opens
// with the user's rights. Every inserted value is escaped; the page keeps
// its lines and its tags.
TEST(BuildHelpDocumentTest, EveryInsertedValueIsEscaped) {
  const std::string hostile = "<script>a&b\"c'd</script>";
  const std::string escaped = "&lt;script&gt;a&amp;b&quot;c&#39;d&lt;/script&gt;";
  TCommandLineOption o;
  o.ParseArguments({"tolvar", "-u", "http://h/" + hostile, "-r", hostile, "-p", hostile, "-c", hostile, "-h", hostile,
                    "-b", hostile, "-ff", hostile});
  const std::string page = BuildHelpDocument(o, "/opt/R&D's <tools>/tolvara.htm");
  EXPECT_FALSE(Has(page, "<script>"));
  EXPECT_FALSE(Has(page, "a&b"));
  for (const std::string& row : {"http://h/" + escaped, escaped, "-ff \"" + escaped + "\""})
    EXPECT_TRUE(Has(page, "</B>: " + row + "</TR>\r\n")) << row;
  const std::string plain = Page({});
  for (char c : {'<', '>', '\n'})
    EXPECT_EQ(std::count(page.begin(), page.end(), c), std::count(plain.begin(), plain.end(), c));
  EXPECT_TRUE(Has(page, "<TR><TD>/opt/R&amp;D&#39;s &lt;tools&gt;/tolvara.htm<TD>"));
  // A value with none of the five bytes is shown as it is.
  EXPECT_TRUE(Has(Page({"-fs", "a b"}), "</B>: -fs \"a b\"</TR>\r\n"));
}

TEST(BuildHelpDocumentTest, ListsEveryExitCodeWithItsWording) {
  const std::string page = Page({});
  for (const std::string* text : {&kExit0, &kExit1, &kExit2, &kExit3, &kExit4, &kExit5})
    EXPECT_TRUE(Has(page, *text)) << "exit code wording missing";
}

}  // namespace help_document_test
}  // namespace tolvar::client
