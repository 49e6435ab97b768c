// The log e-mail: the dialog's checks and hand-over, and the main window's "EMail Log" mailing the daily log
// to a real SMTP server on loopback.
#include "app/LogMailTools.h"
#include "app/MainWindowFixture.h"
#include "app/MenuResources.h"
#include "app/ServerServices.h"
#include "ui/UnsavedWork.h"
#include "platform/Paths.h"
#include "servers/SmtpDouble.h"
#include "tools/SendEmail.h"

#include <fstream>
#include <functional>

namespace {

constexpr int kAddress = 1020, kDescription = 1084, kAddressHint = 3934, kDescriptionHint = 3935, kOk = 1000,
              kCancel = 1001;

class EmailDialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        WaitForWorkers();
    }
};

TEST_F(EmailDialogTest, OkChecksBothFieldsAndHandsTheDescriptionOver) {
    struct Case {
        const wchar_t *address, *description;
        int addressHint, descriptionHint; // 0: empty
        bool ends;
    } cases[] = {
        {L"", L"", 506, 0, false},
        {L"user@shop", L"It stops", 507, 0, false},
        {L"user@shop.test", L"", 0, 504, false},
        {L"user@shop.test\r\nBcc: x@y.z", L"It stops", 507, 0, false},
        {L".@", L"It stops\r\ntwice", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ax::WideToUtf8(c.address));
        g_strMode = L"left from before";
        Send_Email dialog;
        auto run = drv.StartModal(dialog);
        EXPECT_EQ(g_strMode.Get(), L"");
        // Only the fields the user types in get the focus (and their check when they lose it).
        if (*c.address) drv.Type(dialog.GetDlgItem(kAddress), c.address);
        if (*c.description) drv.Type(dialog.GetDlgItem(kDescription), c.description);
        drv.Click(dialog.GetDlgItem(kOk));
        EXPECT_EQ(dialog.GetDlgItemText(kAddressHint), c.addressHint ? Text(c.addressHint) : L"");
        EXPECT_EQ(dialog.GetDlgItemText(kDescriptionHint), c.descriptionHint ? Text(c.descriptionHint) : L"");
        if (!c.ends) {
            EXPECT_EQ(g_strMode.Get(), L"");
            drv.Click(dialog.GetDlgItem(kCancel));
        }
        run.get();
        EXPECT_EQ(g_strMode.Get(), c.ends ? c.description : L"");
        if (c.ends) {
            EXPECT_EQ(settings.GetClientValue(L"SendEmail", L"From"), c.address);
        }
    }
}

TEST_F(EmailDialogTest, TheProgramsEndAsksBeforeItDropsAHalfWrittenMail) {
    const auto settle = [&] {
        bool settled = false;
        drv.Run([&] { settled = ax::ui::SettleUnsavedWork(); });
        return settled;
    };
    Send_Email dialog;
    auto run = drv.StartModal(dialog);
    const size_t boxes = drv.Boxes().size();
    EXPECT_TRUE(settle()); // nothing written: nothing to ask
    EXPECT_EQ(drv.Boxes().size(), boxes);

    drv.Type(dialog.GetDlgItem(kAddress), L"user@shop.test");
    drv.Type(dialog.GetDlgItem(kDescription), L"Unit \u00f1 fails");
    // The tray's Exit: Yes stays to send it, the program and the dialog kept with what was written.
    drv.AnswerNextBox(ui::IDYES);
    EXPECT_EQ(ExitFromTray(std::chrono::seconds(2)), -1);
    ASSERT_EQ(drv.Boxes().size(), boxes + 1);
    EXPECT_EQ(drv.Boxes().back().text, Text(695));
    EXPECT_EQ(drv.Boxes().back().caption, Text(101));
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_EQ(dialog.GetDlgItemText(kDescription), L"Unit \u00f1 fails");
    EXPECT_EQ(dialog.GetDlgItemText(kAddress), L"user@shop.test");
    // No gives it up.
    drv.AnswerNextBox(ui::IDNO);
    EXPECT_TRUE(settle());

    // Given up with Cancel, the dialog has nothing more to ask.
    drv.Click(dialog.GetDlgItem(kCancel));
    EXPECT_TRUE(settle());
    EXPECT_EQ(drv.Boxes().size(), boxes + 2);
    run.get();
}

class LogMailTest : public MainWindowTest {
protected:
    void TearDown() override {
        MainWindowTest::TearDown();
        RegisterLogMailTools({});
        SetLogMailPort(25);
    }

    // Chooses E-mail log and fills the dialog that comes up as a user does, then presses OK; `wait`: until
    // the mail has gone.
    void MailTheLog(bool wait = true) {
        std::thread confirm([&] {
            drv.WaitFor([&] { return drv.FindDialog(321).IsWindowVisible(); });
            const ui::Window dialog = drv.FindDialog(321);
            drv.Type(dialog.GetDlgItem(kAddress), L"user@shop.test");
            drv.Type(dialog.GetDlgItem(kDescription), L"The instrument stops.");
            drv.Click(dialog.GetDlgItem(kOk));
        });
        drv.ChooseMenu(dlg, menu_ids::kEmailLog);
        confirm.join();
        if (wait) WaitForWorkers();
    }
    // A mail confirmed to a server that greets late; `meanwhile` runs while it goes out.
    void WhileAMailGoesOut(const std::function<void(const SmtpDouble&)>& meanwhile) {
        RegisterLogMail();
        ServerServices mailServices(dlg);
        Start(&mailServices);
        WaitForWorkers();
        SmtpDouble server(tmp.path(), "slow");
        SetLogMailPort(server.Port());
        settings.SetClientValue(L"SendEmail", L"127.0.0.1", L"MailServer");
        settings.SetClientValue(L"SendEmail", L"support@maker.test", L"To");
        drv.AnswerNextBox(ui::IDOK);
        MailTheLog(false);
        meanwhile(server);
    }
    // The program ended (`end`) while a mail goes out: the mail goes and the box tells so before the end.
    void EndWhileAMailGoesOut(const std::function<void()>& end) {
        WhileAMailGoesOut([&](const SmtpDouble& server) { EndedWhileSent(end, server); });
    }
    void EndedWhileSent(const std::function<void()>& end, const SmtpDouble& server) {
        end();
        EXPECT_NE(server.Message().find("The instrument stops."), std::string::npos);
        ASSERT_FALSE(drv.Boxes().empty());
        EXPECT_EQ(drv.Boxes().back().text, Text(358));
    }
    // The address and the description the dialog shows when E-mail log is chosen again (then cancelled).
    std::pair<std::wstring, std::wstring> ShownOnReopening() {
        std::pair<std::wstring, std::wstring> shown;
        std::thread look([&] {
            drv.WaitFor([&] { return drv.FindDialog(321).IsWindowVisible(); });
            const ui::Window dialog = drv.FindDialog(321);
            shown = {dialog.GetDlgItemText(kAddress), dialog.GetDlgItemText(kDescription)};
            drv.Click(dialog.GetDlgItem(kCancel));
        });
        drv.ChooseMenu(dlg, menu_ids::kEmailLog);
        look.join();
        WaitForWorkers();
        return shown;
    }
};

TEST_F(LogMailTest, EmailLogMailsTheDailyLogAndCancelSendsNothing) {
    RegisterLogMail();
    ServerServices mailServices(dlg);
    Start(&mailServices);
    WaitForWorkers();
    SmtpDouble server(tmp.path(), "plain");
    SetLogMailPort(server.Port());
    settings.SetClientValue(L"SendEmail", L"127.0.0.1", L"MailServer");
    settings.SetClientValue(L"SendEmail", L"support@maker.test", L"To");
    settings.SetClientValue(L"SendEmail", L"Log of a user", L"Subject");
    settings.SetClientValue(L"SendEmail", L"True", L"PlainAuth");
    settings.SetClientValue(L"SendEmail", L"dXNlcg==", L"AuthUser");
    settings.SetClientValue(L"SendEmail", L"c2VjcmV0", L"AuthPassword");

    // Cancel: nothing is sent.
    std::thread cancel([&] {
        drv.WaitFor([&] { return drv.FindDialog(321).IsWindowVisible(); });
        drv.Click(drv.FindDialog(321).GetDlgItem(kCancel));
    });
    drv.ChooseMenu(dlg, menu_ids::kEmailLog);
    cancel.join();
    WaitForWorkers();
    EXPECT_TRUE(server.Message().empty());

    drv.AnswerNextBox(ui::IDOK);
    MailTheLog();
    const std::string mail = server.Message();
    EXPECT_NE(mail.find("Subject: Log of a user\r\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("The instrument stops."), std::string::npos);
    EXPECT_NE(mail.find("filename=Day.log"), std::string::npos);
    EXPECT_EQ(server.Envelope(), "user@shop.test\nsupport@maker.test\n");
    EXPECT_NE(Log().find("Log file has been sent successfully"), std::string::npos);
    bool sentBox = false;
    for (const auto& box : drv.Boxes())
        sentBox = sentBox || box.text == Text(358);
    EXPECT_TRUE(sentBox);
}

TEST_F(LogMailTest, TheTraysExitLetsAConfirmedMailGoOut) {
    EndWhileAMailGoesOut([&] { EXPECT_EQ(ExitFromTray(), 0); });
}

TEST_F(LogMailTest, TheMainWindowsCloseLetsAConfirmedMailGoOut) {
    EndWhileAMailGoesOut([&] {
        drv.Close(dlg);
        EXPECT_TRUE(dlg.IsEnded());
    });
}

TEST_F(LogMailTest, AMailConfirmedWhileAnotherGoesOutIsToldAndKeptUntilItCanGo) {
    WhileAMailGoesOut([&](const SmtpDouble& server) {
        // While the first mail goes out the dialog opens empty, not with that mail as if it were unsent; a second
        // mail confirmed meanwhile is told to wait and stays in its dialog.
        std::pair<std::wstring, std::wstring> shown;
        std::thread second([&] {
            drv.WaitFor([&] { return drv.FindDialog(321).IsWindowVisible(); });
            const ui::Window dialog = drv.FindDialog(321);
            shown = {dialog.GetDlgItemText(kAddress), dialog.GetDlgItemText(kDescription)};
            drv.Type(dialog.GetDlgItem(kAddress), L"other@shop.test");
            drv.Type(dialog.GetDlgItem(kDescription), L"It stops again.");
            drv.Click(dialog.GetDlgItem(kOk));
            ASSERT_TRUE(dialog.IsWindowVisible()) << "the second mail was taken while the first one went out";
            EXPECT_EQ(drv.Boxes().back().text, Text(698));
            EXPECT_EQ(dialog.GetDlgItemText(kDescription), L"It stops again.");
            // Once the first has gone, OK sends the second.
            drv.WaitFor([&] { return server.Message().find("The instrument stops.") != std::string::npos; });
            drv.WaitFor([&] { return drv.Boxes().back().text == Text(358); });
            drv.Click(dialog.GetDlgItem(kOk));
        });
        drv.ChooseMenu(dlg, menu_ids::kEmailLog);
        second.join();
        WaitForWorkers();
        EXPECT_EQ(shown, (std::pair<std::wstring, std::wstring>()));
        EXPECT_NE(server.Message().find("It stops again."), std::string::npos);
        EXPECT_EQ(drv.Boxes().back().text, Text(358));
    });
}

TEST_F(LogMailTest, TheBoxSaysWhyTheMailServerWasNotUsed) {
    RegisterLogMail();
    ServerServices mailServices(dlg);
    Start(&mailServices);
    WaitForWorkers();
    const std::filesystem::path cert = tmp.path() / "cert.pem", key = tmp.path() / "key.pem";
    ASSERT_TRUE(MakeTestCertificate(cert, key)); // not in the system's bundle: untrusted
    settings.SetClientValue(L"SendEmail", L"127.0.0.1", L"MailServer");
    settings.SetClientValue(L"SendEmail", L"support@maker.test", L"To");
    struct Case {
        const char* mode;
        bool account;
        int box;
        const wchar_t* plainAuth = L"False";
    } cases[] = {
        {"plain", true, 607}, // no encryption offered: the account is kept back
        {"tls", true, 608},
        {"inject", true, 624}, // more than the answer to STARTTLS: the server was reached, the session ended
        {"refuse-auth", true, 625, L"True"},
        {"plain", false, 358}, // nothing to keep back: sent without logging in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + std::string(c.account ? " with" : " without") + " account");
        SmtpDouble server(tmp.path(), c.mode, cert.string(), key.string());
        SetLogMailPort(server.Port());
        settings.SetClientValue(L"SendEmail", c.plainAuth, L"PlainAuth");
        settings.SetClientValue(L"SendEmail", c.account ? L"dXNlcg==" : L"", L"AuthUser");
        settings.SetClientValue(L"SendEmail", c.account ? L"c2VjcmV0" : L"", L"AuthPassword");
        const size_t boxesBefore = drv.Boxes().size();
        drv.AnswerNextBox(ui::IDOK);
        MailTheLog();
        const auto boxes = drv.Boxes();
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_EQ(boxes.back().text, Text(c.box));
        // What was written stays for the next try until the mail has gone.
        using Fields = std::pair<std::wstring, std::wstring>;
        const Fields written{L"user@shop.test", L"The instrument stops."};
        EXPECT_EQ(ShownOnReopening(), c.box == 358 ? Fields() : written);
    }
    // Only a server that is not there could not be reached.
    SetLogMailPort(SmtpDouble(tmp.path(), "plain").Port());
    drv.AnswerNextBox(ui::IDOK);
    MailTheLog();
    EXPECT_EQ(drv.Boxes().back().text, Text(65));
}

} // namespace
