/*
 * Checks the folders that CreateDataFolders makes under the data folder by comparing a sorted
 * listing of the real tree with the expected text. With false as its second argument the families
 * and subfamilies come from the installation's family file; with true that file is left out and
 * just the fixed folders appear. The remaining tests cover names that must not become paths, and
 * the move of the QzToolsFile folder to Files.
 */
#include "app/FolderTree.h"
#include "DetectFixture.h"

#include <algorithm>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every folder under `root`, relative and sorted, one a line (as `find | sort` lists them).
std::string FolderListing(const fs::path& root) {
    // The directory walk gives its entries in no defined order, so they are sorted before being
    // joined; otherwise the comparisons could fail by chance.
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        lines.push_back(fs::relative(entry.path(), root).string());
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

TEST_F(DetectTest, FolderTreeOfTheInstallationFamilyFile) {
    CreateDataFolders(ax::FromPath(Data()), false);
    const auto expected =
        ax::ReadWholeFile(fs::path(ARDELUX_SOURCE_DIR) / "tests/detect/equipment_folder_tree.txt");
    ASSERT_TRUE(expected);
    EXPECT_EQ(FolderListing(Data()), *expected);
    // A second run changes nothing.
    CreateDataFolders(ax::FromPath(Data()), false);
    EXPECT_EQ(FolderListing(Data()), *expected);
}

TEST_F(DetectTest, FolderTreeSkipsTheFamilyFileWhenTheCatalogueCameFromTheServer) {
    CreateDataFolders(ax::FromPath(Data()), true);
    EXPECT_EQ(FolderListing(Data()), "Files\nFiles/TEMP\nGetResource\n");
}

TEST_F(DetectTest, FolderTreeRefusesFamilyFileNamesThatAreNotOneFolderName) {
    // The first family would climb out of its parent and is refused. The second is valid, so its
    // own folders are made, while its subfamilies "a/b" and the empty name add nothing.
    WriteEquipmentFile(
        "<F1><Configuration><FamilyName>../up</FamilyName></Configuration>"
        "<Subfamily><M><SubFamilyName>S</SubFamilyName></M></Subfamily></F1>"
        "<F2><Configuration><FamilyName>TALISKA</FamilyName></Configuration>"
        "<Subfamily><M><SubFamilyName>a/b</SubFamilyName></M><N><SubFamilyName></SubFamilyName></N>"
        "</Subfamily></F2>");
    CreateDataFolders(ax::FromPath(Data()), false);
    EXPECT_FALSE(fs::exists(tmp.path() / "up"));
    EXPECT_EQ(
        FolderListing(Data() / "Resource"),
        "TALISKA\nTALISKA/ChannelPlan\nTALISKA/ChannelPlan/Sat\nTALISKA/ChannelPlan/Ter\nTALISKA/Datalogger\n"
        "TALISKA/PrivateFiles\n");
}

TEST_F(DetectTest, FormerWorkingFolderIsRenamed) {
    fs::create_directories(Data() / "QzToolsFile" / "TEMP");
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // folder is renamed.
    std::ofstream(Data() / "QzToolsFile" / "TEMP" / "plan.xml") << "x";
    CreateDataFolders(ax::FromPath(Data()), true);
    EXPECT_TRUE(fs::exists(Data() / "Files" / "TEMP" / "plan.xml"));
    EXPECT_FALSE(fs::exists(Data() / "QzToolsFile"));
    EXPECT_NE(Log().find("Rename QzToolsFile folder to Files Successfully"), std::string::npos);
}

// With Files already present, the outcome depends on what the old folder holds: a tree of empty
// folders goes, but a single file such as kept.txt keeps it in place.
TEST_F(DetectTest, FormerWorkingFolderStaysBesideAnExistingOne) {
    fs::create_directories(Data() / "QzToolsFile" / "TEMP");
    fs::create_directories(Data() / "Files");
    CreateDataFolders(ax::FromPath(Data()), true);
    EXPECT_FALSE(fs::exists(Data() / "QzToolsFile")); // empty: removed
    fs::create_directories(Data() / "QzToolsFile");
    std::ofstream(Data() / "QzToolsFile" / "kept.txt") << "x";
    CreateDataFolders(ax::FromPath(Data()), true);
    EXPECT_TRUE(fs::exists(Data() / "QzToolsFile" / "kept.txt"));
}
