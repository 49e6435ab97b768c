// The automatic update page end to end: the availability answer it shows, the firmware answer of the servlet
// double, the archive downloaded, unpacked and checked, and the script that sends an objcopy-made HEX image
// into the instrument simulator on a pseudo-terminal.
#include "UpdateFixture.h"

#include "foundation/StopQuestion.h"
#include "update/AutomaticUpdate.h"

#include <algorithm>
#include <thread>

using ax::update::AutomaticUpdate;

namespace {
constexpr int kUpdate = 1, kCancel = 2, kHome = 1060, kFeatures = 1020, kBar = 1021, kVersion = 1089, kStatus = 1275;
} // namespace

class AutomaticPage : public UpdatePageTest {
protected:
    void SetUp() override {
        UpdatePageTest::SetUp();
        Create(page, L"Automatic");
    }
    // The servlet double offering `zip` under its own name, with the subfamily id 42.
    void Offer(const fs::path& zip, const std::string& firmwareAnswerExtra = "<>2.0<>x") {
        Serve("{}");
        server->SetTable(R"({"/servlet/FirmwareAvailability": ")" + server->BaseUrl() + "/dl/" +
                         zip.filename().string() + firmwareAnswerExtra + R"(",
            "/dl/)" + zip.filename().string() +
                         R"(": {"file": ")" + zip.string() + R"("},
            "/servlet/FirmwareDownloadCounter": "COUNTED\r\n2 downloads",
            "/servlet/CatalogAction": "RESULT_OK42"})");
    }
    void ShowOffer(const std::wstring& answer = L"ArdeluxAVAILABLE<>Faster scans<>2.0") {
        g_strMode = answer;
        Show(page);
    }
    AutomaticUpdate page;
};

TEST_F(AutomaticPage, ClassicInstrumentIsUpdatedFromTheServer) {
    StartInstrument();
    const std::string image = RandomBytes(16 * 1024, 3);
    Offer(Archive(UpdateFolder("TALISKA_X", image), "TALISKA_X.zip"));
    fs::create_directories(data / "Reminder");
    std::ofstream(data / "Reminder" / "123.txt") << "due";
    ShowOffer();
    EXPECT_EQ(page.GetDlgItemText(kVersion), L"2.0");
    EXPECT_EQ(page.GetDlgItemText(kFeatures), L"Faster scans");
    EXPECT_EQ(page.GetDlgItemText(kStatus), Text(82));
    EXPECT_EQ(g_strMode.Get(), L"");

    drv.Click(page.GetDlgItem(kUpdate));
    ASSERT_TRUE(BackAtMain());
    EXPECT_FALSE(page.IsWindowVisible());
    EXPECT_TRUE(sim->Image() == image) << "rebuilt " << sim->Image().size() << " bytes";
    const auto boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], Text(73) + L" 2.0?");
    EXPECT_EQ(boxes[1], Text(46) + L" 2.0.\n" + Text(47));
    for (const char* line :
         {"Automatic Update started to the version : 2.0", "Firmware file download started",
          "Server Download Counters :COUNTED\\r\\n2 downloads<-->", "Successfully Unzipped",
          "Both INI Eqname and Detected Eqname is same", " Both IniFile ID and AX4_DB ID are same",
          "INI file reading started", "Automatic Update successfully completed to the version : 2.0"})
        EXPECT_TRUE(Logged(line)) << line << "\n" << Log();
    EXPECT_FALSE(fs::exists(data / "Reminder" / "123.txt"));
    EXPECT_TRUE(g_bRedetectOnShow);
    EXPECT_FALSE(g_bRun);
    EXPECT_TRUE(fs::exists(data / "Firmware" / "TALISKA" / "TALISKA_X" / "fw.hex"));
}

// The version the server offers keeps to the log lines that name it, whatever it holds (its CR and LF are
// dropped before, a form feed is not).
TEST_F(AutomaticPage, AnOfferedVersionWithALineBreakKeepsToItsLogLines) {
    StartInstrument();
    Offer(Archive(UpdateFolder("TALISKA_X", RandomBytes(4 * 1024, 5)), "TALISKA_X.zip"));
    ShowOffer(L"ArdeluxAVAILABLE<>Faster scans<>2.0\fX");
    drv.Click(page.GetDlgItem(kUpdate));
    ASSERT_TRUE(BackAtMain());
    for (const char* line : {"Automatic Update started to the version : 2.0\\x0CX<-->",
                             "Automatic Update successfully completed to the version : 2.0\\x0CX<-->"})
        EXPECT_TRUE(Logged(line)) << line << "\n" << Log();
    EXPECT_EQ(Log().find("\fX"), std::string::npos) << Log();
}

TEST_F(AutomaticPage, UpdateFolderWrittenOnWindowsUpdatesTheInstrument) {
    StartInstrument();
    const std::string image = RandomBytes(4 * 1024, 9);
    Offer(Archive(UpdateFolder("CRLF", image, "OPENCOM\r\nSENDHEX fw.hex *HX\r\n", "\r\n"), "CRLF.zip"));
    ShowOffer();
    drv.Click(page.GetDlgItem(kUpdate));
    ASSERT_TRUE(BackAtMain());
    EXPECT_TRUE(sim->Image() == image);
    EXPECT_EQ(BoxTexts().back(), Text(46) + L" 2.0.\n" + Text(47));
}

TEST_F(AutomaticPage, AvailabilityAnswerFields) {
    struct Case {
        const wchar_t* mode;
        const wchar_t* features;
        const wchar_t* version;
    };
    const Case cases[] = {
        {L"ArdeluxAVAILABLE<>New scans<>3.1", L"New scans", L"3.1"},
        {L"ManualAVAILABLE<>New scans<>3.1<>ignored", L"New scans", L"3.1"},
        {L"ArdeluxAVAILABLE<>a<b<>3.1", L"a", L"b"},
        {L"ArdeluxAVAILABLE\r\n<>a>>b<>", L"a", L"b"},
        {L"Ardeluxavailable<>no capital<>1", L"", L""},
        {L"FIRMWARE_UPTODATE", L"", L""},
        {L"ArdeluxFIRMWARE_UPTODATE<>x<>1.0", L"_UPTODATE", L"x"},
    };
    for (const auto& c : cases) {
        ShowOffer(c.mode);
        EXPECT_EQ(page.GetDlgItemText(kFeatures), c.features) << c.mode;
        EXPECT_EQ(page.GetDlgItemText(kVersion), c.version) << c.mode;
        EXPECT_TRUE(page.GetDlgItem(kUpdate).IsWindowEnabled());
    }
}

// The box says what became of the request: no answer, or the server's own failure.
TEST_F(AutomaticPage, FirmwareAnswerWordsEndOnTheServerBox) {
    StartInstrument();
    struct Case {
        const char* answer;
        const char* logged;
        int box;
    };
    const Case cases[] = {
        {"", "Internet down or Server unavailable", 65},
        {"ServerError", "Internet down or Server unavailable", 65},
        {"MysqlError", "Problem in retrieving details from the Server", 623},
        {"some error", "Problem in retrieving details from the Server", 623},
        {"Servlet Could not load", "Problem in retrieving details from the Server", 623},
        {"JDBC Driver not found", "Problem in retrieving details from the Server", 623},
    };
    Serve("{}");
    for (const auto& c : cases) {
        server->SetTable(std::string(R"({"/servlet/FirmwareAvailability": ")") + c.answer + R"("})");
        std::filesystem::remove(data / "Log" / "Day.log");
        ShowOffer();
        drv.Click(page.GetDlgItem(kUpdate));
        ASSERT_TRUE(BackAtMain()) << c.answer;
        EXPECT_EQ(BoxTexts().back(), Text(c.box)) << c.answer;
        EXPECT_TRUE(Logged(c.logged)) << c.answer << "\n" << Log();
        EXPECT_FALSE(Logged("Firmware file download started")) << c.answer;
        drv.Run([&] { mainWindow.ShowWindow(ui::SW_HIDE); });
        EXPECT_EQ(page.GetDlgItemText(kCancel), Text(29));
    }
}

TEST_F(AutomaticPage, StopDuringTheDownloadKeepsThePageWithoutAnArchive) {
    StartInstrument();
    const fs::path zip = Archive(UpdateFolder("SLOW", RandomBytes(256 * 1024, 4)), "SLOW.zip");
    Serve("{}");
    server->SetTable(R"({"/servlet/FirmwareAvailability": ")" + server->BaseUrl() + R"(/dl/SLOW.zip<>2.0",
        "/dl/SLOW.zip": {"file": ")" + zip.string() + R"(", "rate": 20000}})");
    ShowOffer();
    drv.Click(page.GetDlgItem(kUpdate));
    ASSERT_TRUE(drv.WaitFor([&] { return Logged("Firmware file download started"); }));
    EXPECT_FALSE(page.GetDlgItem(1060).IsWindowEnabled());
    drv.Click(page.GetDlgItem(kCancel));
    ASSERT_TRUE(drv.WaitFor([&] { return page.GetDlgItemText(kCancel) == Text(29); }));
    // The log tells of the stop, as the page does: no error.
    ASSERT_TRUE(drv.WaitFor([&] { return Logged("Firmware file download stopped by the user"); }));
    EXPECT_FALSE(Logged("Error in downloading firmware file from Server to PC")) << Log();
    EXPECT_TRUE(page.IsWindowVisible());
    EXPECT_FALSE(mainWindow.IsWindowVisible());
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(73) + L" 2.0?", Text(348)}));
    EXPECT_FALSE(fs::exists(data / "Firmware" / "TALISKA" / "SLOW.zip"));
    EXPECT_TRUE(page.GetDlgItem(1060).IsWindowEnabled());
    EXPECT_EQ(sim->LinesHandled(), 0);
}

// Cancel during a slow download asks whether to stop it. The download goes on to its end meanwhile, but the
// update waits there until the answer: Yes keeps everything from the instrument, No lets the update go on.
TEST_F(AutomaticPage, StopQuestionHoldsTheUpdateUntilAnswered) {
    StartInstrument();
    const std::string image = RandomBytes(32 * 1024, 7);
    const fs::path zip = Archive(UpdateFolder("HELD", image), "HELD.zip");
    Serve("{}");
    server->SetTable(R"({"/servlet/FirmwareAvailability": ")" + server->BaseUrl() + R"(/dl/HELD.zip<>2.0",
        "/dl/HELD.zip": {"file": ")" + zip.string() + R"(", "rate": 20000},
        "/servlet/FirmwareDownloadCounter": "COUNTED", "/servlet/CatalogAction": "RESULT_OK42"})");
    ui::ProgressCtrl bar = page.Item<ui::ProgressCtrl>(kBar);
    for (int answer : {ui::IDYES, ui::IDNO}) {
        ShowOffer();
        drv.HoldBoxes(false);
        drv.Click(page.GetDlgItem(kUpdate));
        // The bar shows the download coming in.
        ASSERT_TRUE(drv.WaitFor([&] { return bar.GetPos() > 0; }));
        EXPECT_FALSE(fs::exists(data / "Firmware" / "TALISKA" / "HELD.zip"));
        const size_t boxes = BoxTexts().size();
        drv.HoldBoxes(true);
        std::thread user([&] {
            drv.WaitForBox();
            drv.WaitFor([&] { return HeldByStopQuestion() || sim->LinesHandled() > 0; });
            drv.AnswerBox(answer);
        });
        drv.Click(page.GetDlgItem(kCancel));
        user.join();
        drv.HoldBoxes(false);
        EXPECT_EQ(BoxTexts().at(boxes), Text(348));
        if (answer == ui::IDNO) {
            ASSERT_TRUE(BackAtMain());
            EXPECT_TRUE(sim->Image() == image);
            EXPECT_EQ(BoxTexts().back(), Text(46) + L" 2.0.\n" + Text(47));
            continue;
        }
        ASSERT_TRUE(drv.WaitFor([&] { return page.GetDlgItemText(kCancel) == Text(29); }));
        EXPECT_EQ(sim->LinesHandled(), 0);
        EXPECT_EQ(BoxTexts().size(), boxes + 1) << "no success, no error";
        EXPECT_FALSE(Logged("Successfully Unzipped"));
        EXPECT_TRUE(Logged("Firmware file download stopped by the user"));
        EXPECT_FALSE(Logged("Error in downloading firmware file from Server to PC")) << Log();
        EXPECT_FALSE(fs::exists(data / "Firmware" / "TALISKA" / "HELD.zip"));
        EXPECT_TRUE(page.IsWindowVisible());
        EXPECT_FALSE(mainWindow.IsWindowVisible());
        EXPECT_TRUE(page.GetDlgItem(kHome).IsWindowEnabled());
        EXPECT_EQ(bar.GetPos(), 0);
    }
}

// Cancel while the worker waits for the server's firmware answer: the worker ends when the answer comes,
// writing nothing and going nowhere; an Update meanwhile starts once it has ended.
TEST_F(AutomaticPage, CancelDuringTheFirmwareQueryEndsTheWorkerThere) {
    StartInstrument();
    const fs::path zip = Archive(UpdateFolder("LATE", RandomBytes(4096, 8)), "LATE.zip");
    Serve("{}");
    const std::string answer = server->BaseUrl() + "/dl/LATE.zip<>2.0";
    server->SetTable(R"({"/servlet/FirmwareAvailability": {"body": ")" + answer + R"(", "chunk": )" +
                     std::to_string(answer.size() / 2 + 1) + R"(, "pause_ms": 1500},
        "/dl/LATE.zip": {"file": ")" + zip.string() + R"("}, "/servlet/CatalogAction": "RESULT_OK42"})");
    ShowOffer();
    drv.Click(page.GetDlgItem(kUpdate));
    ASSERT_TRUE(drv.WaitFor([&] { return !server->Requests().empty(); }));
    drv.Click(page.GetDlgItem(kCancel));
    ASSERT_TRUE(BackAtMain());
    EXPECT_TRUE(Logged("********Automatic Update exited************"));
    EXPECT_EQ(page.GetDlgItemText(kCancel), Text(29));
    // The user opens the offer again and presses Update while the stopped worker still waits.
    drv.Run([&] { mainWindow.ShowWindow(ui::SW_HIDE); });
    ShowOffer();
    drv.HoldBoxes(true);
    drv.Click(page.GetDlgItem(kUpdate));
    ASSERT_TRUE(drv.WaitForBox()) << "the new Update asks its question";
    drv.AnswerBox(ui::IDNO);
    drv.HoldBoxes(false);
    ASSERT_TRUE(drv.WaitFor([&] { return Logged("User abort in Automatic Update"); }));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(73) + L" 2.0?", Text(73) + L" 2.0?"}));
    EXPECT_EQ(server->Requests().size(), 1u) << "no download";
    EXPECT_TRUE(page.IsWindowVisible());
    EXPECT_FALSE(mainWindow.IsWindowVisible());
    EXPECT_TRUE(page.GetDlgItem(kHome).IsWindowEnabled());
    EXPECT_EQ(sim->LinesHandled(), 0);
}

// Cancel while the script runs: the script waits at its next line until the answer; Yes ends it there.
TEST_F(AutomaticPage, StopDuringTheScriptReturnsWithoutABox) {
    StartInstrument();
    Offer(Archive(UpdateFolder("BIG", RandomBytes(64 * 1024, 5)), "BIG.zip"));
    ShowOffer();
    drv.Click(page.GetDlgItem(kUpdate));
    ASSERT_TRUE(drv.WaitFor([&] { return sim->LinesHandled() > 20; }));
    EXPECT_EQ(page.GetDlgItemText(kCancel), Text(40));
    const int asked = StopTheRunAnsweringYes([&] { drv.Click(page.GetDlgItem(kCancel)); });
    ASSERT_TRUE(BackAtMain());
    EXPECT_LE(sim->LinesHandled(), asked + 1) << "at most the line under way when asked";
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(73) + L" 2.0?", Text(125) + L"\n" + Text(180)}));
    EXPECT_TRUE(Logged("Automatic Update process aborted due to user interruption for the version : 2.0"));
    EXPECT_LT(sim->Image().size(), 64u * 1024);
    EXPECT_TRUE(g_bRedetectOnShow);
}

// The family's name comes from the server: one with a path in it makes no folder outside the firmware folder.
TEST_F(AutomaticPage, FamilyNameWithAPathIsRefused) {
    StartInstrument();
    settings->UpdateEquipment([](EquipmentRecord& r) { r.E_FamilyName = L"../../escape"; });
    Offer(Archive(UpdateFolder("ESC", RandomBytes(1024, 10)), "ESC.zip"));
    ShowOffer();
    drv.Click(page.GetDlgItem(kUpdate));
    ASSERT_TRUE(BackAtMain());
    EXPECT_EQ(BoxTexts().back(), RefusedName(L"../../escape"));
    EXPECT_TRUE(Logged("Family name refused : ../../escape"));
    EXPECT_FALSE(Logged("Error while downloading")) << "nothing was downloaded";
    EXPECT_FALSE(Logged("Firmware file download started"));
    EXPECT_FALSE(fs::exists(temp.path() / "escape"));
    EXPECT_EQ(sim->LinesHandled(), 0);
}

TEST_F(AutomaticPage, BrokenArchivesAndDownloadsFlashNothing) {
    StartInstrument();
    const fs::path folder = UpdateFolder("BAD", RandomBytes(4096, 6));
    std::vector<ZipEntry> entries;
    for (const char* name : {"update.ini", "upd.qsx", "fw.hex"})
        entries.push_back({name, *ax::ReadWholeFile(folder / name)});
    // A stored entry whose bytes no longer match its CRC.
    const fs::path corrupt = work / "CORRUPT.zip";
    ASSERT_TRUE(MakeZip(corrupt, entries, true));
    std::string bytes = *ax::ReadWholeFile(corrupt);
    bytes[bytes.find(":10000000") + 12] ^= 0x01;
    std::ofstream(corrupt, std::ios::binary | std::ios::trunc) << bytes;
    entries.push_back({"../escaped.hex", "x"});
    const fs::path slip = work / "SLIP.zip";
    ASSERT_TRUE(MakeZip(slip, entries));

    Serve("{}");
    struct Case {
        std::string path; // below the double's address; none: the answer names no file
        std::string reply;
        std::string logged; // a whole line of the log, which says what happened as the box does
        std::wstring box; // says what happened: the server is said unreachable only when it did not answer
        bool downloadFailed; // the log tells of a failed download only then
        bool downloadStarted = true; // the log tells the download started only when it did
    };
    const std::string failedDownload = "Error in downloading firmware file from Server to PC : ";
    const Case cases[] = {
        {"/dl/CORRUPT.zip", R"({"file": ")" + corrupt.string() + R"("})", "Error in Unzipping", Text(627),
         false},
        {"/dl/SLIP.zip", R"({"file": ")" + slip.string() + R"("})", "Error in Unzipping", Text(627), false},
        {"/dl/GONE.zip", R"({"drop_after": 100, "length": 5000, "body": ")" + std::string(200, 'z') + R"("})",
         failedDownload + "Transferred a partial file", Text(65), true},
        {"/dl/MISSING.zip", R"({"body": "NOT FOUND", "status": 404})",
         failedDownload + "HTTP response code said error (404)", Text(623), true},
        {"/dl/BROKEN.zip", R"({"body": "Internal error", "status": 500})",
         failedDownload + "HTTP response code said error (500)", Text(623), true},
        // Nothing is downloaded under a refused name: the refusal is all the log tells.
        {"/dl/..", R"({"file": ")" + slip.string() + R"("})", "Firmware file name refused : ..",
         RefusedName(L".."), false, false},
        {"/dl/", R"({"file": ")" + slip.string() + R"("})", "Firmware file name refused : ", RefusedName(L""),
         false, false},
        {"", R"("unused")", "Reply from the Server not understood", Text(622), false, false},
    };
    for (const auto& c : cases) {
        const std::string answer = c.path.empty() ? "<>" : server->BaseUrl() + c.path + "<>2.0";
        server->SetTable(R"({"/servlet/FirmwareAvailability": ")" + answer + R"(", ")" + c.path + R"(": )" +
                         c.reply + "}");
        std::filesystem::remove(data / "Log" / "Day.log");
        ShowOffer();
        drv.Click(page.GetDlgItem(kUpdate));
        ASSERT_TRUE(BackAtMain()) << c.path;
        EXPECT_EQ(BoxTexts().back(), c.box) << c.path;
        EXPECT_TRUE(Logged(c.logged + "<-->")) << c.path << "\n" << Log();
        EXPECT_EQ(Logged("Error in downloading firmware file"), c.downloadFailed) << c.path << "\n" << Log();
        EXPECT_EQ(Logged("Error while downloading file from Server to PC :" + server->BaseUrl() + c.path + "<-->"),
                  c.downloadFailed)
            << c.path << "\n" << Log();
        EXPECT_FALSE(Logged("INI file reading started")) << c.path;
        EXPECT_EQ(Logged("Firmware file download started<-->"), c.downloadStarted) << c.path << "\n" << Log();
        drv.Run([&] { mainWindow.ShowWindow(ui::SW_HIDE); });
    }
    EXPECT_EQ(sim->LinesHandled(), 0);
    EXPECT_FALSE(fs::exists(data / "Firmware" / "TALISKA" / "GONE.zip"));
    EXPECT_FALSE(fs::exists(data / "Firmware" / "escaped.hex"));
    EXPECT_FALSE(fs::exists(data / "Firmware" / "TALISKA" / "escaped.hex"));
    // An archive that does not unpack goes, with the folder made for it.
    for (const char* name : {"CORRUPT.zip", "CORRUPT", "SLIP.zip", "SLIP"})
        EXPECT_FALSE(fs::exists(data / "Firmware" / "TALISKA" / name)) << name;
}

TEST(RegistrationLink, ModelItemNamesTheEquipment) {
    struct Case {
        const wchar_t* answer;
        const wchar_t* name;
        const wchar_t* link;
    };
    const Case cases[] = {
        {L"http://reg.example/new?status=Newuser&model=A+B&serial=7", L"A+B",
         L"http://reg.example/new?status=Newuser&model=APLUSB&serial=7"},
        // The first item is never the model item; runs of "&" are one break; the first model item wins.
        {L"http://reg.example/model=x?Newuser&&model=x&model=y", L"Q",
         L"http://reg.example/model=Q?Newuser&&model=Q&model=y"},
        {L"model=x&Newuser", L"Q", L"model=x&Newuser"},
        {L"&&model=x", L"Q", L"&&model=x"},
        {L"http://reg.example/?Newuser&type=model=1&model=2", L"", L"http://reg.example/?Newuser&model=&model=2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ax::update::RegistrationLink(c.answer, c.name), c.link) << c.answer;
}

// An equipment the server does not know yet: the page offers the server's registration page with the model
// item named after the equipment, and asks the second servlet whatever the user chose. Only a web address
// reaches the browser.
TEST_F(AutomaticPage, NewEquipmentIsOfferedItsRegistrationPage) {
    StartInstrument();
    settings->UpdateEquipment([](EquipmentRecord& r) { r.E_Name = L"A+B"; });
    const fs::path bin = temp.path() / "bin", opened = temp.path() / "opened.txt";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" > '" << opened.string() << ".part' && mv '"
                                    << opened.string() << ".part' '" << opened.string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    Serve("{}");
    const std::string registration = server->BaseUrl() + "/register?status=Newuser&model=TALISKA&note=a b";
    struct Case {
        std::string answer;
        int choice;
    };
    const Case cases[] = {
        {registration, ui::IDNO},
        {"file:///etc/passwd?Newuser&model=TALISKA", ui::IDYES},
        {"/usr/bin/xterm Newuser&model=TALISKA", ui::IDYES},
        {registration, ui::IDYES},
    };
    for (const auto& c : cases) {
        server->SetTable(R"({"/servlet/FirmwareAvailability": ")" + c.answer +
                         R"(", "/servlet/FirmwareAvailabilityNewUser": "SOFTWARE_UPTODATE"})");
        std::filesystem::remove(data / "Log" / "Day.log");
        const size_t requests = server->Requests().size();
        ShowOffer();
        drv.AnswerNextBox(ui::IDYES);
        drv.AnswerNextBox(c.choice);
        drv.Click(page.GetDlgItem(kUpdate));
        ASSERT_TRUE(BackAtMain()) << c.answer;
        EXPECT_TRUE(Logged("New user found for this equipment")) << c.answer;
        EXPECT_TRUE(Logged("Your Equipment is up to date")) << c.answer;
        // A refused address is told in a box of its own, which its opener shows beside the page's boxes.
        const bool refused = c.choice == ui::IDYES && c.answer != registration;
        const auto isRefusal = [&](const std::wstring& box) { return box.rfind(Text(640) + L"\n", 0) == 0; };
        std::vector<std::wstring> boxes;
        EXPECT_TRUE(drv.WaitFor([&] {
            boxes = BoxTexts();
            return !refused || std::any_of(boxes.end() - 2, boxes.end(), isRefusal);
        })) << c.answer;
        if (refused) boxes.erase(std::find_if(boxes.end() - 3, boxes.end(), isRefusal));
        EXPECT_EQ(boxes.at(boxes.size() - 2), Text(5)) << c.answer;
        EXPECT_EQ(boxes.back(), Text(30)) << c.answer; // the server says there is nothing to update
        const auto asked = server->Requests();
        ASSERT_EQ(asked.size(), requests + 2) << c.answer;
        EXPECT_EQ(asked.back().rfind("/servlet/FirmwareAvailabilityNewUser?", 0), 0u) << asked.back();
        EXPECT_EQ(Logged("Not a web address; the page is not opened"), c.choice == ui::IDYES && c.answer != registration)
            << c.answer;
        if (c.answer != registration || c.choice == ui::IDNO) {
            EXPECT_FALSE(fs::exists(opened)) << c.answer;
        }
        drv.Run([&] { mainWindow.ShowWindow(ui::SW_HIDE); });
    }
    ASSERT_TRUE(drv.WaitFor([&] { return fs::exists(opened); }));
    EXPECT_EQ(*ax::ReadWholeFile(opened), server->BaseUrl() + "/register?status=Newuser&model=APLUSB&note=a%20b\n");
}
