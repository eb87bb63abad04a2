/*
 * Checks that a folder dialog returns the chosen path ending in exactly one slash, and an empty
 * path after a cancel, with scripted answers in place of a user. An answer is queued before the
 * Execute call that takes it.
 */
#include "platform/DirectoryDialog.h"

#include "platform/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(DirectoryDialogTest, ChosenFolderGetsATrailingSlashAndCancelClearsIt)
{
    ScriptedPrompter prompter;
    TDirectoryDialog_TQV dialog;

    prompter.answerFolder("/home/u/Pictures");
    EXPECT_TRUE(dialog.Execute(true, false, "/home/u", "Choose the folder"));
    EXPECT_EQ(dialog.Directory(), "/home/u/Pictures/");
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].kind, ScriptedPrompter::Kind::Folder);
    EXPECT_EQ(prompter.shown()[0].text, "Choose the folder");
    // The start folder was passed without a slash and must reach the prompter with one.
    EXPECT_EQ(prompter.shown()[0].caption, "/home/u/");

    // The root already ends in a slash, so none may be added.
    prompter.answerFolder("/");
    EXPECT_TRUE(dialog.Execute(false, true, "", "Root"));
    EXPECT_EQ(dialog.Directory(), "/");

    // No answer scripted: the dialog was cancelled.
    EXPECT_FALSE(dialog.Execute(true, false, "/home/u/", "Again"));
    EXPECT_TRUE(dialog.Directory().isEmpty());
}

TEST(DirectoryDialogTest, IncludeBackslash)
{
    EXPECT_EQ(IncludeBackslash(""), "");
    EXPECT_EQ(IncludeBackslash("/a"), "/a/");
    EXPECT_EQ(IncludeBackslash("/a/"), "/a/");
    EXPECT_EQ(IncludeBackslash("/"), "/");
}

} // namespace
} // namespace vx
