/*
 * Lays out a real folder tree in the temporary directory and checks that DistDirectorySource reads
 * files below its root and nothing beside it. Hostile URLs go through answerRequest, which answers
 * them with the document and status 200, so a leak would show in the body and not in the status.
 * isSafeResourcePath is tested on its own, without files.
 */
#include "shell/ui-bundle/dist_directory_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/ui-bundle/answer_request.h"
#include "tests/shell/memory_source.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDocument = "<!doctype html><title>Quillby</title>";
constexpr std::string_view kSecret = "outside the root";

void writeFile(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // test reads it.
  std::ofstream(path, std::ios::binary) << text;
}

// A root folder with a document and a script, beside a file that no request
// may ever reach.
class DistDirectorySourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps tests of this fixture apart when they run at the same
    // time, as each one deletes its folder.
    m_base = fs::temp_directory_path() /
             ("quillby-dist-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_base);
    writeFile(m_base / "dist" / "index.html", kDocument);
    writeFile(m_base / "dist" / "assets" / "app.js", "export {};");
    writeFile(m_base / "secret.txt", kSecret);
    // Its path begins with the same characters as the root's, so a plain prefix comparison would
    // wrongly place it inside.
    writeFile(m_base / "dist-secret" / "index.html", kSecret);
    // The link lies inside the root under a plain name, so the path's text gives no hint that its
    // target is outside.
    fs::create_symlink(m_base / "secret.txt", m_base / "dist" / "link.txt");
  }
  void TearDown() override { fs::remove_all(m_base); }

  DistDirectorySource source() const { return DistDirectorySource((m_base / "dist").string()); }

  fs::path m_base;
};

TEST_F(DistDirectorySourceTest, ReadsFilesBelowTheRoot) {
  const DistDirectorySource files = source();
  EXPECT_EQ(textOf(files.getResource("/index.html").value()), kDocument);
  EXPECT_EQ(textOf(files.getResource("/assets/app.js").value()), "export {};");
  // A directory gives no value, just as a missing file does.
  EXPECT_FALSE(files.getResource("/assets").has_value());
  EXPECT_FALSE(files.getResource("/missing.js").has_value());
}

TEST_F(DistDirectorySourceTest, HostileRequestsNeverLeaveTheRoot) {
  const DistDirectorySource files = source();
  // The nulls are appended to a std::string, because a literal converted on its own would be cut
  // at the first one.
  const std::string urls[] = {
      "quillby://app/../secret.txt",
      "quillby://app/%2E%2E/secret.txt",
      "quillby://app/%2e%2e%2fsecret.txt",
      "quillby://app/assets/..%2F..%2Fsecret.txt",
      "quillby://app/assets/%2E%2E/%2E%2E/secret.txt",
      "quillby://app/..%5Csecret.txt",
      "quillby://app/%5C..%5Csecret.txt",
      "quillby://app//secret.txt",
      "quillby://app/%2F..%2Fsecret.txt",
      "quillby://app/./index.html",
      "quillby://app/%2E/index.html",
      "quillby://app/..",
      "quillby://app/../dist-secret",
      "quillby://app/%2E%2E%2Fdist-secret%2Findex.html",
      "quillby://app/secret.txt%00.js",
      "quillby://app/link.txt",
      "quillby://app/%",
      "quillby://app/%%32%65%32%65/secret.txt",
      "quillby://app/" + std::string(100000, 'a'),
      "quillby://app/" + std::string(5000, '/') + "secret.txt",
      std::string("quillby://app/assets/app.js") + '\0' + "/../../secret.txt",
      std::string("quillby://app/../secret.txt") + '\0',
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url.substr(0, 80));
    const AssetResponse response = answerRequest(url, files);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, "text/html");
    EXPECT_EQ(textOf(response.body), kDocument);
  }
}

TEST(IsSafeResourcePath, AcceptsOnlyPlainSegments) {
  const struct {
    // A percent sign is refused like a space or a backslash. Dots matter only when they make up a
    // whole segment, . or .., hence /.well-known passes. The case with a null passes its length,
    // 4, to keep what follows the null.
    std::string path;
    bool safe;
  } cases[] = {
      {"/index.html", true},
      {"/assets/index-CFDcbmhm.js", true},
      {"/a_b~c+d@e=f,g.txt", true},
      {"/.well-known", true},
      {"", false},
      {"/", false},
      {"index.html", false},
      {"//index.html", false},
      {"/assets/", false},
      {"/./index.html", false},
      {"/../index.html", false},
      {"/assets/..", false},
      {"/a\\b", false},
      {"/a b", false},
      {"/a%2Fb", false},
      {std::string("/a\0b", 4), false},
      {"/" + std::string(2000, 'x'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 40));
    EXPECT_EQ(isSafeResourcePath(c.path), c.safe);
  }
}

}  // namespace
}  // namespace quillby
