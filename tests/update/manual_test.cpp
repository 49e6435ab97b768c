// The manual update page and its server picker end to end: an update folder chosen on the PC, one fetched
// with the picker from the servlet double, the ".INI" checks before anything is sent, the availability check's
// reply words, and the picker's refusals and its close during a download.
#include "UpdateFixture.h"

#include "update/FirmwarePicker.h"
#include "update/ManualUpdate.h"
#include "update/UpdateFolderIni.h"

#include <sstream>
#include <thread>
#include <unistd.h>

using ax::update::Manual_Update;
using ax::update::MyFileDialogPanel;
using ax::update::MyFileDialogWin7;

namespace {
// Control ids inside the manual page's own window. 1000 is Browse here and Cancel in the picker,
// so an id means something only together with the window it is looked up in.
constexpr int kBrowse = 1000, kFileName = 1020, kBar = 1021, kUpdate = 1055, kExit = 1056, kAutomatic = 1063,
              kHome = 1064, kLineText = 1088, kStatus = 1274;
// Check and Download carry the same ids in the picker and in the Browse dialog's panel. The lists
// differ: 502 belongs to the picker, 1034 to the panel.
constexpr int kCheckServer = 1, kDownloadToPc = 2, kList = 502, kPickerCancel = 1000;
constexpr int kPanelList = 1034, kPanelBusy = 1067, kPanelStatus = 1003;
} // namespace

// Fixture for the manual page, the picker and the server panel. The page is created once per test
// and stays in use through all the cases of a loop, so looping tests must bring it back to rest
// themselves before the next turn.
class ManualPage : public UpdatePageTest {
protected:
    void SetUp() override {
        UpdatePageTest::SetUp();
        Create(page, L"Manual");
    }
    // The double named in Server.xml, with the download base (key 7) at its own address.
    void ServeWithDownloads(const std::string& table) {
        // Serve has to come first: it leaves the Server.xml that the next lines read back and
        // change.
        Serve(table);
        std::string xml = *ax::ReadWholeFile(program / "Server.xml");
        const std::string base = "<7>http://127.0.0.1/</7>";
        // The old entry must be in the file word for word. If it is not, find gives npos and
        // replace throws std::out_of_range, so a changed default stops the test here instead of
        // sending downloads to the wrong address.
        xml.replace(xml.find(base), base.size(), "<7>" + server->BaseUrl() + "/</7>");
        // The stream is a temporary, closed at the end of this statement. The file is therefore
        // complete on disk before a page or picker reads it.
        std::ofstream(program / "Server.xml", std::ios::trunc) << xml;
    }
    // Browse answered with the file, then Update; true when the page went back to the main window.
    void BrowseAndUpdate(const fs::path& ini) {
        // The answer is queued before the click, because the click itself opens the file dialog
        // and needs the answer waiting. Choosing a file is also what enables Update, as the check
        // below expects.
        drv.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(ini)});
        drv.Click(page.GetDlgItem(kBrowse));
        EXPECT_TRUE(page.GetDlgItem(kUpdate).IsWindowEnabled());
        drv.Click(page.GetDlgItem(kUpdate));
    }
    // The page's worker has ended: until then the page refuses a new Update.
    bool WorkerDone() {
        // Tests that press Update again on the same page must wait here first. A box or a log
        // record can appear while the worker is still finishing.
        return drv.WaitFor([&] { return !page.WorkerRunning(); });
    }
    // Browse held open with its server panel: `user` drives the panel on a thread of its own and then answers
    // the file dialog (nothing: cancelled) while the page's loop keeps running. The user starts once the panel
    // is shown: it exists before its own set-up has run.
    void BrowseWithPanel(const std::function<std::optional<std::vector<std::wstring>>(ax::ui::Window)>& user) {
        // Dialogs are held before the click and released after the join, so the hold covers just
        // this one Browse. Tests that queue their answer beforehand are not affected by it.
        drv.HoldFileDialogs(true);
        // The second thread is needed because the click further down does not return until the
        // file dialog has been answered. It must be started before that click, or nobody would be
        // there to answer.
        std::thread userThread([&] {
            ASSERT_TRUE(drv.WaitFor([&] { return drv.FindDialog(MyFileDialogPanel::kTemplate).IsWindowVisible(); }));
            drv.AnswerNextFileDialog(user(drv.FindDialog(MyFileDialogPanel::kTemplate)));
        });
        drv.Click(page.GetDlgItem(kBrowse));
        // The join comes before the function returns because the thread uses `user` by reference,
        // and a std::thread destroyed while still joinable ends the whole program.
        userThread.join();
        drv.HoldFileDialogs(false);
    }
    // Makes the worker's running state readable to the tests without adding a method to the page
    // class itself.
    struct ObservedPage : Manual_Update {
        bool WorkerRunning() const { return m_worker.IsRunning(); }
    };
    ObservedPage page;
};

TEST_F(ManualPage, UpdateFolderOnThePcUpdatesTheInstrument) {
    StartInstrument();
    Serve(R"({"/servlet/CatalogAction": "RESULT_OK42"})");
    const std::string image = RandomBytes(8 * 1024, 11);
    const fs::path family = data / "Firmware" / "TALISKA";
    // The parent has to exist before the rename below, which does not create folders. The rename
    // also needs source and target on the same file system.
    fs::create_directories(family);
    const fs::path folder = UpdateFolder("X5", image);
    fs::rename(folder, family / "X5");
    fs::create_directories(data / "Reminder");
    // A reminder left over from an earlier notice. The successful update is expected to delete it,
    // which is checked at the end of the test.
    std::ofstream(data / "Reminder" / "123.txt") << "due";
    const fs::path before = fs::current_path();
    Show(page);
    BrowseAndUpdate(family / "X5" / "update.ini");
    ASSERT_TRUE(BackAtMain()) << Log();
    // Compared inside EXPECT_TRUE so that a mismatch reports a plain false instead of printing 8
    // KB of binary data.
    EXPECT_TRUE(sim->Image() == image);
    const auto dialogs = drv.FileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    // Browse starts in the family's folder, one level above the X5 folder that holds the chosen
    // file, and the path ends in a slash.
    EXPECT_EQ(dialogs[0].initialFolder, ax::FromPath(family) + L"/");
    EXPECT_EQ(dialogs[0].filter, L"Korvan INI(*.INI)|*.INI||");
    EXPECT_EQ(fs::current_path(), before) << "the file dialog leaves the current folder alone";
    // The whole list is compared, so order and number count: first the question with the version
    // from the INI, then the completion message. One box more or less fails the test.
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(73) + L" 2.10?", Text(46) + L" 2.10.\n" + Text(47)}));
    for (const char* line : {"File selected : ", "Manual Update worker thread started", "Version in INI File :2.10",
                             "Update to the version : 2.10 started.",
                             "Manual Update successfully completed to the version : 2.10"})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_FALSE(fs::exists(data / "Reminder" / "123.txt"));
    EXPECT_TRUE(g_bRedetectOnShow);
}

TEST_F(ManualPage, PickerDownloadThenBrowseUpdatesTheInstrument) {
    StartInstrument();
    const std::string image = RandomBytes(8 * 1024, 12);
    const fs::path zip = Archive(UpdateFolder("FW_B", image), "FW_B.zip");
    // The raw string is interrupted to insert the archive's path. Two names are listed, but only
    // FW_B.zip has a file behind it, so the test passes only if the picker fetches the selected
    // entry and not the first.
    ServeWithDownloads(R"({"/servlet/FirmwareList": "FW_A.zip<*>FW_B.zip",
        "/upload/TALISKA/Firmware/FW_B.zip": {"file": ")" +
                       zip.string() + R"("},
        "/servlet/FirmwareDownloadCounter": "COUNTED\r\n2 downloads", "/servlet/CatalogAction": "RESULT_OK42"})");
    {
        MyFileDialogWin7 picker;
        // The picker runs modally while the test goes on driving it. Its result is collected
        // through run.get() once it has been closed.
        auto run = drv.StartModal(picker);
        EXPECT_FALSE(picker.GetDlgItem(kDownloadToPc).IsWindowEnabled());
        drv.Click(picker.GetDlgItem(kCheckServer));
        ax::ui::ListBox list = picker.Item<ax::ui::ListBox>(kList);
        // Asserted rather than expected, since the next step selects index 1 and needs both
        // entries.
        ASSERT_EQ(list.GetCount(), 2);
        drv.Select(list, 1);
        drv.Click(picker.GetDlgItem(kDownloadToPc));
        // The success record and the message box are separate events, so each gets its own wait
        // before the boxes are compared.
        ASSERT_TRUE(drv.WaitFor([&] { return Logged("Successfully downloaded firmware file in Manual Update"); }));
        ASSERT_TRUE(drv.WaitFor([&] { return !BoxTexts().empty(); }));
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(600)});
        drv.Click(picker.GetDlgItem(kPickerCancel));
        EXPECT_EQ(run.get(), ax::ui::IDCANCEL);
    }
    // The reply held a real line break. The log is expected to show it as the visible characters
    // \r\n, which keeps the whole reply within one record.
    EXPECT_TRUE(Logged("Server Download Counters :COUNTED\\r\\n2 downloads<-->"));
    // The unpacked folder takes the archive's name without its extension: FW_B.zip becomes FW_B
    // beside it.
    const fs::path unpacked = data / "Firmware" / "TALISKA" / "FW_B";
    ASSERT_TRUE(fs::exists(unpacked / "update.ini"));
    Show(page);
    BrowseAndUpdate(unpacked / "update.ini");
    ASSERT_TRUE(BackAtMain()) << Log();
    EXPECT_TRUE(sim->Image() == image);
}

// An archive that does not unpack, by either way of unpacking: the Download picker says so and leaves neither
// the archive nor an empty folder in the family's firmware folder, where Browse would offer them.
TEST_F(ManualPage, PickerRemovesAnArchiveThatDoesNotUnpack) {
    // No instrument is started here, so the family and model the picker works with are written
    // into the record directly.
    settings->UpdateEquipment([](EquipmentRecord& r) {
        r.E_FamilyName = L"TALISKA";
        r.E_Name = L"X5";
    });
    const fs::path broken = work / "BROKEN.zip";
    std::ofstream(broken, std::ios::binary) << "not an archive";
    ServeWithDownloads(R"({"/servlet/FirmwareList": "BROKEN.zip",
        "/upload/TALISKA/Firmware/BROKEN.zip": {"file": ")" + broken.string() + R"("},
        "/servlet/FirmwareDownloadCounter": "COUNTED"})");
    const fs::path family = data / "Firmware" / "TALISKA";
    // The system name selects the way of unpacking, so the same broken archive goes through both.
    // Each round gets a new picker.
    for (const wchar_t* os : {L"WIN10", L"WINXP"}) {
        SCOPED_TRACE(ax::WideToUtf8(os));
        g_strOsName = os;
        // Boxes pile up over both rounds. With the count taken first, round one waits for more
        // than 0 and round two for more than 1, so the old box cannot pass for the new one.
        const size_t boxes = BoxTexts().size();
        MyFileDialogWin7 picker;
        auto run = drv.StartModal(picker);
        drv.Click(picker.GetDlgItem(kCheckServer));
        // Nothing is selected in the list; the download takes the first entry, here the sole one.
        drv.Click(picker.GetDlgItem(kDownloadToPc));
        ASSERT_TRUE(drv.WaitFor([&] { return BoxTexts().size() > boxes; }));
        EXPECT_EQ(BoxTexts().back(), Text(627));
        // Check coming back marks the end of the download. Cancelling earlier would test the
        // picker's close during a download instead of its own cleaning up.
        EXPECT_TRUE(drv.WaitFor([&] { return picker.GetDlgItem(kCheckServer).IsWindowEnabled(); }));
        drv.Click(picker.GetDlgItem(kPickerCancel));
        EXPECT_EQ(run.get(), ax::ui::IDCANCEL);
        EXPECT_FALSE(fs::exists(family / "BROKEN.zip"));
        EXPECT_FALSE(fs::exists(family / "BROKEN")) << "no empty folder";
    }
    EXPECT_FALSE(Logged("Successfully downloaded firmware file in Manual Update"));
}

// The Browse dialog's server panel: the check lists the server's files, Download to PC fetches the first one
// without a click in the list, counts it and unpacks it without a box, and the same dialog then picks the
// unpacked folder's ".INI".
TEST_F(ManualPage, BrowsePanelDownloadsAnArchiveThenPicksItsIni) {
    StartInstrument();
    const std::string image = RandomBytes(8 * 1024, 17);
    const fs::path zip = Archive(UpdateFolder("FW_A", image), "FW_A.zip");
    ServeWithDownloads(R"({"/servlet/FirmwareList": "FW_A.zip<*>FW_B.zip",
        "/upload/TALISKA/Firmware/FW_A.zip": {"file": ")" + zip.string() + R"("},
        "/servlet/FirmwareDownloadCounter": "COUNTED", "/servlet/CatalogAction": "RESULT_OK42"})");
    Show(page);
    const fs::path unpacked = data / "Firmware" / "TALISKA" / "FW_A";
    // Runs on the user thread while the main thread sits in the Browse click. The checks are
    // EXPECT because gtest's ASSERT macros return without a value and do not compile in a lambda
    // that returns one.
    BrowseWithPanel([&](ax::ui::Window panel) -> std::optional<std::vector<std::wstring>> {
        EXPECT_FALSE(panel.GetDlgItem(kDownloadToPc).IsWindowEnabled());
        drv.Click(panel.GetDlgItem(kCheckServer));
        ax::ui::ListBox list;
        // GetDlgItem gives a plain window. Assigning it to the list box's Window part makes `list`
        // refer to that control, so the list calls can be used on it.
        static_cast<ax::ui::Window&>(list) = panel.GetDlgItem(kPanelList);
        EXPECT_EQ(list.GetCount(), 2);
        // A check that found files turns Check off until the download has ended, which is why the
        // return of this button serves below as the sign that the panel is idle again.
        EXPECT_FALSE(panel.GetDlgItem(kCheckServer).IsWindowEnabled());
        drv.Click(panel.GetDlgItem(kDownloadToPc));
        EXPECT_TRUE(drv.WaitFor([&] { return Logged("Successfully downloaded firmware file in Manual Update"); }));
        // The success record comes before the panel has tidied up. Reading the buttons, the busy
        // mark and the status text without this wait would race with the worker.
        EXPECT_TRUE(drv.WaitFor([&] { return panel.GetDlgItem(kCheckServer).IsWindowEnabled(); }));
        EXPECT_TRUE(panel.GetDlgItem(kDownloadToPc).IsWindowEnabled());
        EXPECT_FALSE(panel.GetDlgItem(kPanelBusy).IsWindowVisible());
        EXPECT_EQ(panel.GetDlgItemText(kPanelStatus), L"");
        // The panel's last download path names the archive itself, not the folder unpacked from
        // it.
        EXPECT_EQ(MyFileDialogPanel::DownloadPath(), ax::FromPath(data / "Firmware" / "TALISKA" / "FW_A.zip"));
        // This return value becomes the file dialog's answer, so the same open dialog that
        // downloaded the archive picks the INI out of it.
        return std::vector<std::wstring>{ax::FromPath(unpacked / "update.ini")};
    });
    // The picker announces a finished download with a box; the panel must not, because the user is
    // still in the middle of choosing a file.
    EXPECT_TRUE(BoxTexts().empty()) << "a download that went well shows no box";
    EXPECT_TRUE(Logged("Server Download Counters :COUNTED"));
    EXPECT_TRUE(Logged("Successfully Unzipped"));
    EXPECT_FALSE(drv.FindDialog(MyFileDialogPanel::kTemplate).IsValid()) << "the panel goes with its dialog";
    ASSERT_TRUE(page.GetDlgItem(kUpdate).IsWindowEnabled());
    drv.Click(page.GetDlgItem(kUpdate));
    ASSERT_TRUE(BackAtMain()) << Log();
    EXPECT_TRUE(sim->Image() == image);
}

// What goes wrong in the panel: a check without records, a download the server refuses, an archive that does
// not unpack, and a download still running when the file dialog closes.
TEST_F(ManualPage, BrowsePanelFailures) {
    // The family decides both the folder on the PC and the address on the server: TALISKA gives
    // /upload/TALISKA/Firmware/ in the table below.
    settings->UpdateEquipment([](EquipmentRecord& r) {
        r.E_FamilyName = L"TALISKA";
        r.E_Name = L"X5";
    });
    const fs::path broken = work / "BROKEN.zip", big = work / "BIG.zip";
    std::ofstream(broken, std::ios::binary) << "not an archive";
    std::ofstream(big, std::ios::binary) << RandomBytes(512 * 1024, 18);
    // A table fragment without its outer braces, so that each table in this test can add its own
    // file list. The rate slows BIG.zip down enough for the dialog to be closed while it is still
    // arriving.
    const std::string files = R"("/upload/TALISKA/Firmware/BROKEN.zip": {"file": ")" + broken.string() +
                              R"("}, "/upload/TALISKA/Firmware/BIG.zip": {"file": ")" + big.string() +
                              R"(", "rate": 20000}, "/servlet/FirmwareDownloadCounter": "COUNTED")";
    ServeWithDownloads("{" + files + R"(, "/servlet/FirmwareList": "NORECORDS"})");
    Show(page);
    const fs::path family = data / "Firmware" / "TALISKA";
    BrowseWithPanel([&](ax::ui::Window panel) -> std::optional<std::vector<std::wstring>> {
        ax::ui::ListBox list;
        static_cast<ax::ui::Window&>(list) = panel.GetDlgItem(kPanelList);
        drv.Click(panel.GetDlgItem(kCheckServer));
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(170)});
        // After a check without records, Check stays enabled, so the user can try again at once;
        // compare the successful check, which turns it off.
        EXPECT_TRUE(panel.GetDlgItem(kCheckServer).IsWindowEnabled());
        EXPECT_EQ(list.GetCount(), 0);

        // The table is swapped on the running server, so the address in Server.xml stays valid.
        // MISSING.zip is listed but has no file entry, which makes its download the refused one.
        server->SetTable("{" + files + R"(, "/servlet/FirmwareList": "MISSING.zip<*>BROKEN.zip<*>BIG.zip"})");
        drv.Click(panel.GetDlgItem(kCheckServer));
        // With no selection this takes index 0, MISSING.zip.
        drv.Click(panel.GetDlgItem(kDownloadToPc));
        EXPECT_TRUE(drv.WaitFor([&] { return Logged("Download failed."); }));
        EXPECT_TRUE(drv.WaitFor([&] { return panel.GetDlgItem(kCheckServer).IsWindowEnabled(); }));
        EXPECT_EQ(BoxTexts().back(), Text(623)) << "the server answered 404";
        EXPECT_FALSE(panel.GetDlgItem(kDownloadToPc).IsWindowEnabled());
        EXPECT_EQ(list.GetCount(), 0) << "a refused download empties the list";
        EXPECT_FALSE(fs::exists(family / "MISSING.zip"));

        // The refused download emptied the list, so it has to be fetched again before an entry can
        // be selected. Index 1 is then BROKEN.zip.
        drv.Click(panel.GetDlgItem(kCheckServer));
        drv.Select(list, 1);
        drv.Click(panel.GetDlgItem(kDownloadToPc));
        // Three boxes by now: no records (170), the refused download (623) and the failed
        // unpacking (627).
        EXPECT_TRUE(drv.WaitFor([&] { return BoxTexts().size() == 3; }));
        EXPECT_EQ(BoxTexts().back(), Text(627));
        EXPECT_TRUE(Logged("Error in Unzipping"));
        EXPECT_TRUE(drv.WaitFor([&] { return panel.GetDlgItem(kCheckServer).IsWindowEnabled(); }));
        EXPECT_FALSE(fs::exists(family / "BROKEN.zip"));
        EXPECT_FALSE(fs::exists(family / "BROKEN")) << "no empty folder";

        drv.Click(panel.GetDlgItem(kCheckServer));
        drv.Select(list, 2);
        drv.Click(panel.GetDlgItem(kDownloadToPc));
        // The request for BIG.zip must have reached the server before the dialog is cancelled, or
        // the cancel would come before the download instead of during it. The list is taken once,
        // so the empty test and back() look at the same requests.
        EXPECT_TRUE(drv.WaitFor([&] {
            const auto requests = server->Requests();
            return !requests.empty() && requests.back().find("BIG.zip") != std::string::npos;
        }));
        // No files means the dialog is cancelled, which takes the panel away with its download
        // under way.
        return std::nullopt;
    });
    // Cancelled while the archive came in: the download stops and leaves nothing behind.
    EXPECT_TRUE(Logged("File not selected"));
    // Checked without a wait: the download must have ended, and its record been written, by the
    // time Browse returns.
    EXPECT_TRUE(Logged("Problem in downloading firmware file in Manual Update"));
    EXPECT_FALSE(fs::exists(family / "BIG.zip"));
    // Still three: a download stopped by the user's own cancel shows no box.
    EXPECT_EQ(BoxTexts().size(), 3u);
}

TEST_F(ManualPage, IniChecksRefuseBeforeAnythingIsSent) {
    StartInstrument();
    // The catalogue's reply ends in 42, the id that the INI files below are measured against.
    Serve(R"({"/servlet/CatalogAction": "RESULT_OK42"})");
    struct Case {
        const char* file;
        const char* ini;
        std::wstring box; // empty: none
    };
    const std::wstring notAllowed = L"TALISKA-HD QSX equipment model is not allowed to be updated through Ardelux 4, "
                                    L"Please contact KORVAN ";
    // Each row fails one step later than the one before: a foreign name, ID 41 against 42, no ID,
    // then no version. The third row's lower-case name gets the id message, not the name message
    // (142), so names compare without regard to case. The last row has the wrong extension and is
    // refused with a log record alone.
    const Case cases[] = {
        {"other.ini", "NAME=OTHER\nID=42\n", Text(142)},
        {"wrongid.ini", "NAME=TALISKA-HD QSX\nID=41\n", notAllowed},
        {"noid.ini", "NAME=taliska-hd qsx\n", notAllowed},
        {"noversion.ini", "NAME=TALISKA-HD QSX\nID=42\n", Text(350)},
        {"update.txt", "NAME=TALISKA-HD QSX\nID=42\n", L""},
    };
    Show(page);
    for (const auto& c : cases) {
        std::ofstream(work / c.file) << c.ini;
        const size_t boxes = BoxTexts().size();
        BrowseAndUpdate(work / c.file);
        // The path in the record belongs to this case, so the wait cannot be met by the run before
        // it.
        ASSERT_TRUE(drv.WaitFor([&] { return Logged("Manual Update started : URL :" + (work / c.file).string()); }));
        // A case without a box has nothing to wait for here and passes at once; its outcome is
        // checked through the log after the loop.
        ASSERT_TRUE(drv.WaitFor([&] { return BoxTexts().size() > boxes || c.box.empty(); }));
        // back() is read only when a new box has appeared. Otherwise the last text would belong to
        // the previous case, or the list would be empty.
        EXPECT_EQ(BoxTexts().size() > boxes ? BoxTexts().back() : L"", c.box) << c.file;
        EXPECT_TRUE(page.IsWindowVisible()) << c.file;
        // The next turn presses Update on the same page, which is refused while this worker is
        // still running.
        ASSERT_TRUE(WorkerDone()) << c.file;
    }
    EXPECT_TRUE(Logged("Unknown extension found : "));
    // The name the unit gave follows the program's words: no record begins with it.
    EXPECT_TRUE(Logged("\nSubFamily equipment model is not allowed to be updated through Ardelux 4 : TALISKA-HD QSX"));
    EXPECT_FALSE(Logged("\nTALISKA-HD QSX"));
    // Covers all five cases together: not one line reached the instrument.
    EXPECT_EQ(sim->LinesHandled(), 0);
}

// Browse opens in the family's firmware folder, made first when the family has none yet, so that what the
// server panel unpacks there is in view; a family name that is no folder name makes nothing.
TEST_F(ManualPage, BrowseOpensInTheFamilysFirmwareFolderMadeWhenMissing) {
    Show(page);
    struct Case {
        std::wstring family;
        bool made;
    };
    // The second name climbs out of the Firmware folder: data/Firmware/../OUT is data/OUT, which
    // is where the last check of the test looks.
    for (const Case& c : {Case{L"TALISKA", true}, Case{L"../OUT", false}}) {
        settings->UpdateEquipment([&](EquipmentRecord& r) { r.E_FamilyName = c.family; });
        // Clears what the previous turn made, so a folder found afterwards was made by this
        // Browse. remove_all does not mind a folder that is missing.
        fs::remove_all(data / "Firmware");
        drv.AnswerNextFileDialog(std::nullopt);
        drv.Click(page.GetDlgItem(kBrowse));
        const fs::path folder = data / "Firmware" / ax::ToPath(c.family);
        // The dialog is handed the combined path in both cases. What the refused name changes is
        // that no folder is created for it.
        EXPECT_EQ(drv.FileDialogs().back().initialFolder, ax::FromPath(folder) + L"/");
        EXPECT_EQ(fs::is_directory(folder), c.made) << ax::WideToUtf8(c.family);
    }
    EXPECT_FALSE(fs::exists(data / "OUT"));
}

// Browse while the worker waits for the server: the worker goes on with the file it started with.
TEST_F(ManualPage, BrowseWhileTheWorkerRunsLeavesItsFile) {
    StartInstrument();
    const std::string image = RandomBytes(4 * 1024, 14);
    const fs::path folder = UpdateFolder("KEPT", image);
    // The reply has 11 characters, so chunks of 6 split it into "RESULT" and "_OK42" with a pause
    // of 1500 ms between. During that pause the worker is waiting and Browse can be pressed.
    Serve(R"({"/servlet/CatalogAction": {"body": "RESULT_OK42", "chunk": 6, "pause_ms": 1500}})");
    Show(page);
    BrowseAndUpdate(folder / "update.ini");
    // Once the request has arrived, the worker has taken its file and is waiting for the answer.
    ASSERT_TRUE(drv.WaitFor([&] { return !server->Requests().empty(); }));
    drv.AnswerNextFileDialog(std::nullopt);
    drv.Click(page.GetDlgItem(kBrowse));
    // The cancelled Browse clears the name on the page, yet the run below still installs the image
    // from the first choice.
    EXPECT_EQ(page.GetDlgItemText(kFileName), L"");
    ASSERT_TRUE(BackAtMain()) << Log();
    EXPECT_TRUE(sim->Image() == image);
}

// Exit while the script runs: the script waits at its next line until the answer, and Yes ends it there. Meanwhile
// the script's line text stands beside "Progress:" and its count under the bar.
TEST_F(ManualPage, ExitDuringTheRunHoldsTheScriptUntilAnswered) {
    StartInstrument();
    Serve(R"({"/servlet/CatalogAction": "RESULT_OK42"})");
    // 64 KB, against the 4 or 8 KB of the tests that run to the end, so that the script is still
    // sending when Exit is pressed.
    const fs::path folder = UpdateFolder("LONG", RandomBytes(64 * 1024, 15));
    Show(page);
    BrowseAndUpdate(folder / "update.ini");
    // A bar past 20 shows the script well under way, so Exit interrupts a real transfer and not
    // its preparation.
    ASSERT_TRUE(drv.WaitFor([&] { return page.Item<ax::ui::ProgressCtrl>(kBar).GetPos() > 20; }));
    EXPECT_EQ(page.GetDlgItemText(kLineText), Text(38));
    // rfind with position 0 asks whether the status begins with Text(120). The count that follows
    // changes during the run and is left out of the comparison.
    EXPECT_EQ(page.GetDlgItemText(kStatus).rfind(Text(120), 0), 0u) << ax::WideToUtf8(page.GetDlgItemText(kStatus));
    // The helper presses Exit through the lambda and answers Yes. Its result is compared with the
    // number of lines the instrument has handled.
    const int asked = StopTheRunAnsweringYes([&] { drv.Click(page.GetDlgItem(kExit)); });
    ASSERT_TRUE(BackAtMain());
    EXPECT_LE(sim->LinesHandled(), asked + 1) << "at most the line under way when asked";
    EXPECT_EQ(BoxTexts().back(), Text(125) + L"\n" + Text(180));
    EXPECT_TRUE(Logged("Manual Update process aborted due to user interruption for the version :2.10"));
    EXPECT_EQ(page.GetDlgItemText(kStatus), L"");
}

// Both pages read the same block and id; only the manual page reads a version.
TEST(UpdateFolderIni, VersionAndIdLines) {
    struct Case {
        const char* ini;
        bool matched;
        const wchar_t* version;
        const wchar_t* id;
    };
    // An "ID=" line before the NAME line counts as the version, one after a matching NAME as the
    // id. So "VERSION ID=2.10", NAME=X5, "ID=42" gives version 2.10 and id 42. Without a match the
    // id stays empty, as for X6. The name ignores case, and the id keeps a trailing blank ("7 ").
    const Case cases[] = {
        {"NAME=X5\nID=42\n", true, L"", L"42"},
        {"ID=00012345678\nNAME=x5\nID=7 \n", true, L"123456", L"7 "},
        {"ID=0\nNAME=X5\n", true, L"", L""},
        {"ID=12\nNAME=X5\n", true, L"2", L""},
        {"NAME=X5\nID=9\n", true, L"", L"9"},
        {"NAME=X6\nID=42\n", false, L"2", L""},
        {"VERSION ID=2.10\r\nNAME=X5\r\nID=42\r\n", true, L"2.10", L"42"},
    };
    using ax::update::IniReading;
    for (const auto& c : cases) {
        for (IniReading reading : {IniReading::WithVersion, IniReading::BlockOnly}) {
            // A new stream for each reading, since the first one consumes the text.
            std::istringstream in(c.ini);
            const auto check = ax::update::ReadUpdateFolderIni(in, L"X5", reading);
            EXPECT_EQ(check.matched, c.matched) << c.ini;
            EXPECT_EQ(check.iniId, c.id) << c.ini;
            // Matching and id must be the same for both readings; the block-only reading leaves
            // the version empty even where the file holds one.
            EXPECT_EQ(check.version, reading == IniReading::WithVersion ? c.version : L"") << c.ini;
        }
    }
}

TEST_F(ManualPage, AvailabilityReplyWords) {
    settings->UpdateEquipment([](EquipmentRecord& r) {
        r.E_FamilyName = L"TALISKA";
        r.E_Name = L"X5";
    });
    Serve("{}");
    struct Case {
        const char* reply;
        std::wstring box;
        const char* logged;
    };
    // A null record marks replies whose outcome is a box alone. "ServerError" and "an error" are
    // told apart: the first means no connection (65), the second a failure in the details (623).
    const Case cases[] = {
        {"AVAILABLE<>Faster<>2.0", L"", " Automatic Update start : AVAILABLE<>Faster<>2.0"},
        {"FIRMWARE_NOTSUPPORT", L"", "Firmware update is not supported by these families"},
        {"FIRMWARE_UPTODATE", L"", "Selected equipment is up-to date"},
        {"ServerError", Text(65), "Internet down or Server unavailable"},
        {"an error", Text(623), "Problem in retrieving details from the Server"},
        {"MAYBE", Text(622), "Reply from the Server not understood"},
        {"WRONG_FAMILYID", Text(142), nullptr},
        {"STOLEN_USER", Text(95), nullptr},
    };
    for (const auto& c : cases) {
        server->SetTable(std::string(R"({"/servlet/FamilyCheck": ")") + c.reply + R"("})");
        // The log is removed for each case, so a record left by an earlier reply cannot satisfy
        // the wait below.
        std::filesystem::remove(data / "Log" / "Day.log");
        const size_t boxes = BoxTexts().size();
        Show(page);
        drv.Click(page.GetDlgItem(kAutomatic));
        EXPECT_TRUE(Logged("Automatic Update invoked from Manual Update"));
        // The check has ended once its outcome is there and the page's buttons are back.
        ASSERT_TRUE(drv.WaitFor(
            [&] {
                // Three signs together: the outcome, Exit enabled again and an empty status line.
                // The outcome alone can show while the check is still restoring the page.
                return (c.logged ? Logged(c.logged) : BoxTexts().size() > boxes) &&
                       page.GetDlgItem(kExit).IsWindowEnabled() && page.GetDlgItemText(kStatus).empty();
            },
            std::chrono::seconds(30)))
            << c.reply;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.reply << "\n" << Log();
        }
        EXPECT_EQ(BoxTexts().size() > boxes ? BoxTexts().back() : L"", c.box) << c.reply;
        EXPECT_EQ(page.GetDlgItemText(kStatus), L"") << c.reply;
        // No file was chosen in this test, so Update has to stay off whatever the server replied.
        EXPECT_FALSE(page.GetDlgItem(kUpdate).IsWindowEnabled());
        EXPECT_TRUE(page.GetDlgItem(kExit).IsWindowEnabled());
        if (std::string(c.reply).rfind("AVAILABLE", 0) == 0) {
            // The mode is the word "Manual" joined directly to the whole reply, which hands the
            // offered version to whoever reads the mode next.
            EXPECT_EQ(g_strMode.Get(), L"ManualAVAILABLE<>Faster<>2.0");
            EXPECT_TRUE(drv.WaitFor([&] { return !page.IsWindowVisible(); }));
            // The mode is a global; it is emptied so that the next case does not start with this
            // offer still in it.
            g_strMode = L"";
        }
        if (std::string(c.reply) == "STOLEN_USER") {
            EXPECT_TRUE(BackAtMain());
        }
        // Both windows are hidden on the interface's own loop, so that the next turn starts from a
        // page that is not showing and a main window that is not yet back.
        drv.Run([&] { page.ShowWindow(ax::ui::SW_HIDE); mainWindow.ShowWindow(ax::ui::SW_HIDE); });
    }
}

TEST_F(ManualPage, PickerRepliesEscapeAndCloseDuringADownload) {
    settings->UpdateEquipment([](EquipmentRecord& r) {
        r.E_FamilyName = L"TALISKA";
        r.E_Name = L"X5";
    });
    const fs::path big = work / "BIG.zip";
    std::ofstream(big, std::ios::binary) << RandomBytes(512 * 1024, 13);
    ServeWithDownloads(R"({"/upload/TALISKA/Firmware/BIG.zip": {"file": ")" + big.string() + R"(", "rate": 20000}})");
    struct Case {
        const char* reply;
        int entries;
        std::wstring box;
    };
    // An empty piece is dropped ("A.zip<*><*>B.zip" gives 2) and a bare * also separates
    // ("A*B.zip" gives 2). One entry containing "error" rejects the whole reply. The row with the
    // path must stay last: the steps after the loop use its list, with ../../x.zip at index 0 and
    // BIG.zip at index 1.
    const Case cases[] = {
        {"", 0, Text(65)},
        {"ServerError", 0, Text(65)},
        {"A.zip<*>Myerror", 0, Text(623)},
        {"JDBC Driver not loaded", 0, Text(623)},
        {"NORECORDS", 0, Text(170)},
        {"A.zip<*>B.zip<*>C.zip", 3, L""},
        {"A.zip<*><*>B.zip", 2, L""},
        {"A*B.zip", 2, L""},
        {"../../x.zip<*>BIG.zip", 2, L""},
    };
    MyFileDialogWin7 picker;
    auto run = drv.StartModal(picker);
    for (const auto& c : cases) {
        // SetTable replaces the whole table, so the BIG.zip entry is repeated each time to be
        // there for the download after the loop.
        server->SetTable(R"({"/upload/TALISKA/Firmware/BIG.zip": {"file": ")" + big.string() +
                         R"(", "rate": 20000}, "/servlet/FirmwareList": ")" + c.reply + R"("})");
        const size_t boxes = BoxTexts().size();
        drv.Click(picker.GetDlgItem(kCheckServer));
        EXPECT_EQ(picker.Item<ax::ui::ListBox>(kList).GetCount(), c.entries) << c.reply;
        EXPECT_EQ(BoxTexts().size() > boxes ? BoxTexts().back() : L"", c.box) << c.reply;
        // Download follows the list: enabled with at least one entry, otherwise off.
        EXPECT_EQ(picker.GetDlgItem(kDownloadToPc).IsWindowEnabled(), c.entries > 0) << c.reply;
        // A check that found files leaves Check disabled until a download ends. It is switched on
        // by hand here so that the next reply can be tried without downloading.
        drv.Run([&] { picker.GetDlgItem(kCheckServer).EnableWindow(true); });
    }
    // Escape is inert; a name with a path in it is refused before any request.
    drv.PressKey(picker, ax::ui::VK_ESCAPE);
    EXPECT_FALSE(Logged("Downloading firmware file in Manual Update"));
    // Nothing is selected, so this goes for index 0, the name with the path. The listing showed it
    // without complaint; the refusal comes at the download.
    drv.Click(picker.GetDlgItem(kDownloadToPc));
    ASSERT_TRUE(drv.WaitFor([&] { return Logged("Firmware file name refused : ../../x.zip"); }));
    ASSERT_TRUE(drv.WaitFor([&] { return picker.GetDlgItem(kCheckServer).IsWindowEnabled(); }));
    EXPECT_EQ(BoxTexts().back(), RefusedName(L"../../x.zip"));
    // Closed while the download runs: the download stops and the picker waits for its thread.
    drv.Click(picker.GetDlgItem(kCheckServer));
    drv.Select(picker.GetDlgItem(kList), 1);
    drv.Click(picker.GetDlgItem(kDownloadToPc));
    // Waits until the family folder exists and the server has the request, so that the close falls
    // into the transfer.
    ASSERT_TRUE(drv.WaitFor([&] { return fs::exists(data / "Firmware" / "TALISKA") && server->Requests().size() > 0 &&
                                         server->Requests().back().find("BIG.zip") != std::string::npos; }));
    drv.Close(picker);
    // Closing the window ends the modal run with the same result as Cancel.
    EXPECT_EQ(run.get(), ax::ui::IDCANCEL);
    ASSERT_TRUE(drv.WaitFor([&] { return Logged("Download failed."); }));
    EXPECT_FALSE(fs::exists(data / "Firmware" / "TALISKA" / "BIG.zip"));
}

// A family name with a path in it gets no folder; a picker closed while its download is being counted neither
// unpacks the archive nor reports a success.
TEST_F(ManualPage, PickerRefusesFamilyPathsAndStopsWhenClosed) {
    settings->UpdateEquipment([](EquipmentRecord& r) {
        r.E_FamilyName = L"../escape";
        r.E_Name = L"X5";
    });
    const fs::path zip = Archive(UpdateFolder("FW_C", RandomBytes(1024, 16)), "FW_C.zip");
    // The table also serves the file under ../escape, so a missing file on the server cannot be
    // mistaken for the refusal. The counter's reply of 7 characters goes out as "COUN" and "TED"
    // with 1500 ms between, which holds the picker in its counting step.
    ServeWithDownloads(R"({"/servlet/FirmwareList": "FW_C.zip",
        "/upload/../escape/Firmware/FW_C.zip": {"file": ")" + zip.string() + R"("},
        "/upload/TALISKA/Firmware/FW_C.zip": {"file": ")" + zip.string() + R"("},
        "/servlet/FirmwareDownloadCounter": {"body": "COUNTED", "chunk": 4, "pause_ms": 1500}})");
    {
        MyFileDialogWin7 picker;
        auto run = drv.StartModal(picker);
        drv.Click(picker.GetDlgItem(kCheckServer));
        drv.Click(picker.GetDlgItem(kDownloadToPc));
        ASSERT_TRUE(drv.WaitFor([&] { return Logged("Family name refused : ../escape"); }));
        ASSERT_TRUE(drv.WaitFor([&] { return picker.GetDlgItem(kCheckServer).IsWindowEnabled(); }));
        EXPECT_EQ(BoxTexts().back(), RefusedName(L"../escape"));
        // data/Firmware/../escape would come out as data/escape, hence the check at that place.
        EXPECT_FALSE(fs::exists(data / "escape"));

        // The family is changed while the picker stays open, so the next download has to read the
        // record again and not a name kept from the opening.
        settings->UpdateEquipment([](EquipmentRecord& r) { r.E_FamilyName = L"TALISKA"; });
        drv.Click(picker.GetDlgItem(kCheckServer));
        drv.Click(picker.GetDlgItem(kDownloadToPc));
        // The counter request follows the archive's transfer. Seeing it last means the file is
        // already on the PC and the picker is waiting for the count.
        ASSERT_TRUE(drv.WaitFor([&] {
            const auto requests = server->Requests();
            return !requests.empty() && requests.back().find("FirmwareDownloadCounter") != std::string::npos;
        }));
        drv.Click(picker.GetDlgItem(kPickerCancel));
        EXPECT_EQ(run.get(), ax::ui::IDCANCEL);
    }
    EXPECT_TRUE(Logged("Problem in downloading firmware file in Manual Update"));
    EXPECT_FALSE(Logged("Successfully downloaded firmware file in Manual Update"));
    EXPECT_NE(BoxTexts().back(), Text(600));
    EXPECT_FALSE(fs::exists(data / "Firmware" / "TALISKA" / "FW_C"));
    // The archive had arrived completely, so it is the stopped picker that has to remove it.
    EXPECT_FALSE(fs::exists(data / "Firmware" / "TALISKA" / "FW_C.zip"));
}
