// Extraction of firmware archives: layout, file times, CRC, confinement, fresh opening and the shell path.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "foundation/Globals.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "server/Unzipper.h"
#include "ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be read gives a marker text, so a missing file shows up as a readable
// mismatch and differs from an empty one.
std::string Read(const fs::path& path) {
    return ax::ReadWholeFile(path).value_or("<missing>");
}

// Parent folders are created first because a stream does not create them. The temporary stream
// closes at the end of its statement, so the bytes are written before the function returns.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every path below the folder, relative, sorted.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> paths;
    // Folders get a trailing slash, so a folder and a file of the same name cannot be mistaken for
    // each other.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        paths.push_back(fs::relative(entry.path(), folder).string() + (entry.is_directory() ? "/" : ""));
    // Directory iteration has no fixed order; without sorting, the comparisons with literal lists
    // would depend on the file system.
    std::sort(paths.begin(), paths.end());
    return paths;
}

class Unzip : public testing::Test {
protected:
    // The day log is written below the global data folder, so pointing that at the temporary
    // folder gives each test its own log, which Log reads back.
    void SetUp() override { g_strDataFolder = ax::FromPath(temp.path()); }
    std::string Log() { return ax::ReadWholeFile(temp.path() / "Log" / "Day.log").value_or(""); }
    TempFolder temp;
};

TEST_F(Unzip, NestedFoldersFilesAndTimesBesideTheArchive) {
    const fs::path archive = temp.path() / "downloads" / "pack.zip";
    fs::create_directories(archive.parent_path());
    const std::string big(100000, 'z'); // more than one copy piece
    // "sub/dir/" is a folder entry and must appear although it is empty. "a/b/c/deep.bin" comes
    // without entries for its folders, so extraction has to create them itself.
    ASSERT_TRUE(MakeZip(archive, {{"sub/dir/", ""},
                                  {"sub/file.bin", "\x01\x02\x03"},
                                  {"a/b/c/deep.bin", big},
                                  {"top.txt", "top"},
                                  {"empty.txt", ""}}));
    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.OpenFresh(ax::FromPath(archive)));
    // The folder entry counts as well: one folder and four files.
    EXPECT_EQ(unzipper.GetFileCount(), 5);
    // The base is the archive's path without its extension, and UnzipToBaseFolder extracts into a
    // folder of that name beside the archive.
    EXPECT_EQ(unzipper.BaseName(), ax::FromPath(temp.path() / "downloads" / "pack"));
    ASSERT_TRUE(unzipper.UnzipToBaseFolder());
    const fs::path base = temp.path() / "downloads" / "pack";
    EXPECT_EQ(Listing(base), (std::vector<std::string>{"a/", "a/b/", "a/b/c/", "a/b/c/deep.bin", "empty.txt",
                                                       "sub/", "sub/dir/", "sub/file.bin", "top.txt"}));
    EXPECT_EQ(Read(base / "a/b/c/deep.bin"), big);
    EXPECT_EQ(Read(base / "sub/file.bin"), "\x01\x02\x03");
    EXPECT_EQ(Read(base / "empty.txt"), "");

    // The expected time is 15 June 2021, 13:45:30 local time, as tm counts years from 1900 and
    // months from 0. Classic zip times move in steps of two seconds, so an even second can be kept
    // exactly.
    std::tm expected{};
    expected.tm_year = 121, expected.tm_mon = 5, expected.tm_mday = 15;
    expected.tm_hour = 13, expected.tm_min = 45, expected.tm_sec = 30, expected.tm_isdst = -1;
    struct stat info {};
    ASSERT_EQ(stat((base / "top.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, std::mktime(&expected));
}

TEST_F(Unzip, OpenFreshDeletesTheOldReadOnlyFolderAndReplacesFiles) {
    const fs::path archive = temp.path() / "pack.zip";
    ASSERT_TRUE(MakeZip(archive, {{"keep.txt", "new"}}));
    const fs::path old = temp.path() / "pack";
    Write(old / "keep.txt", "old");
    Write(old / "locked" / "stale.bin", "stale");
    // On POSIX, deleting an entry needs write permission on the folder that holds it. With both
    // folders read-only, a plain recursive delete fails for an ordinary user, so OpenFresh has to
    // restore the permissions first.
    fs::permissions(old / "locked" / "stale.bin", fs::perms::owner_read);
    fs::permissions(old / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(old, fs::perms::owner_read | fs::perms::owner_exec);

    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.OpenFresh(ax::FromPath(archive)));
    // The old folder goes when the archive is opened, before anything is extracted.
    EXPECT_FALSE(fs::exists(old));
    EXPECT_NE(Log().find(ax::WideToAnsi(ax::FromPath(old)) + " DELETED SUCCESSFULLY<-->"), std::string::npos)
        << Log();
    // Extraction into a folder that holds a file of an entry's name replaces it.
    Write(old / "keep.txt", "old");
    ASSERT_TRUE(unzipper.UnzipToBaseFolder());
    EXPECT_EQ(Read(old / "keep.txt"), "new");
}

TEST_F(Unzip, OnlyAZipArchiveClearsItsFolderAndTheBaseNameIsCutAtTheFileOnly) {
    const fs::path folder = temp.path() / "my.data";
    // The only dot in the last two path parts belongs to the folder my.data. The base name must
    // therefore stay the full archive path; a cut at the last dot of the whole path would yield
    // "my".
    const fs::path archive = folder / "pack"; // no extension
    fs::create_directories(folder);
    ASSERT_TRUE(MakeZip(archive, {{"f.txt", "x"}}));
    Write(temp.path() / "my" / "mine.txt", "user's"); // what a cut at the folder's dot would hit
    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.OpenFresh(ax::FromPath(archive)));
    EXPECT_EQ(unzipper.BaseName(), ax::FromPath(archive));
    EXPECT_FALSE(unzipper.UnzipToBaseFolder()); // the base is the archive itself
    EXPECT_EQ(Read(temp.path() / "my" / "mine.txt"), "user's");

    const fs::path other = temp.path() / "pack.bin";
    ASSERT_TRUE(MakeZip(other, {{"f.txt", "x"}}));
    Write(temp.path() / "pack" / "mine.txt", "user's");
    // This is a valid archive and it opens, but without the .zip extension the neighbouring folder
    // "pack" must keep its contents.
    ASSERT_TRUE(unzipper.OpenFresh(ax::FromPath(other)));
    EXPECT_EQ(Read(temp.path() / "pack" / "mine.txt"), "user's");
}

TEST_F(Unzip, EmptyOrInvalidArchivesFail) {
    const fs::path empty = temp.path() / "empty.zip";
    ASSERT_TRUE(MakeZip(empty, {}));
    CUnzipper unzipper;
    // The archive without entries may be refused at opening or at extraction; the test only
    // demands that the two steps do not both succeed.
    EXPECT_FALSE(unzipper.OpenFresh(ax::FromPath(empty)) && unzipper.UnzipToBaseFolder());
    EXPECT_EQ(unzipper.GetFileCount(), 0);

    Write(temp.path() / "text.zip", "this is no archive");
    EXPECT_FALSE(unzipper.OpenFresh(ax::FromPath(temp.path() / "text.zip")));
    EXPECT_FALSE(unzipper.OpenFresh(ax::FromPath(temp.path() / "missing.zip")));
    // The same object has now failed to open twice, and extraction must fail too instead of
    // falling back on an earlier archive.
    EXPECT_FALSE(unzipper.UnzipTo(ax::FromPath(temp.path() / "out")));
}

TEST_F(Unzip, CorruptEntryIsRefusedAndNothingOfTheArchiveIsKept) {
    const fs::path archive = temp.path() / "fw.zip";
    const std::string payload(5000, 'P');
    // Stored without compression, the payload appears in the archive byte for byte, so it can be
    // found and changed in place.
    ASSERT_TRUE(MakeZip(archive, {{"good/first.bin", "first"}, {"second.hex", payload}}, /*stored=*/true));
    std::string bytes = *ax::ReadWholeFile(archive);
    const size_t at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    // Offset 2500 lies in the middle of the 5000 bytes, so the headers stay valid and the archive
    // still opens; the damage shows only when the entry is read.
    bytes[at + 2500] = 'Q'; // the stored data no longer matches its CRC
    ASSERT_TRUE(ax::ReplaceFile(archive, bytes));

    const fs::path out = temp.path() / "out";
    Write(out / "user.txt", "mine");
    CUnzipper unzipper;
    ASSERT_TRUE(unzipper.OpenFresh(ax::FromPath(archive)));
    EXPECT_FALSE(unzipper.UnzipTo(ax::FromPath(out)));
    // The first entry is sound and comes before the damaged one, yet it must not remain either,
    // nor may its folder "good". The user's own file in the target is left alone.
    EXPECT_EQ(Listing(out), std::vector<std::string>{"user.txt"});
}

// A file entry where the target already holds a folder cannot be placed: the entries beside it, whatever order
// they would be moved in, stay out as well.
TEST_F(Unzip, AFileWhereTheTargetHoldsAFolderFailsAndNothingOfTheArchiveIsKept) {
    const fs::path archive = temp.path() / "fw.zip";
    // "sub/deep" is a file in the archive but a folder in the target. The other entries sort
    // before and after it, so some would remain if files were simply placed one by one until the
    // first failure.
    ASSERT_TRUE(MakeZip(archive, {{"a.txt", "a"}, {"sub/b.txt", "b"}, {"sub/deep", "file"}, {"z.txt", "z"}}));
    const fs::path out = temp.path() / "out";
    Write(out / "sub" / "deep" / "keep.txt", "mine");
    EXPECT_FALSE(ShellUnzip(ax::FromPath(archive), ax::FromPath(out)));
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"sub/", "sub/deep/", "sub/deep/keep.txt"}));
}

TEST_F(Unzip, EntriesThatLeaveTheTargetAreRefusedAndNothingIsWritten) {
    // The names cover parent steps, absolute paths, drive letters with and without a slash,
    // backslashes and a control character. On POSIX "C:/evil.txt" is an ordinary relative path and
    // a backslash an ordinary character, so refusing these takes explicit checks.
    const char* names[] = {"../evil.txt",         "a/../../evil.txt", "/tmp/evil.txt",
                           "C:/evil.txt",         "C:evil.txt",       "..\\evil.txt",
                           "ok/..\\..\\evil.txt", "\\evil.txt",       "bad\x01name.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path root = temp.path() / "case";
        fs::remove_all(root);
        // The archive sits one level down, so "../evil.txt", taken from the base folder zone/slip,
        // would land in zone and show up in the listing of root.
        const fs::path archive = root / "zone" / "slip.zip";
        fs::create_directories(archive.parent_path());
        // The harmless entry comes first. It must not be written either, so all names have to be
        // checked before extraction leaves anything behind.
        ASSERT_TRUE(MakeZip(archive, {{"fine.txt", "ok"}, {name, "evil"}}));
        CUnzipper unzipper;
        ASSERT_TRUE(unzipper.OpenFresh(ax::FromPath(archive)));
        EXPECT_FALSE(unzipper.UnzipToBaseFolder());
        // Not even the base folder zone/slip may have been created.
        EXPECT_EQ(Listing(root), (std::vector<std::string>{"zone/", "zone/slip.zip"}));
    }
    EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
    EXPECT_NE(Log().find("Unzip refused"), std::string::npos);
}

TEST_F(Unzip, ShellExtractionNeedsAnExistingFolderAndAnArchiveWithEntries) {
    const fs::path archive = temp.path() / "inst.zip";
    ASSERT_TRUE(MakeZip(archive, {{"DEFAULT/DATALOG/a.xml", "<a/>"}, {"DEFAULT/x.bin", "x"}}));
    const fs::path into = temp.path() / "into";
    // Unlike UnzipToBaseFolder, ShellUnzip does not create its target: the same call fails here
    // and succeeds once the folder exists.
    EXPECT_FALSE(ShellUnzip(ax::FromPath(archive), ax::FromPath(into)));
    fs::create_directories(into);
    ASSERT_TRUE(ShellUnzip(ax::FromPath(archive), ax::FromPath(into)));
    EXPECT_EQ(Read(into / "DEFAULT/DATALOG/a.xml"), "<a/>");

    const fs::path empty = temp.path() / "empty.zip";
    ASSERT_TRUE(MakeZip(empty, {}));
    EXPECT_FALSE(ShellUnzip(ax::FromPath(empty), ax::FromPath(into)));
    Write(temp.path() / "not.zip", "plain text");
    EXPECT_FALSE(ShellUnzip(ax::FromPath(temp.path() / "not.zip"), ax::FromPath(into)));
    const fs::path slip = temp.path() / "slip.zip";
    // From "into" this entry would land one level up, at out.txt in the temporary folder, which is
    // checked below.
    ASSERT_TRUE(MakeZip(slip, {{"../out.txt", "x"}}));
    EXPECT_FALSE(ShellUnzip(ax::FromPath(slip), ax::FromPath(into)));
    EXPECT_FALSE(fs::exists(temp.path() / "out.txt"));
}

} // namespace
