// The resource window in the headless backend: the SERVER list against the FTP double (family folder,
// reserved names, hidden and refused names, download into the PC store, the overwrite question, a lost
// server), the options and the file attribute dialog.
#include "ResourceFixture.h"
#include "ui/UnsavedWork.h"
#include "app/WindowPosition.h"
#include "app/WorkerThread.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "resource/ResourceDialogs.h"
#include "resource/ResourceWindow.h"
#include "servers/FtpDouble.h"
#include "ui/Controls.h"
#include "ui/headless/Driver.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace ax::ui;
using ax::ui::headless::Driver;
using namespace resource_ids;
namespace fs = std::filesystem;

namespace {

// Runs the resource window against an FTP double that serves a small family tree from the
// temporary folder. SetUp shows the page on its "Server" placeholder; the tests then act through
// the driver and compare list rows, message boxes, log lines and files in the PC store.
class WindowTest : public ResourceTest {
protected:
    // The order matters: the tree and the FTP double come first, then the settings that point at
    // the double and the detected unit, and the page last, so that it is created with all of them
    // in place.
    void SetUp() override {
        ResourceTest::SetUp();
        const fs::path family = tmp.path() / "store" / "TALISKA-II";
        Put(family / "Sat" / "plan.can", "SERVERPLAN");
        Put(family / "Sat" / "old.can.BAK", "old");
        // On a POSIX file system the backslash is an ordinary character, so this is one file name
        // inside "Sat" and not a path to its parent. The listing has to drop it and log the
        // refusal.
        Put(family / "Sat" / "..\\evil.can", "evil");
        Put(family / "Sat" / "second.can", "2");
        for (const char* folder : {"Fonts", "Firmware", "Carrier"})
            fs::create_directories(family / folder);
        ftp.emplace(tmp.path() / "store", "reader", "s3cret");
        UseFtp(ftp->Address(), "reader", "s3cret");
        settings.SetClientValue(L"Others", L"Passive", L"FtpMode");
        Detected(L"TALISKA-II", L"20", L"BINARY");
        drv.Run([this] {
            page.CreatePage(nullptr);
            ShowWindowNotified(page);
        });
    }
    void TearDown() override {
        // The window goes before the base fixture is torn down, and within the driver's Run like
        // the other direct calls on the page.
        drv.Run([this] { page.DestroyWindow(); });
        ResourceTest::TearDown();
    }

    ListCtrl List(int id) { return page.Item<ListCtrl>(id); }
    // Keeps the row order, for checks where the order counts. ItemSet loses order and duplicates,
    // so a row listed twice would not show there.
    std::vector<std::wstring> Items(int id) {
        std::vector<std::wstring> items;
        ListCtrl list = List(id);
        for (int i = 0; i < list.GetItemCount(); ++i)
            items.push_back(list.GetItemText(i, 0));
        return items;
    }
    std::set<std::wstring> ItemSet(int id) {
        const auto items = Items(id);
        return {items.begin(), items.end()};
    }
    // A missing name gives a row equal to the item count, which the assertion catches: with "..",
    // "Carrier", "Sat", the name "Sat" gives 2 and an unknown one 3. ASSERT_LT leaves only this
    // helper, so the calling test runs on after the failure.
    void Open(int listId, const std::wstring& item) {
        const auto items = Items(listId);
        const int row = int(std::find(items.begin(), items.end(), item) - items.begin());
        ASSERT_LT(row, int(items.size())) << ax::WideToUtf8(item);
        drv.SelectRows(page.GetDlgItem(listId), {row});
        drv.DoubleClick(page.GetDlgItem(listId));
    }
    // Returns once the worker has ended, so the caller can check the file and the boxes at once.
    // An answer to the overwrite question must therefore be set with AnswerNextBox before the
    // call.
    void Download(const std::wstring& item) {
        const auto items = Items(kServerList);
        drv.SelectRows(page.GetDlgItem(kServerList),
                       {int(std::find(items.begin(), items.end(), item) - items.begin())});
        drv.Click(page.GetDlgItem(kServerToPc));
        ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }));
    }

    // Members are destroyed in reverse order: the page first, then the FTP double, then the
    // driver.
    Driver drv;
    std::optional<FtpDouble> ftp;
    Resource_Update page;
};

} // namespace

TEST_F(WindowTest, AGeneralUserBrowsesTheFamilyAndDownloadsIntoThePcStore) {
    Open(kServerList, L"Server");
    EXPECT_EQ(ItemSet(kServerList), (std::set<std::wstring>{L"..", L"Carrier", L"Sat"}));
    EXPECT_EQ(page.GetDlgItemText(kServerFolder), L"/TALISKA-II");
    EXPECT_TRUE(fs::is_directory(Store() / "TALISKA-II" / "Carrier")) << "browsed folders are mirrored";
    Open(kServerList, L"Sat");
    EXPECT_EQ(ItemSet(kServerList), (std::set<std::wstring>{L"..", L"plan.can", L"second.can"}));
    EXPECT_NE(Log().find("Name from the server refused : ..\\evil.can"), std::string::npos);

    const fs::path local = Store() / "TALISKA-II" / "Sat" / "plan.can";
    Download(L"plan.can");
    EXPECT_EQ(ax::ReadWholeFile(local), "SERVERPLAN");
    EXPECT_EQ(Items(kPcList), (std::vector<std::wstring>{L"..", L"plan.can"}));

    // Bytes that differ from the server's show which answer took effect: "LOCAL" survives No, and
    // "SERVERPLAN" replaces it after Yes.
    Put(local, "LOCAL");
    drv.AnswerNextBox(IDNO);
    Download(L"plan.can");
    EXPECT_EQ(ax::ReadWholeFile(local), "LOCAL");
    EXPECT_EQ(drv.Boxes().back().text, L"plan.can " + settings.GetLanguageText(552));
    drv.AnswerNextBox(IDYES);
    Download(L"plan.can");
    EXPECT_EQ(ax::ReadWholeFile(local), "SERVERPLAN");

    // The first step leads from "Sat" to the family folder. The second ends at the placeholder,
    // where a technician would find the list of families.
    Open(kServerList, L"..");
    Open(kServerList, L"..");
    EXPECT_EQ(Items(kServerList), std::vector<std::wstring>{L"Server"}) << "a general user stays in the family";
    EXPECT_EQ(Log().find("s3cret"), std::string::npos);
}

TEST_F(WindowTest, EachShowingGivesExitItsTipInTheLanguageAndThePcFolderTheEmptiedLabel) {
    const std::wstring english = settings.GetLanguageText(450);
    EXPECT_EQ(page.GetDlgItem(kExit).GetTipText(), english);
    EXPECT_EQ(page.GetDlgItem(kPcFolder).GetTipText(), L"");
    Open(kPcList, L"PC");
    // Without a filled label here, the empty tip expected at the end would prove nothing about the
    // reset.
    ASSERT_NE(page.GetDlgItemText(kPcFolder), L"");
    settings.LoadLanguage(L"Castellano");
    drv.Run([this] { ShowWindowNotified(page); });
    EXPECT_EQ(page.GetDlgItem(kExit).GetTipText(), settings.GetLanguageText(450));
    // Were text 450 the same in both languages, the check above would pass even with a tip that
    // was not renewed.
    EXPECT_NE(settings.GetLanguageText(450), english);
    EXPECT_EQ(page.GetDlgItem(kPcFolder).GetTipText(), L"") << "the tip is taken after the reset";
}

TEST_F(WindowTest, ExitOrTheProgramsEndDuringADownloadAsksAndStopsItOnYes) {
    Put(tmp.path() / "slow" / "TALISKA-II" / "Sat" / "big.can", std::string(400000, 'b'));
    // emplace destroys the double from SetUp and starts another, so the settings need the new
    // address. The page already exists and has to pick it up when "Server" is opened.
    ftp.emplace(tmp.path() / "slow", "reader", "s3cret", 40000);
    UseFtp(ftp->Address(), "reader", "s3cret");
    const fs::path partial = Store() / "TALISKA-II" / "Sat" / "big.can";
    // The program's end (the tray's Exit, the main window's close) asks as the window's Exit does.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the program's end", [&] { drv.Run([] { ax::ui::SettleUnsavedWork(); }); }},
        {"Exit", [&] { drv.Click(page.GetDlgItem(kExit)); }},
    };
    // Both ways run on the same page, so each pass must leave it at the "Server" placeholder from
    // which the next one starts.
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        Open(kServerList, L"Server");
        Open(kServerList, L"Sat");
        // Row 0 is ".." and row 1 the only file, big.can. The Download helper is no use here
        // because it waits for the worker to end.
        drv.SelectRows(page.GetDlgItem(kServerList), {1});
        drv.Click(page.GetDlgItem(kServerToPc));
        // Leaving must happen in the middle of the transfer, so some bytes have to be on disk
        // first.
        ASSERT_TRUE(drv.WaitFor([&] { return fs::exists(partial) && fs::file_size(partial) > 0; }));
        EXPECT_EQ(page.GetDlgItemText(kExit), settings.GetLanguageText(40));
        const size_t boxes = drv.Boxes().size();
        drv.AnswerNextBox(IDNO);
        leave();
        ASSERT_EQ(drv.Boxes().size(), boxes + 1);
        EXPECT_EQ(drv.Boxes().back().text, settings.GetLanguageText(188));
        // The size is taken after No was answered; only a download still running can make the file
        // grow beyond it.
        const auto size = fs::file_size(partial);
        ASSERT_TRUE(drv.WaitFor([&] { return fs::file_size(partial) > size; })) << "the download goes on";
        EXPECT_TRUE(page.WorkerRunning());
        drv.AnswerNextBox(IDYES);
        leave();
        ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }));
        // The partial file must be gone, which also keeps the next pass from taking a leftover for
        // its own started download.
        EXPECT_FALSE(fs::exists(partial));
        // Only Exit hides the window; settling the unsaved work leaves it visible. The std::string
        // makes this a comparison of text and not of pointers.
        EXPECT_EQ(page.IsWindowVisible(), std::string(way) != "Exit");
        EXPECT_NE(Log().find("User aborted in Resource Update and Resource Update exited"),
                  std::string::npos);
        drv.Run([this] { ShowWindowNotified(page); });
    }
    EXPECT_EQ(Items(kServerList), std::vector<std::wstring>{L"Server"});
}

TEST_F(WindowTest, ATechnicianSeesTheFamiliesAndEveryFolderButFirmware) {
    g_bServiceUser = true;
    // A technician starts at the store's root, so a second family is needed to tell that list from
    // a single family's folder.
    fs::create_directories(tmp.path() / "store" / "MORVEN");
    Open(kServerList, L"Server");
    EXPECT_EQ(ItemSet(kServerList), (std::set<std::wstring>{L"..", L"MORVEN", L"TALISKA-II"}));
    Open(kServerList, L"TALISKA-II");
    EXPECT_EQ(ItemSet(kServerList), (std::set<std::wstring>{L"..", L"Carrier", L"Fonts", L"Sat"}));
}

TEST_F(WindowTest, ALostServerBringsBackThePlaceholder) {
    Open(kServerList, L"Server");
    // The family listing is already on screen, so opening "Sat" is the first request that meets
    // the stopped server.
    ftp->Stop();
    Open(kServerList, L"Sat");
    ASSERT_FALSE(drv.Boxes().empty());
    EXPECT_EQ(drv.Boxes().back().text, settings.GetLanguageText(363));
    EXPECT_EQ(Items(kServerList), std::vector<std::wstring>{L"Server"});
    EXPECT_TRUE(page.GetDlgItem(kServerToPc).IsWindowEnabled());
}

TEST_F(WindowTest, ADownloadAtTheTopLevelOrWithoutSelectionIsRefused) {
    Open(kServerList, L"Server");
    drv.SelectRows(page.GetDlgItem(kServerList), {});
    drv.Click(page.GetDlgItem(kServerToPc));
    ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }));
    EXPECT_EQ(drv.Boxes().back().text, settings.GetLanguageText(160));
    Open(kServerList, L"..");
    Open(kServerList, L"Server");
    // A general user's browsing goes straight into the family, so the top level is imitated by
    // clearing the folder. "Sat" is selected, which leaves the empty folder as the reason for text
    // 364.
    drv.Run([this] { page.ServerFolder.clear(); });
    Download(L"Sat");
    EXPECT_EQ(drv.Boxes().back().text, settings.GetLanguageText(364));
}

// "Open Browse" hands the store's folder to the desktop's opener; when that cannot open it, a box says so and
// names the folder.
TEST_F(WindowTest, OpenBrowseOpensTheStoreFolderOrSaysItCouldNot) {
    const fs::path bin = tmp.path() / "bin", asked = tmp.path() / "asked";
    fs::create_directories(bin);
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string path = std::getenv("PATH");
    // The test's own folder goes in front, so its xdg-open script is found before an installed
    // one.
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    const std::wstring root = ax::FromPath(Store());
    for (const int exitCode : {0, 3}) { // 3: nothing installed that opens a folder
        SCOPED_TRACE(exitCode);
        ax::ReplaceFile(bin / "xdg-open", "#!/bin/sh\necho \"$1\" > " + asked.string() + "\nexit " +
                                              std::to_string(exitCode) + "\n");
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        // Otherwise the file from the first pass would satisfy the wait below before the script
        // had run again.
        fs::remove(asked);
        const size_t before = drv.Boxes().size();
        drv.Click(page.GetDlgItem(kOpenBrowse));
        // The script writes the file before it exits, so the file alone does not show that the
        // exit code has been handled; the wait also needs the worker threads to be finished.
        ASSERT_TRUE(drv.WaitFor([&] { return fs::exists(asked) && WorkerThread::RunningCount() == 0; }));
        EXPECT_EQ(ax::ReadWholeFile(asked).value_or(""), ax::WideToUtf8(root) + "\n");
        const auto boxes = drv.Boxes();
        ASSERT_EQ(boxes.size(), before + (exitCode ? 1 : 0));
        if (exitCode) {
            EXPECT_EQ(boxes.back().text, settings.GetLanguageText(610) + L"\n" + root);
        }
    }
    // PATH belongs to the whole process, so later tests would otherwise still find the script.
    setenv("PATH", path.c_str(), 1);
}

TEST_F(ResourceTest, OptionsStoreTheTransferModeAndTheStoreFolder) {
    Driver drv;
    const fs::path elsewhere = tmp.path() / "elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        int mode;             // radio clicked for the transfer mode
        bool specific;        // "Specific" chosen
        std::wstring typed;   // folder typed
        std::wstring mode1, folder2;
    };
    // The second case chooses "Specific" with no folder typed, right after "elsewhere" was stored:
    // the empty text must give the data folder, not keep the earlier one. The third gets the data
    // folder without choosing "Specific".
    const Case cases[] = {
        {1028, true, ax::FromPath(elsewhere), L"Text", ax::FromPath(elsewhere)},
        {1027, true, L"", L"Binary", ax::FromPath(data)},
        {1028, false, L"", L"Text", ax::FromPath(data)},
    };
    for (const Case& c : cases) {
        CResourceOption options(nullptr);
        auto run = drv.StartModal(options);
        drv.Click(options.GetDlgItem(c.mode));
        if (c.specific) {
            drv.Click(options.GetDlgItem(1103));
            drv.Type(options.GetDlgItem(1020), c.typed);
        }
        drv.Click(options.GetDlgItem(1001));
        // Waits for the dialog to end, so the settings read next are those it stored.
        EXPECT_EQ(run.get(), IDOK);
        EXPECT_EQ(settings.GetResourceValue(L"1"), c.mode1);
        EXPECT_EQ(settings.GetResourceValue(L"2"), c.folder2);
    }
    EXPECT_TRUE(fs::is_directory(elsewhere / "Resource" / "TALISKA-II")) << "the store tree is built there";

    // For this unit the binary radio is disabled. The last case above stored "Text", which is why
    // 1028 is expected to be checked.
    Detected(L"ORVEX BOX", L"B0", L"BINARY");
    CResourceOption options(nullptr);
    auto run = drv.StartModal(options);
    EXPECT_FALSE(options.GetDlgItem(1027).IsWindowEnabled());
    EXPECT_EQ(options.GetDlgItemText(1268), L"");
    EXPECT_EQ(options.Item<Button>(1028).GetCheck(), 1) << "the stored mode stays shown";
    drv.Click(options.GetDlgItem(1002));
    EXPECT_EQ(run.get(), IDCANCEL);

    // Enter ends the options as Cancel does: a choice not confirmed with "OK" is not stored.
    Detected(L"TALISKA-II", L"20", L"BINARY");
    CResourceOption entered(nullptr);
    auto running = drv.StartModal(entered);
    // Picks binary while "Text" is stored, so an Enter that saved the choice would show in the
    // last check.
    drv.Click(entered.GetDlgItem(1027));
    drv.PressKey(entered, VK_RETURN);
    // The wait is bounded so that a dialog which ignores Enter is cancelled and fails the test
    // instead of hanging it.
    const bool ended = running.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!ended) drv.Click(entered.GetDlgItem(1002));
    running.get();
    EXPECT_TRUE(ended);
    EXPECT_EQ(settings.GetResourceValue(L"1"), L"Text");
}

TEST_F(ResourceTest, TheFileAttributeAnswerReachesTheSender) {
    Driver drv;
    for (const bool readOnly : {false, true}) {
        // 7 is neither of the two answers, 0 and 1, so a dialog that wrote nothing would be
        // noticed.
        CArdelux40DlgShared::CommonFlag = 7;
        ReadWrite dialog(nullptr);
        auto run = drv.StartModal(dialog);
        EXPECT_EQ(dialog.Item<Button>(1028).GetCheck(), 1);
        // Escape must leave the dialog open, since the answer is still to be clicked.
        drv.PressKey(dialog, VK_ESCAPE);
        if (readOnly) drv.Click(dialog.GetDlgItem(1027));
        drv.Click(dialog.GetDlgItem(1000));
        run.get();
        EXPECT_EQ(CArdelux40DlgShared::CommonFlag.load(), readOnly ? 1 : 0);
    }
    // The flag is static and outlives the test, so it is set back to 0.
    CArdelux40DlgShared::CommonFlag = 0;
}
