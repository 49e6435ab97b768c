// The QSX file page with a Morven instrument on TCP and the boot mode page with a recovery script the test
// builds (none ships), both against the instrument simulator.
#include "UpdateFixture.h"

#include "update/BootMode.h"
#include "update/ProfileUpdate.h"

#include "app/SharedControls.h"

using ax::update::CBootMode;
using ax::update::ProfileUpdate;

namespace {
constexpr int kProfileBrowse = 3498, kProfileUpdate = 3504, kProfileFile = 3497, kProfileExit = 3510;
constexpr int kBootWhat = 1020, kBootUpdate = 1;
} // namespace

// Adds a second simulator, on TCP with the Morven profile, to the base fixture and points the
// equipment record at it. What these tests send is therefore read from tcpSim and not from the
// base's sim.
class ProfilePage : public UpdatePageTest {
protected:
    void SetUp() override {
        UpdatePageTest::SetUp();
        Create(page, L"Profile");
        sim::Options options;
        options.profile = sim::Profile::Load(fs::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" / "profiles" /
                                             "morven.profile");
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The number it
        // chose is read back into the record below.
        tcpSim = sim::Simulator::OnTcp(options, 0);
        settings->UpdateEquipment([&](EquipmentRecord& r) {
            r.E_Name = L"MORVEN 8";
            r.E_FamilyName = L"MORVEN";
            r.E_FileFormat = L"XML";
            r.E_TelnetIP = L"127.0.0.1";
            r.TelnetPort = tcpSim->Port();
            // The command type comes from the same profile the simulator loaded, so the two sides
            // cannot drift apart.
            r.CommandType = options.profile.commandType;
        });
        // The socket's own wait: the double answers every read here, from a thread a busy machine may hold up.
        g_TelnetSocket.SetReceiveTimeout(5000);
    }
    void TearDown() override {
        // The socket is a global that outlives the test. It is closed before the simulator stops,
        // so that the next test does not inherit a connection to an instrument that is gone.
        g_TelnetSocket.Close();
        g_TelnetSocket.SetReceiveTimeout(5000);
        tcpSim->Stop();
        UpdatePageTest::TearDown();
    }
    void Choose(const fs::path& script) {
        drv.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(script)});
        drv.Click(page.GetDlgItem(kProfileBrowse));
    }
    std::unique_ptr<sim::Simulator> tcpSim;
    ProfileUpdate page;
};

TEST_F(ProfilePage, MorvenInstrumentOverTcpRunsTheChosenScript) {
    const std::string image = RandomBytes(8 * 1024, 21);
    const fs::path folder = UpdateFolder("QSX", image);
    // The script gets a name other than the usual upd.qsx, so the texts below show that the page
    // uses the chosen file's name.
    fs::rename(folder / "upd.qsx", folder / "patch.qsx");
    Show(page);
    Choose(folder / "patch.qsx");
    EXPECT_EQ(page.GetDlgItemText(kProfileFile), L"patch.qsx");
    // The starting folder comes from the family in the record, although the script chosen lies
    // somewhere else.
    EXPECT_EQ(drv.FileDialogs().at(0).initialFolder, ax::FromPath(data / "Firmware" / "MORVEN") + L"/");
    drv.Click(page.GetDlgItem(kProfileUpdate));
    ASSERT_TRUE(BackAtMain()) << Log();
    EXPECT_TRUE(tcpSim->Image() == image) << tcpSim->Image().size();
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"Do you want to update the patch.qsx patch file?",
                                                     L"patch.qsx " + Text(147) + L"\n" + Text(171)}));
    for (const char* line : {"Manual Update worker thread started", "QSX file Update started",
                             "Update to the Patch file : patch.qsx started.", "MORVEN Equipment",
                             "patch.qsx patch file successfully executed "})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_TRUE(g_bRedetectOnShow);
    EXPECT_EQ(page.GetDlgItemText(kProfileExit), Text(29));
}

TEST_F(ProfilePage, ScriptThatCannotBeOpenedReturnsToTheMainWindow) {
    const fs::path folder = UpdateFolder("GONE", "x");
    Show(page);
    Choose(folder / "upd.qsx");
    // Deleted after it was chosen and before Update, so the failure comes from opening the script
    // during the run and not from the file dialog.
    fs::remove(folder / "upd.qsx");
    drv.Click(page.GetDlgItem(kProfileUpdate));
    ASSERT_TRUE(BackAtMain());
    EXPECT_EQ(BoxTexts().back(), Text(183));
    EXPECT_EQ(page.GetDlgItemText(kProfileFile), L"");
    // A new detection is asked for after a failed run too, even though no line was sent.
    EXPECT_TRUE(g_bRedetectOnShow);
    EXPECT_EQ(tcpSim->LinesHandled(), 0);
}

// The boot page works on the base fixture's instrument, with a recovery folder that each test
// builds for itself.
class BootPage : public UpdatePageTest {
protected:
    void SetUp() override {
        UpdatePageTest::SetUp();
        Create(page, L"Boot");
        StartInstrument();
    }
    // The recovery folder below the program folder, named in the record as the detection does.
    void Recovery(const std::string& folderName, const std::string& image, const std::string& script,
                  const std::string& scriptName = "upd.qsx") {
        const fs::path folder = UpdateFolder("recovery_source", image, script);
        fs::create_directories(program / "Recovery");
        // Overwriting is needed because one test calls this once per case; copy_file would
        // otherwise throw on the second call. The files go to program/Recovery whatever folderName
        // says, so a different name in the record points at a folder that was not made.
        for (const char* name : {"upd.qsx", "fw.hex"})
            fs::copy_file(folder / name, program / "Recovery" / name, fs::copy_options::overwrite_existing);
        // In boot mode two fields are borrowed: the serial number carries the recovery folder's
        // name and the version carries the script's.
        settings->UpdateEquipment([&](EquipmentRecord& r) {
            r.E_SerialNo = ax::AnsiToWide(folderName);
            r.E_Version = ax::AnsiToWide(scriptName);
        });
    }
    CBootMode page;
};

TEST_F(BootPage, RecoveryScriptRebuildsTheImage) {
    const std::string image = RandomBytes(8 * 1024, 31);
    Recovery("Recovery", image, "OPENCOM\nSENDHEX fw.hex *HX\n");
    Show(page);
    EXPECT_EQ(page.GetDlgItemText(kBootWhat), L"TALISKA-HD QSX " + Text(70) + Text(71));
    // The page sets its own title while shown; the last check of the test expects the title it was
    // created with to be back.
    EXPECT_EQ(page.GetWindowText(), L"Ardelux 4 - " + Text(222));
    drv.Click(page.GetDlgItem(kBootUpdate));
    ASSERT_TRUE(BackAtMain()) << Log();
    EXPECT_TRUE(sim->Image() == image);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(46) + L"\n" + Text(47)});
    EXPECT_TRUE(Logged("BOOT mode update successfully completed"));
    EXPECT_TRUE(g_bRedetectOnShow);
    EXPECT_EQ(page.GetWindowText(), L"Boot");
}

TEST_F(BootPage, EveryEndReturnsToTheMainWindow) {
    struct Case {
        const char* folder;
        const char* script;
        std::wstring box;
        const char* scriptName = "upd.qsx";
    };
    // Row by row: a hex file that is not there, a folder that is not there, a folder name with a
    // path, a missing resource, a script name with a path, and an empty script name. The last and
    // the two with a path share box 11; the log after the loop tells them apart.
    const Case cases[] = {
        {"Recovery", "VERBOSE no end\nSENDHEX missing.hex *HX\n", Text(182)},
        {"Elsewhere", "VERBOSE x\n", Text(183)},
        {"../Recovery", "VERBOSE x\n", Text(11)},
        {"Recovery", "OPENCOM\nSENDRESOURCE nothing.bin\n", Text(184)},
        {"Recovery", "OPENCOM\nSENDHEX fw.hex *HX\n", Text(11), "../Recovery/upd.qsx"},
        {"Recovery", "OPENCOM\nSENDHEX fw.hex *HX\n", Text(11), ""}, // the family names no script
    };
    for (const auto& c : cases) {
        Recovery(c.folder, "x", c.script, c.scriptName);
        const size_t boxes = BoxTexts().size();
        Show(page);
        drv.Click(page.GetDlgItem(kBootUpdate));
        ASSERT_TRUE(BackAtMain()) << c.folder << Log();
        ASSERT_GT(BoxTexts().size(), boxes) << c.folder << " " << c.script;
        EXPECT_EQ(BoxTexts().back(), c.box) << c.folder << " " << c.script;
        // The main window is hidden again, or the next case's wait for it would be met by this
        // return.
        drv.Run([&] { mainWindow.ShowWindow(ui::SW_HIDE); });
    }
    EXPECT_TRUE(Logged("Recovery folder refused : ../Recovery"));
    EXPECT_TRUE(Logged("Recovery script refused : ../Recovery/upd.qsx"));
    // Nothing stands between the slash and the end mark: this is the case with the empty script
    // name. It counts as a script not found, so the check below expects no refusal for it.
    EXPECT_TRUE(Logged(".QSX file not found in the directory :" + (program / "Recovery").string() + "/<-->"));
    EXPECT_FALSE(Logged("Recovery script refused : <-->"));
    // None of the six runs may leave a single byte in the instrument's image.
    EXPECT_EQ(sim->Image().size(), 0u);
}

// The script waits at its next line while the question is open; Yes ends it there.
TEST_F(BootPage, CloseDuringTheRunAsksAndReturnsAtOnce) {
    Recovery("Recovery", RandomBytes(64 * 1024, 32), "OPENCOM\nSENDHEX fw.hex *HX\n");
    Show(page);
    drv.Click(page.GetDlgItem(kBootUpdate));
    // Past 20 on the bar the hex file is being sent, so the close meets a running script.
    ASSERT_TRUE(drv.WaitFor([&] { return page.Item<ui::ProgressCtrl>(1101).GetPos() > 20; }));
    EXPECT_FALSE(page.GetDlgItem(kBootUpdate).IsWindowEnabled());
    // Here the question is raised by closing the window, where the manual page's test presses
    // Exit.
    const int asked = StopTheRunAnsweringYes([&] { drv.Close(page); });
    ASSERT_TRUE(BackAtMain());
    EXPECT_LE(sim->LinesHandled(), asked + 1) << "at most the line under way when asked";
    ASSERT_TRUE(drv.WaitFor([&] { return Logged("BOOT mode update process aborted due to user interruption"); }));
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(125) + L"\n" + Text(180)});
    // An image short of the full 64 KB shows that the transfer really was cut off.
    EXPECT_LT(sim->Image().size(), 64u * 1024);
}

// A classic instrument on the serial port chosen in the main window's port list: the version command admits
// it, its name is read, and the serial interpreter runs the script.
TEST_F(UpdatePageTest, QsxFileOnTheChosenSerialPort) {
    ProfileUpdate page;
    Create(page, L"Profile");
    StartInstrument();
    const std::string port = sim->SlavePath();
    // The record's port is emptied, so the page has to take it from the list. The test later
    // expects to find the chosen port written back here.
    settings->UpdateEquipment([](EquipmentRecord& r) { r.E_ComPort = L""; });
    CComboBox ports;
    // The list is filled on the interface's own loop. Index 1 is the simulator's port, between two
    // entries that are not serial device paths.
    drv.Run([&] {
        ASSERT_TRUE(ports.Create(ax::ui::Kind::ComboBox, L"", 0, {0, 0, 80, 60}, mainWindow, 1015));
        for (const std::wstring& entry : {std::wstring(L"USB/RS232"), ax::AnsiToWide(port), std::wstring(L"Ethernet")})
            ports.AddString(entry);
        ports.SetCurSel(1);
    });
    g_PortCombo.Publish(std::make_shared<CComboBox>(ports));
    const std::string image = RandomBytes(4 * 1024, 41);
    const fs::path folder = UpdateFolder("SERIAL", image);
    Show(page);
    drv.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(folder / "upd.qsx")});
    drv.Click(page.GetDlgItem(kProfileBrowse));
    drv.Click(page.GetDlgItem(kProfileUpdate));
    ASSERT_TRUE(BackAtMain()) << Log();
    // The list belongs to this test, so it is withdrawn from the global before the test ends and
    // its window goes.
    g_PortCombo.Publish(nullptr);
    EXPECT_TRUE(sim->Image() == image);
    EXPECT_EQ(settings->Equipment().E_ComPort, ax::AnsiToWide(port));
    EXPECT_EQ(settings->Equipment().CommandType, 1);
    EXPECT_TRUE(Logged("Equipment Name :")) << Log();
    // The Morven branch must not run for this instrument; its record would show that the wrong
    // interpreter had been chosen.
    EXPECT_FALSE(Logged("MORVEN Equipment"));
    EXPECT_EQ(BoxTexts().back(), L"upd.qsx " + Text(147) + L"\n" + Text(171));
}
