/*
 * Checks how ReadUpdateIni goes from an update folder to a finished script: it finds the .ini
 * file, looks for the block with the equipment's name and ID, and runs the script named by
 * PATCHFILE. The result is either that of the script or a code for the step that stopped the
 * search. SetUp gives the equipment a name and ID 42; a test that needs others calls SetEquipment
 * before Read. Tests use either the fixture folders on disk or files they write into the temporary
 * script folder.
 */
#include "foundation/Log.h"
#include "ScriptFixture.h"

namespace {
// The slash at the end is needed: the folder is passed on in this form, and the log checks expect
// the path with it.
std::wstring Updates(const char* name) {
    return ax::AnsiToWide(std::string(ARDELUX_FIXTURES) + "/script/updates/" + name + "/");
}
} // namespace

class UpdateFolderTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        SetEquipment([](EquipmentRecord& r) {
            r.E_Name = L"Taliska X5";
            r.EquipmentId = 42;
        });
    }
    // Each call builds a new engine, so flags and answers do not carry over. The static variables
    // of the form do, and some tests read them after the call.
    template <class Form = CQsxScript>
    qsx::ScriptResult Read(const std::wstring& folder, const std::wstring& name = L"Taliska X5") {
        Form engine;
        engine.UseLinks({&link, &link});
        return engine.ReadUpdateIni(folder, name);
    }
};

TEST_F(UpdateFolderTest, ResultsByFolder) {
    struct Case {
        const char* folder;
        int result;
        const char* logged;
    };
    // A logged text that ends in a colon is compared with the folder path appended. A null one
    // leaves the log unchecked, so for no_patch only the result 0 counts.
    const Case cases[] = {
        {"ok", 9, "Command executed : VERBOSE ran ok"},
        {"no_ini", 111, ".INI file not found in the directory :"},
        {"no_qsx", 112, ".QSX file not found in the directory :"},
        {"missing_script", 115, ".QSX file not specified in (.INI) file"},
        {"not_supported", 243, "Equipment not supported for this update, to the version : "},
        {"no_patch", 0, nullptr},
        {"two_ini", 9, "Command executed : VERBOSE from b"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(tmp.path() / "Log" / "Day.log");
        EXPECT_EQ(Read(Updates(c.folder)), c.result) << c.folder;
        if (c.logged && std::string(c.logged).back() == ':') {
            EXPECT_TRUE(Logged(c.logged + ax::WideToAnsi(Updates(c.folder)))) << c.folder << "\n"
                                                                              << LogText();
        } else if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.folder << "\n" << LogText();
        }
    }
    // The log was removed before each row, so it now holds the two_ini row alone: the script of b
    // ran and that of a did not.
    EXPECT_FALSE(Logged("Command executed : VERBOSE from a"));
    // The page calls are not cleared between rows, so this says that the text was shown once in
    // the whole table.
    EXPECT_EQ(page.Matching(L"status=updating"), std::vector<std::wstring>{L"manual status=updating"});
    EXPECT_EQ(CQsxScript::Variables().lastResult, 9);
}

// A folder whose name holds line breaks stays on the log line that names it.
TEST_F(UpdateFolderTest, AFolderPathKeepsToItsLogLine) {
    const std::filesystem::path folder = tmp.path() / "up\nFORGED\r";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(Read(folder.wstring() + L"/"), 111);
    // Fills the same folder with an .ini file but no script, so the second call gets past the
    // first search and logs the path from the other message.
    std::filesystem::copy(std::string(ARDELUX_FIXTURES) + "/script/updates/no_qsx", folder);
    EXPECT_EQ(Read(folder.wstring() + L"/"), 112);
    const std::string shown = ax::WideToAnsi(LoggedName(folder.wstring())) + "/";
    for (const std::string line :
         {".INI file not found in the directory :", ".QSX file not found in the directory :"})
        EXPECT_TRUE(Logged(line + shown)) << LogText();
    // With a raw line break in the path, FORGED would begin a log line of its own.
    EXPECT_EQ(LogText().find("\nFORGED"), std::string::npos) << LogText();
}

TEST_F(UpdateFolderTest, NextEquipmentsBlockEndsTheSelectedOne) {
    EXPECT_EQ(Read<CQsxScript_Morven>(Updates("next_block")), 0);
    EXPECT_FALSE(Logged("Command executed : VERBOSE wrong equipment"));
    // These lines show that the block was matched by name and ID, so the result 0 comes from the
    // end of the block and not from a failed match.
    EXPECT_TRUE(Logged("Start reading INI file"));
    EXPECT_TRUE(Logged("Both Eq name and id are same"));
    EXPECT_TRUE(Logged("Error reference  : TALISKA X5"));
}

TEST_F(UpdateFolderTest, ABlockListsMoreIdsAndEndsOnlyAtTheNextName) {
    WriteFile("a.qsx", "VERBOSE ran a\n");
    // IDs 5 and 6 share the first block, so both must reach a.qsx. The second block has the same
    // name but belongs to ID 7, and its b.qsx is not written here.
    WriteFile("u.ini", "NAME=TALISKA X5\nID=5\nID=6\nPATCHFILE=a.qsx\nNAME=TALISKA X5\nID=7\nPATCHFILE=b.qsx\n");
    for (int id : {5, 6}) {
        SetEquipment([&](EquipmentRecord& r) { r.EquipmentId = id; });
        EXPECT_EQ(Read(Folder()), 9) << id;
    }
    // The next block begins at its name line, even one naming the same equipment: its script is not ours.
    WriteFile("u.ini", "NAME=TALISKA X5\nID=5\nUPDATEFILE=fw.hex\n NAME=TALISKA X5\nID=7\nPATCHFILE=a.qsx\n");
    SetEquipment([](EquipmentRecord& r) { r.EquipmentId = 5; });
    // The block of ID 5 has no PATCHFILE. The indented name line must still close it, or a.qsx of
    // ID 7 would run and give 9.
    EXPECT_EQ(Read(Folder()), 0);
}

TEST_F(UpdateFolderTest, IniThatCannotBeOpenedAndDetectionStates) {
    // A directory with an .ini name is found by the search but cannot be opened as a file, which
    // gives 450 rather than the 111 of a folder without one.
    std::filesystem::create_directories(scripts / "z.ini");
    WriteFile("a.qsx", "VERBOSE x\n");
    EXPECT_EQ(Read(Folder()), 450);
    std::filesystem::remove(scripts / "z.ini");
    // Before detection the ID text is "-1"; an empty name makes every line a name line.
    WriteFile("u.ini", "NAME=TALISKA X5\nID=-1\nPATCHFILE=a.qsx\n");
    SetEquipment([](EquipmentRecord& r) { r.EquipmentId = -1; });
    EXPECT_EQ(Read(Folder()), 9);
    EXPECT_EQ(Read(Folder(), L""), 0);
}

TEST_F(UpdateFolderTest, StopDuringTheScriptComesBackAfterThePageReset) {
    WriteFile("u.ini", "NAME=TALISKA X5\nID=42\nPATCHFILE=a.qsx\n");
    WriteFile("a.qsx", "VERBOSE 1\nVERBOSE 2\nVERBOSE 3\n");
    // Stops the run when the bar reaches the second of three lines.
    page.onPosition = [](int position) {
        if (position == 2) g_bRun = false;
    };
    EXPECT_EQ(Read(Folder()), 10);
    // The reset to 0 is the last page call, so it comes after the stop, and the 10 has to survive
    // it.
    EXPECT_EQ(page.calls.back(), L"manual pos=0");
    EXPECT_EQ(CQsxScript::Variables().progressCount, 0);
}

TEST(FileExistsInFolder, FormsForwardToTheFolderLookUp) {
    TempFolder tmp;
    std::ofstream(tmp.path() / "Upd.QSX") << "x";
    // The look-up ignores case and outer blanks, and the folder may be given with or without its
    // slash.
    EXPECT_TRUE(CQsxScript::FileExistsInFolder(tmp.path().wstring(), L" upd.qsx "));
    EXPECT_TRUE(CQsxScript_Telnet::FileExistsInFolder(tmp.path().wstring() + L"/", L"UPD.QSX"));
    EXPECT_FALSE(CQsxScript_Morven::FileExistsInFolder(tmp.path().wstring(), L"sub/upd.qsx"));
}

TEST_F(UpdateFolderTest, PatchFileOutsideTheUpdateFolderIsNotRun) {
    // The file outside does exist, and a.qsx keeps the folder from failing with 112, so the 115
    // can only come from refusing the path.
    WriteFile("u.ini", "NAME=TALISKA X5\nID=42\nPATCHFILE=../outside.qsx\n");
    WriteFile("a.qsx", "VERBOSE inside\n");
    std::ofstream(scripts.parent_path() / "outside.qsx") << "VERBOSE outside\n";
    EXPECT_EQ(Read(Folder()), 115);
    EXPECT_FALSE(Logged("VERBOSE outside"));
}
