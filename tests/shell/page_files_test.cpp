/*
 * Checks the steps that take a file made by the page to a place on disk, from accepting its
 * address to telling the page how the save went. Most tests walk a table of inputs and expected
 * answers, with a trace naming the row that fails. Where the answer depends on the file system,
 * the test builds a small temporary tree and removes it at the end. Failures travel as errno
 * values: the check of the destination yields one, and a second function turns it into the word
 * for the page.
 */
#include "shell/records/page_files.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace quillby {
namespace {

TEST(PageFiles, OnlyBlobsOfTheApplicationsOriginAreSaved) {
  const struct {
    const char* uri;
    bool allowed;
  } cases[] = {
      {"blob:quillby://app/5d2c1e0a-27f3-4c55-9c1e-5a0b7a1d4f10", true},
      {"blob:quillby://app.evil/5d2c1e0a", false},
      {"blob:quillby://apps/5d2c1e0a", false},
      {"blob:quillby://app/", false},
      {"blob:http://localhost:5173/5d2c1e0a", false},
      {"quillby://app/index.html", false},
      {"data:application/json,{}", false},
      {"https://example.com/records.json", false},
      {"file:///etc/passwd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(isPageDownload(c.uri, "quillby://app"), c.allowed);
  }
  // With no origin to compare, nothing may match. A prefix built from the empty origin would be
  // "blob:/", which this address does start with.
  EXPECT_FALSE(isPageDownload("blob:/x", ""));
}

// Whatever stands before the last slash or backslash is dropped, so "../../.bashrc" becomes
// ".bashrc" and cannot lead the dialog to another folder. When no usable name remains, as with "",
// ".." or "dir/", the default name is proposed.
TEST(PageFiles, TheSaveDialogProposesABareFileName) {
  const struct {
    const char* suggested;
    const char* proposed;
  } cases[] = {
      {"quillby-records-2026-03-07.json", "quillby-records-2026-03-07.json"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"a\\b.json", "b.json"},
      {"", "quillby-records.json"},
      {"..", "quillby-records.json"},
      {"dir/", "quillby-records.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suggested);
    EXPECT_EQ(proposedSaveName(c.suggested), c.proposed);
  }
}

// The temporary root plays the part of the home folder, so each fallback row expects root itself.
TEST(PageFiles, TheSaveDialogOpensInTheDocumentsFolderElseHome) {
  g_autofree char* root = g_dir_make_tmp("quillby-export-XXXXXX", nullptr);
  ASSERT_NE(root, nullptr);
  g_autofree char* documents = g_build_filename(root, "Documents", nullptr);
  // Only the path is built here; the folder is deliberately not created.
  g_autofree char* missing = g_build_filename(root, "Dokumente", nullptr);
  g_autofree char* file = g_build_filename(root, "not-a-folder", nullptr);
  ASSERT_EQ(g_mkdir(documents, 0700), 0);
  // This path exists but is no directory, so a test for mere existence would wrongly accept it.
  ASSERT_TRUE(g_file_set_contents(file, "", 0, nullptr));
  const struct {
    const char* name;
    const char* documents;
    std::string folder;
  } cases[] = {
      {"the documents folder", documents, documents},
      {"none set", nullptr, root},
      {"set but empty", "", root},
      {"set to a folder that is not there", missing, root},
      {"set to a file", file, root},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exportFolder(c.documents, root), c.folder);
  }
  // g_rmdir removes only empty directories, so the contents go before the root.
  g_remove(file);
  g_rmdir(documents);
  g_rmdir(root);
}

// WebKit reports a file it could not write as a cancelled load; the place
// itself says why.
TEST(PageFiles, AFailedSaveIsToldWhyFromThePlaceItself) {
  g_autofree char* root = g_dir_make_tmp("quillby-save-XXXXXX", nullptr);
  ASSERT_NE(root, nullptr);
  g_autofree char* file = g_build_filename(root, "a-file", nullptr);
  g_autofree char* folder = g_build_filename(root, "folder", nullptr);
  ASSERT_TRUE(g_file_set_contents(file, "", 0, nullptr));
  ASSERT_EQ(g_mkdir(folder, 0700), 0);
  // The path is copied into a std::string because g_autofree frees the GLib string when the lambda
  // returns.
  auto in = [](const char* dir, const char* name) {
    g_autofree char* path = g_build_filename(dir, name, nullptr);
    return std::string(path);
  };
  const struct {
    const char* name;
    // Owns its text, since several rows are built from temporaries that a plain pointer would
    // outlive.
    std::string path;
    int error;
    const char* reason;
  } cases[] = {
      {"a folder that takes the file", in(root, "r.json"), 0, ""},
      {"an existing file it may replace", file, 0, ""},
      {"a folder that is not there", in(in(root, "gone").c_str(), "r.json"), ENOENT, "no-folder"},
      {"a file where the folder should be", in(file, "r.json"), ENOTDIR, "not-a-folder"},
      {"a folder where the file should be", folder, EISDIR, "not-allowed"},
      {"no place", "", ENOENT, "no-folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero means the place can be written. The number then goes straight into saveFailureReason,
    // so a row checks both halves: a missing parent gives ENOENT and then "no-folder".
    const int error = destinationWriteError(c.path);
    EXPECT_EQ(error, c.error) << g_strerror(error);
    EXPECT_EQ(saveFailureReason(error), c.reason);
  }
  // Nothing is left behind by the tries.
  GDir* dir = g_dir_open(root, 0, nullptr);
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> left;
  while (const char* name = g_dir_read_name(dir)) left.emplace_back(name);
  g_dir_close(dir);
  // g_dir_read_name returns entries in no promised order, so they are sorted before the
  // comparison.
  std::sort(left.begin(), left.end());
  // The first row's r.json must not remain, and a-file, which a save may replace, must still be
  // there after being tried.
  EXPECT_EQ(left, (std::vector<std::string>{"a-file", "folder"}));
  g_remove(file);
  g_rmdir(folder);
  g_rmdir(root);
}

// EIO has no word and gives the same empty reason as 0, so an empty reason alone does not mean
// that the save succeeded.
TEST(PageFiles, EveryErrorASaveMeetsHasItsWordOrNone) {
  const struct {
    int error;
    const char* reason;
  } cases[] = {
      {EROFS, "read-only"}, {EACCES, "not-allowed"}, {EPERM, "not-allowed"}, {ENOSPC, "disk-full"},
      {EDQUOT, "disk-full"}, {ENOENT, "no-folder"}, {ENOTDIR, "not-a-folder"}, {EIO, ""}, {0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(g_strerror(c.error));
    EXPECT_EQ(saveFailureReason(c.error), c.reason);
  }
}

// The body the page reads to say how EXPORT went.
TEST(PageFiles, ASaveOutcomeIsJsonThePageCanRead) {
  // The folder in the body is the path without its last part, and both are empty after a cancel.
  // The expected bodies are raw strings: the newline row holds a real line break in the path but a
  // backslash and an n in the JSON.
  const struct {
    SaveOutcome outcome;
    const char* body;
  } cases[] = {
      {{SaveOutcome::Kind::saved, "/home/me/quillby-records-2026-03-07.json"},
       R"({"outcome":"saved","path":"/home/me/quillby-records-2026-03-07.json","folder":"/home/me"})"},
      {{SaveOutcome::Kind::failed, "/mnt/read-only/a \"b\"\\c.json"},
       R"({"outcome":"failed","path":"/mnt/read-only/a \"b\"\\c.json","folder":"/mnt/read-only"})"},
      {{SaveOutcome::Kind::cancelled, ""}, R"({"outcome":"cancelled","path":"","folder":""})"},
      {{SaveOutcome::Kind::saved, "/tmp/line\nbreak.json"},
       R"({"outcome":"saved","path":"/tmp/line\nbreak.json","folder":"/tmp"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(saveOutcomeBody(c.outcome), c.body);
  }
}

}  // namespace
}  // namespace quillby
