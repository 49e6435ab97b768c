// The login and program update dialogs, driven headless against the servlet double.
#include "ServerFixture.h"

#include <cstdlib>
#include <future>
#include <thread>

#include "platform/Text.h"
#include "platform/Time.h"
#include "server/SelfUpdate.h"
#include "server/UpdateSoftware.h"
#include "server/UserLogin.h"
#include "ui/headless/Driver.h"

namespace fs = std::filesystem;
using namespace ax::ui;

namespace {

class LoginDialog : public ServerFixture {
protected:
    // Expected texts are looked up by number, so the tests hold when the wording of the language
    // file changes.
    std::wstring Text(int n) { return settings->GetLanguageText(n); }
    headless::Driver driver;
};

TEST_F(LoginDialog, EmptyFieldsWarnAndSendNothing) {
    Serve(R"({"/servlet/TechnicianLogin": "USER_AVAILABLE"})");
    UserLogin dialog;
    // The modal loop runs while the test goes on driving the dialog. run.get() waits for the loop
    // to end and gives the dialog's result.
    auto run = driver.StartModal(dialog);
    driver.Click(dialog.GetDlgItem(3867));
    EXPECT_EQ(dialog.GetDlgItemText(3934), Text(537));
    EXPECT_EQ(dialog.GetDlgItemText(3935), Text(538));
    EXPECT_TRUE(server->Requests().empty());
    // Leaving an empty field warns as well; a filled one clears its warning.
    driver.Type(dialog.GetDlgItem(1020), L"tech");
    driver.Focus(dialog.GetDlgItem(1020));
    // Moving the focus is what triggers the check of the field being left. Field 1020 has text
    // now, so its warning in 3934 goes away.
    driver.Focus(dialog.GetDlgItem(1077));
    EXPECT_EQ(dialog.GetDlgItemText(3934), L"");
    // Now 1077 is left empty. Its warning changes from text 538, set by the click, to text 169.
    driver.Focus(dialog.GetDlgItem(1020));
    EXPECT_EQ(dialog.GetDlgItemText(3935), Text(169));
    driver.Click(dialog.GetDlgItem(3858));
    EXPECT_EQ(run.get(), IDCANCEL);
    EXPECT_FALSE(g_bServiceUser);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"User exited UserLogin window"});
}

TEST_F(LoginDialog, EnterSendsOneRequestAndAnAcceptedLoginEndsTheDialog) {
    // The space in front and the line break behind must not stop the answer from being recognised.
    Serve(R"({"/servlet/TechnicianLogin": " USER_AVAILABLE\r\n"})");
    UserLogin dialog;
    auto run = driver.StartModal(dialog);
    driver.Type(dialog.GetDlgItem(1020), L"tech one");
    driver.Type(dialog.GetDlgItem(1077), L"Se&cr=t 9");
    driver.Focus(dialog.GetDlgItem(1077));
    driver.PressKey(dialog, VK_RETURN);
    // An accepted login ends with IDCANCEL, just like leaving by button 3858, so the result says
    // nothing about success; g_bServiceUser does.
    EXPECT_EQ(run.get(), IDCANCEL);
    EXPECT_TRUE(g_bServiceUser);
    // The "&" and "=" of the password travel as %26 and %3D. Unescaped, they would split it into
    // further parameters of the query.
    EXPECT_EQ(
        server->Requests(),
        std::vector<std::string>{"/servlet/TechnicianLogin?username=tech%20one&password=Se%26cr%3Dt%209"});
    const auto boxes = driver.Boxes();
    // An assertion and not an expectation, because the next line indexes the list and must not run
    // when it is empty.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(164));
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"Checking UserLogin Servlet", "Service user check successfully "}));
    EXPECT_EQ(Log().find("Se&cr=t"), std::string::npos);
}

TEST_F(LoginDialog, RefusalKeepsTheDialogOpenAndUsable) {
    // One answer for each of the two clicks on the login button. The second repeats the password,
    // so the last line of the test proves that even a reply quoting it does not carry it into the
    // log.
    Serve(R"({"/servlet/TechnicianLogin": ["USER_NOTAVAILABLE", "Servlet Could not: password=Pw1"]})");
    UserLogin dialog;
    auto run = driver.StartModal(dialog);
    driver.Type(dialog.GetDlgItem(1020), L"tech");
    driver.Type(dialog.GetDlgItem(1077), L"Pw1");
    driver.Click(dialog.GetDlgItem(3867));
    EXPECT_TRUE(dialog.IsWindowVisible());
    // The fields and the button are disabled during a request, so a refusal has to enable them
    // again for another try.
    for (int id : {1020, 1077, 3867})
        EXPECT_TRUE(dialog.GetDlgItem(id).IsWindowEnabled()) << id;
    EXPECT_EQ(dialog.GetDlgItemText(3932), L"");
    EXPECT_EQ(g_strMode.Get(), L"");
    // Escape and the close box do not end it.
    driver.PressKey(dialog, VK_ESCAPE);
    driver.Close(dialog);
    EXPECT_TRUE(dialog.IsWindowVisible());
    // The fields still hold their text, so this click sends the second request without typing
    // anything again.
    driver.Click(dialog.GetDlgItem(3867));
    driver.Click(dialog.GetDlgItem(3858));
    EXPECT_EQ(run.get(), IDCANCEL);
    EXPECT_FALSE(g_bServiceUser);
    const auto boxes = driver.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, Text(158));
    EXPECT_EQ(boxes[1].text, Text(623)); // the server answered with a failure of its own
    EXPECT_EQ(boxes[1].caption, Text(99));
    EXPECT_EQ(Log().find("Pw1"), std::string::npos) << Log();
}

TEST_F(LoginDialog, PleaseWaitBlinksWhileTheServerIsAsked) {
    // With chunks of 1 and a pause of 250 ms, the 17 characters take about four seconds, long
    // enough to look at the dialog while the request is running.
    Serve(R"({"/servlet/TechnicianLogin": {"body": "USER_NOTAVAILABLE", "chunk": 1, "pause_ms": 250}})");
    UserLogin dialog;
    auto run = driver.StartModal(dialog);
    driver.Type(dialog.GetDlgItem(1020), L"tech");
    driver.Type(dialog.GetDlgItem(1077), L"pw");
    const Window login = dialog.GetDlgItem(3867);
    // The click returns after the answer has been handled, so it gets a thread of its own and
    // leaves this one free to watch the dialog.
    std::thread press([&] { driver.Click(login); });
    // The text blinks, so one look could fall into a gap; the condition is polled until the text
    // and the disabled button are seen together.
    EXPECT_TRUE(
        driver.WaitFor([&] { return dialog.GetDlgItemText(3932) == Text(167) && !login.IsWindowEnabled(); }));
    EXPECT_EQ(g_strMode.Get(), L"Start");
    // Once the click has returned the request is over, so the cleared text and the enabled button
    // can be checked without waiting.
    press.join();
    EXPECT_EQ(dialog.GetDlgItemText(3932), L"");
    EXPECT_TRUE(login.IsWindowEnabled());
    driver.Click(dialog.GetDlgItem(3858));
    EXPECT_EQ(run.get(), IDCANCEL);
}

TEST_F(LoginDialog, MenuCommandLogsInAndOutAndTellsTheCheckMark) {
    Serve(R"({"/servlet/TechnicianLogin": "USER_AVAILABLE"})");
    // The command blocks until its dialog ends. The async policy forces a thread at once; a
    // deferred call would not start before get(), and the dialog would not appear.
    std::future<bool> checked =
        std::async(std::launch::async, [] { return ServiceUserLoginCommand(nullptr); });
    // Shown and its modal loop running, so that what the driver does goes to that loop.
    ASSERT_TRUE(driver.WaitFor(
        [&] { return driver.FindDialog(363).IsWindowVisible() && driver.Backend().LoopRunning(); }));
    // The command owns this dialog, so the test has to find it by its number, 363.
    const Window dialog = driver.FindDialog(363);
    driver.Type(dialog.GetDlgItem(1020), L"tech");
    driver.Type(dialog.GetDlgItem(1077), L"pw");
    driver.Click(dialog.GetDlgItem(3867));
    EXPECT_TRUE(checked.get());
    EXPECT_EQ(LogLines().front(), "User Login window invoked");

    // Logged in: the command asks before logging out.
    driver.AnswerNextBox(IDNO);
    // The return value is the new state of the menu's check mark: "No" keeps it set, and "Yes"
    // below clears it.
    EXPECT_TRUE(ServiceUserLoginCommand(nullptr));
    EXPECT_TRUE(g_bServiceUser);
    driver.AnswerNextBox(IDYES);
    EXPECT_FALSE(ServiceUserLoginCommand(nullptr));
    EXPECT_FALSE(g_bServiceUser);
    const auto boxes = driver.Boxes();
    // Box 0 reports the login; boxes 1 and 2 are the logout question, asked twice.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text, Text(4));
    EXPECT_EQ(boxes[1].caption, Text(74));
}

class UpdateDialog : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // A stand-in for the desktop's opener that records what it was asked to show.
        const fs::path bin = temp.path() / "bin";
        fs::create_directories(bin);
        const std::string shown = (temp.path() / "shown").string();
        // The script writes to a ".part" file and renames it, so shown.txt appears with its
        // content complete and a test may read it as soon as it exists. The path stands in single
        // quotes and so must not contain one.
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\" > '" << shown << ".part' && mv '" << shown
                                        << ".part' '" << shown << ".txt'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        // Put in front of the search path, so this xdg-open is found before the desktop's own. The
        // change lasts for the rest of the process.
        setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
    }
    // Shows the dialog without a modal loop of its own, so there is no result to wait for; the
    // tests look at its visibility instead.
    void Open(UpdateSoftware& dialog) {
        driver.Run([&] {
            dialog.Create();
            dialog.ShowWindow(SW_SHOW);
        });
    }
    std::wstring Text(int n) { return settings->GetLanguageText(n); }
    headless::Driver driver;
};

TEST_F(UpdateDialog, RemindLaterStoresTheChosenDate) {
    UpdateSoftware dialog(nullptr, L"http://127.0.0.1/Setup.exe");
    Open(dialog);
    // The list of periods can be used once choice 1028, the reminder, is ticked.
    EXPECT_FALSE(dialog.GetDlgItem(1015).IsWindowEnabled());
    driver.Click(dialog.GetDlgItem(1028));
    EXPECT_TRUE(dialog.GetDlgItem(1015).IsWindowEnabled());
    // Index 2 must correspond to FirstOfNextMonth; a change in the order of the list would break
    // the comparison below.
    driver.Select(dialog.GetDlgItem(1015), 2);
    driver.Click(dialog.GetDlgItem(1001));
    EXPECT_FALSE(dialog.IsWindowVisible());
    // This is the setting that the check at start-up compares with today's date.
    EXPECT_EQ(settings->GetClientValue(L"Others", L"Rem_Date"),
              ReminderDate(ax::LocalTimeNow(), ReminderPeriod::FirstOfNextMonth));
}

// The two choices are one group: a single Tab stop, at the ticked one, and the arrows move between them.
TEST_F(UpdateDialog, TheChoicesAreOneTabStopAndTheArrowsTickThem) {
    UpdateSoftware dialog(nullptr, L"http://127.0.0.1/Setup.exe");
    Open(dialog);
    driver.Run([&] { dialog.GetDlgItem(1027).SetFocus(); });
    driver.PressKey(dialog, VK_DOWN);
    EXPECT_TRUE(dialog.GetDlgItem(1028).HasFocus());
    EXPECT_TRUE(dialog.Item<Button>(1028).GetCheck());
    EXPECT_FALSE(dialog.Item<Button>(1027).GetCheck());
    EXPECT_TRUE(dialog.GetDlgItem(1015).IsWindowEnabled());
    // The last argument holds Shift down. Going backwards from 1028 has to skip 1027, which
    // belongs to the same group, and reach button 3858.
    driver.PressKey(dialog, VK_TAB, true);
    EXPECT_TRUE(dialog.GetDlgItem(3858).HasFocus()) << "Shift+Tab from the ticked choice stopped on the other one";
    driver.PressKey(dialog, VK_TAB);
    EXPECT_TRUE(dialog.GetDlgItem(1028).HasFocus());
    driver.PressKey(dialog, VK_TAB);
    EXPECT_TRUE(dialog.GetDlgItem(1015).HasFocus());
}

TEST_F(UpdateDialog, ServerBusyOrSilentKeepsTheDialog) {
    // "ALLOWED" contains "ALLOW" and is still refused as unknown: this answer is compared as a
    // whole, unlike those of the family check, where a word inside the text is enough.
    Serve(R"({"/servlet/SoftwareUpdate": ["PLEASE_WAIT", "ALLOWED", ""]})");
    UpdateSoftware dialog(nullptr, L"http://127.0.0.1/Setup.exe");
    Open(dialog);
    for (int press = 0; press < 3; ++press)
        driver.Click(dialog.GetDlgItem(1001));
    EXPECT_TRUE(dialog.IsWindowVisible());
    const auto boxes = driver.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, Text(173));
    EXPECT_EQ(boxes[1].text, Text(622)); // an answer the program does not know
    EXPECT_EQ(boxes[2].text, Text(65));  // nothing came
}

TEST_F(UpdateDialog, AllowedDownloadSavesTheInstallerAndShowsItsFolder) {
    const fs::path served = temp.path() / "served.exe";
    // The served installer is a script that would create the file "ran" if it were started. The
    // last lines of the test use this to show that the download is saved and not executed.
    std::ofstream(served) << "#!/bin/sh\ntouch '" << (temp.path() / "ran").string() << "'\n";
    fs::permissions(served, fs::perms::owner_all);
    Serve(R"({"/servlet/SoftwareUpdate": "ALLOW", "/dl/Setup.exe": {"file": ")" + served.string() + R"("}})");
    const fs::path saved = temp.path() / "chosen" / "Setup.exe";
    // The folder has to exist before the download writes into it. The dialog's answer names
    // "Setup", so finding the file as Setup.exe shows that the extension was added.
    fs::create_directories(saved.parent_path());
    // The name typed without its extension.
    driver.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(temp.path() / "chosen" / "Setup")});
    UpdateSoftware dialog(nullptr, ax::Utf8ToWideLossy(server->BaseUrl() + "/dl/Setup.exe"));
    Open(dialog);
    driver.Click(dialog.GetDlgItem(1001));
    EXPECT_FALSE(dialog.IsWindowVisible());
    // The dialog is hidden before the download has ended, so the checks on the file and the boxes
    // have to wait here.
    dialog.WaitForDownload();
    const auto requests = driver.FileDialogs();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].open);
    EXPECT_EQ(requests[0].fileName, L"Setup.exe");
    EXPECT_EQ(ax::ReadWholeFile(saved), ax::ReadWholeFile(served));
    const auto boxes = driver.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, Text(17));
    EXPECT_EQ(boxes[1].text, Text(496) + L"\n\n" + ax::FromPath(saved));
    // The opener runs as a separate process and may finish later than the download, hence the
    // polling.
    ASSERT_TRUE(driver.WaitFor([&] { return fs::exists(temp.path() / "shown.txt"); }));
    EXPECT_EQ(ax::ReadWholeFile(temp.path() / "shown.txt"), saved.parent_path().string() + "\n");
    EXPECT_FALSE(fs::exists(temp.path() / "ran"));
    EXPECT_FALSE(g_bSoftwareDownloadRunning);
}

TEST_F(UpdateDialog, CancelledSaveDownloadsNothing) {
    Serve(R"({"/servlet/SoftwareUpdate": "ALLOW"})");
    // An empty optional stands for a save dialog that the user cancelled.
    driver.AnswerNextFileDialog(std::nullopt);
    UpdateSoftware dialog(nullptr, L"http://127.0.0.1/Setup.exe");
    Open(dialog);
    driver.Click(dialog.GetDlgItem(1001));
    dialog.WaitForDownload();
    // Permission is still asked for, so this one request is expected although nothing gets saved.
    EXPECT_EQ(server->Requests(), std::vector<std::string>{"/servlet/SoftwareUpdate?action=check"});
    EXPECT_TRUE(driver.Boxes().empty());
}

} // namespace
