/*
 * Checks the file helpers and path lookups, mostly on real files in a fresh folder. ReplaceFile
 * writes the starting content and ReadWholeFile reads results back, so a fault in either shows in
 * several tests. The last test sets HOME and XDG_DATA_DIRS for the whole process, so tests run
 * after it see those values.
 */
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace ax;
namespace fs = std::filesystem;

TEST(Files, ReplaceWritesNewContentKeepsModeAndLeavesNoTemporary) {
    TempFolder tmp;
    const fs::path file = tmp.path() / "Client.xml";
    ASSERT_TRUE(ReplaceFile(file, "old"));
    ::chmod(file.c_str(), 0600);
    // The explicit length keeps the text past the embedded NUL: 3 + 1 + 5 = 9 bytes.
    ASSERT_TRUE(ReplaceFile(file, std::string("new\0bytes", 9)));
    EXPECT_EQ(ReadWholeFile(file), std::string("new\0bytes", 9));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mode set between the two writes must survive the second one.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // One entry means that Client.xml is alone in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST(Files, ReplaceFailsWithoutTouchingAnythingWhenTheFolderIsMissing) {
    TempFolder tmp;
    EXPECT_FALSE(ReplaceFile(tmp.path() / "missing" / "a.xml", "x"));
    EXPECT_FALSE(ReadWholeFile(tmp.path() / "missing" / "a.xml"));
    EXPECT_FALSE(ReadWholeFile(tmp.path())); // a folder is not a file
}

TEST(Files, CopyRefusesToOverwriteAndRenameMoves) {
    TempFolder tmp;
    const fs::path a = tmp.path() / "a", b = tmp.path() / "b", c = tmp.path() / "c";
    ASSERT_TRUE(ReplaceFile(a, "A"));
    ASSERT_TRUE(ReplaceFile(b, "B"));
    EXPECT_FALSE(CopyFileNoOverwrite(a, b));
    EXPECT_EQ(ReadWholeFile(b), "B");
    EXPECT_TRUE(CopyFileNoOverwrite(a, c));
    EXPECT_EQ(ReadWholeFile(c), "A");
    EXPECT_FALSE(CopyFileNoOverwrite(tmp.path() / "none", tmp.path() / "d"));
    EXPECT_TRUE(RenameFile(c, tmp.path() / "e"));
    EXPECT_FALSE(fs::exists(c));
    // c has already moved to e, so this renames a missing source.
    EXPECT_FALSE(RenameFile(c, a));
}

TEST(Paths, FindFileNoCasePrefersTheExactNameAndElseAnyCase) {
    TempFolder tmp;
    ASSERT_TRUE(ReplaceFile(tmp.path() / "English.xml", "1"));
    // The literal is split because a hex escape takes in as many hex digits as follow: the a of
    // "ais" would otherwise join \xa7.
    ASSERT_TRUE(ReplaceFile(tmp.path() / "Fran\xc3\xa7"
                                         "ais.xml",
                            "2"));
    EXPECT_EQ(FindFileNoCase(tmp.path(), L"ENGLISH.XML"), tmp.path() / "English.xml");
    EXPECT_EQ(FindFileNoCase(tmp.path(), L"FRAN\u00c7AIS.xml"), tmp.path() / "Fran\xc3\xa7"
                                                                             "ais.xml");
    EXPECT_FALSE(FindFileNoCase(tmp.path(), L"Deutsch.xml"));
    EXPECT_FALSE(FindFileNoCase(tmp.path() / "nowhere", L"English.xml"));
    ASSERT_TRUE(ReplaceFile(tmp.path() / "english.xml", "3"));
    // English.xml and english.xml now both match without regard to case, and the exact spelling
    // must win.
    EXPECT_EQ(FindFileNoCase(tmp.path(), L"english.xml"), tmp.path() / "english.xml");
    // A folder of the exact name hides no file.
    fs::create_directory(tmp.path() / "fw.hex");
    ASSERT_TRUE(ReplaceFile(tmp.path() / "FW.HEX", "4"));
    EXPECT_EQ(FindFileNoCase(tmp.path(), L"fw.hex"), tmp.path() / "FW.HEX");
    fs::create_directory(tmp.path() / "Sub");
    EXPECT_FALSE(FindFileNoCase(tmp.path(), L"sub")) << "nor is a folder found itself";
}

TEST(Paths, FoldersFollowTheEnvironment) {
    ::setenv("HOME", "/tmp/some home", 1);
    EXPECT_EQ(DataFolder(), fs::path("/tmp/some home/Ardelux4"));
    EXPECT_EQ(ProgramFolder(), fs::path(ARDELUX_BIN));
    ::unsetenv("XDG_DATA_DIRS");
    // With the variable unset, these two defaults stand in, in this order.
    EXPECT_EQ(AllUsersDataFolders(), (std::vector<fs::path>{"/usr/local/share", "/usr/share"}));
    ::setenv("XDG_DATA_DIRS", "/a::/b c", 1);
    // The empty entry between the two colons is dropped, and the space does not split /b c.
    EXPECT_EQ(AllUsersDataFolders(), (std::vector<fs::path>{"/a", "/b c"}));
    EXPECT_EQ(ToPath(L"/x/\u00e9"), fs::path("/x/\xc3\xa9"));
    EXPECT_EQ(FromPath(fs::path("/x/\xc3\xa9")), L"/x/\u00e9");
}
