/*
 * Checks how the data folder under HOME is created and filled with default files, and how a file
 * name is looked up without regard to case. The fixture points HOME, the all-users search path and
 * the current directory into one temporary tree. Its tests plant files first, then call
 * GetDataFolder or InitFolders, and then compare the disk or the folder globals with what was
 * planted. GetDataFolder is called as much for what it does to the disk as for the path it
 * returns.
 */
#include "foundation/Folders.h"
#include "foundation/Globals.h"
#include "foundation/UserConfig.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "SettingsFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The assertion returns from this helper alone, so after a failed write the test is marked as
// failed but its caller runs on.
void Put(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(ax::ReplaceFile(file, content));
}

// A HOME, an all-users data folder and a current directory of its own.
class FoldersTest : public ::testing::Test {
protected:
    // Both variables belong to the whole process and stay set after the test, so a test that needs
    // other values has to set them itself.
    void SetUp() override {
        fs::create_directories(home);
        fs::create_directories(allUsers);
        fs::create_directories(current);
        setenv("HOME", home.c_str(), 1);
        // The first entry is never created, so the look-up has to go past it to reach the second.
        setenv("XDG_DATA_DIRS", (tmp.path() / "none").string().append(":").append(allUsers).c_str(), 1);
        ASSERT_EQ(::chdir(current.c_str()), 0);
    }
    // Runs before the members are destroyed, so the process has left the temporary tree by the
    // time tmp goes.
    void TearDown() override { ::chdir("/"); }

    // Must stay the first member: the paths below are built from it, and members are initialised
    // in the order of declaration.
    TempFolder tmp;
    const fs::path home = tmp.path() / "home";
    const fs::path allUsers = tmp.path() / "share";
    const fs::path installed = allUsers / "KORVAN" / "Ardelux4";
    const fs::path current = tmp.path() / "cwd";
    const fs::path data = home / "Ardelux4";
};

} // namespace

TEST(FileExistsInFolder, FindsFilesWithoutRegardToCaseButNotFolders) {
    TempFolder tmp;
    Put(tmp.path() / "Day.log", "x");
    fs::create_directory(tmp.path() / "Sub.xml");
    // A folder and a file whose names differ in case alone can lie side by side only on a
    // case-sensitive file system, which this test therefore needs.
    fs::create_directory(tmp.path() / "patch.qsx");
    Put(tmp.path() / "PATCH.QSX", "x");
    const std::wstring folder = tmp.path().wstring();
    struct Case {
        std::wstring folder, name;
        bool exists;
    } cases[] = {
        {folder, L"Day.log", true},
        {folder, L"DAY.LOG", true},
        {folder, L"day.log", true},
        {folder, L"Sub.xml", false},
        {folder, L"patch.qsx", true}, // the folder of that exact name does not hide the file
        {folder, L"Other", false},
        {folder + L"/none", L"Day.log", false},
        // Names that leave the folder are not in it, though the file exists.
        {folder + L"/none", L"../Day.log", false},
        {L"/tmp", folder + L"/Day.log", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileExistsInFolder(c.folder, c.name), c.exists)
            << std::string(c.name.begin(), c.name.end());
}

TEST_F(FoldersTest, FirstStartBuildsAPrivateDataFolderFromTheAllUsersDefaults) {
    // Each file's content carries its own name, so a default copied to the wrong place would be
    // noticed.
    for (const char* name : kDefaultFiles)
        Put(installed / name, std::string("installed ") + name);
    Put(current / "Client.xml", "current"); // the all-users folder wins

    EXPECT_EQ(GetDataFolder(), data.wstring());
    for (const char* name : kDefaultFiles)
        EXPECT_EQ(ReadOrMissing(data / name), std::string("installed ") + name);
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The user's own file is there to be filled in: private, every key still commented out.
    ASSERT_EQ(::stat((data / "User.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (const wchar_t* key : {L"AccessCode0", L"ftppass", L"AuthPassword"})
        EXPECT_FALSE(ReadUserConfigValue(data.wstring(), key));
}

// Started from another folder, the program still takes the installation's defaults from beside itself.
TEST_F(FoldersTest, WithoutTheAllUsersDefaultsTheProgramFolderServesWhateverTheCurrentDirectory) {
    // Decoys: if the current directory were consulted, these texts would turn up in the data
    // folder.
    Put(current / "Client.xml", "current client");
    Put(current / "ConfigFiles" / "TDT_Config.xml", "current tdt");
    const fs::path program = ax::ProgramFolder();
    ASSERT_TRUE(fs::is_regular_file(program / "Client.xml")) << "the installation data lies beside the tests";

    EXPECT_EQ(GetDataFolder(), data.wstring());
    // Two absent files would both read as "<missing>" and compare equal, which is why Client.xml
    // is first required to exist in the program folder.
    for (const char* name : kDefaultFiles)
        EXPECT_EQ(ReadOrMissing(data / name), ReadOrMissing(program / name)) << name;
    EXPECT_NE(ReadOrMissing(data / "Client.xml"), "current client");
}

TEST_F(FoldersTest, OnlyMissingFilesAreCopiedAndNothingIsOverwritten) {
    // All six defaults are on offer and four have a counterpart in the data folder, so
    // Resource.xml and TDT_Config.xml are the two left to copy.
    for (const char* name : kDefaultFiles)
        Put(installed / name, "default");
    Put(data / "client.XML", "mine"); // present under another letter case
    Put(data / "ConfigFiles" / "Generic_Config.xml", "mine");
    Put(data / "ConfigFiles" / "ICT_Config.xml", "mine");
    Put(data / "ConfigFiles" / "Zell_Config.xml", "mine");
    Put(data / "User.conf", "ftppass = mine");

    GetDataFolder();
    EXPECT_EQ(ReadOrMissing(data / "User.conf"), "ftppass = mine");
    EXPECT_EQ(ReadOrMissing(data / "client.XML"), "mine");
    // "client.XML" has to count as Client.xml, or a second file would appear beside the user's
    // own.
    EXPECT_FALSE(fs::exists(data / "Client.xml"));
    EXPECT_EQ(ReadOrMissing(data / "Resource.xml"), "default");
    EXPECT_EQ(ReadOrMissing(data / "ConfigFiles" / "ICT_Config.xml"), "mine");
    EXPECT_EQ(ReadOrMissing(data / "ConfigFiles" / "TDT_Config.xml"), "default");
}

TEST_F(FoldersTest, InitFoldersSetsBothFolders) {
    ASSERT_TRUE(InitFolders());
    EXPECT_EQ(g_strDataFolder.Get(), data.wstring());
    // On Linux this link leads to the running executable, so the expected folder does not depend
    // on the current directory.
    EXPECT_EQ(g_strProgramFolder.Get(), fs::canonical("/proc/self/exe").parent_path().wstring());
}
