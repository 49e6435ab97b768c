// The log e-mail dialog in a real window: the user clicks into the fields, types the address and a
// description of three lines broken with Ctrl+Return (Return alone neither breaks the line nor confirms) and
// presses OK with the pointer; the daily log is then mailed as the main window does, and the mail a loopback
// SMTP server received keeps the three lines apart.
//   email_look
// Exit code 0 when the mail came with the lines as typed.
#include "app/Ardelux40Dlg.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "servers/SmtpDouble.h"
#include "tools/SendEmail.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

constexpr int kAddress = 1020, kDescription = 1084, kOk = 1000;

// A step that failed leaves a window waiting for the user: the failure is told and the program ends at once.
void EndOnFailure(const std::string& failure) {
    if (failure.empty()) return;
    std::fprintf(stderr, "email_look: %s\n", failure.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

std::string FillIn(Send_Email& dialog) {
    if (!WaitUntil([&] { return dialog.IsValid() && dialog.IsWindowVisible(); }))
        return "the dialog did not come up";
    const Window description = dialog.GetDlgItem(kDescription);
    if (!ClickOn(dialog.GetDlgItem(kAddress)) || !TypeKeys("user@shop.test", 40) || !ClickOn(description) ||
        !TypeKeys("one", 40) || !Xdotool({"key", "ctrl+Return"}) || !TypeKeys("two", 40) ||
        !Xdotool({"key", "ctrl+KP_Enter"}) || !TypeKeys("three", 40) || !Xdotool({"key", "Return"}) ||
        !TypeKeys(".", 40))
        return "xdotool could not type";
    if (!WaitUntil([&] { return description.GetWindowText() == L"one\ntwo\nthree."; },
                   std::chrono::seconds(10)))
        return "the description reads \"" + ax::WideToUtf8(description.GetWindowText()) + "\"";
    if (!dialog.IsWindowVisible()) return "Return ended the dialog";
    if (!ClickOn(dialog.GetDlgItem(kOk))) return "the dialog did not see the pointer over OK";
    if (!WaitUntil([&] { return !dialog.IsValid() || !dialog.IsWindowVisible(); }))
        return "OK did not end the dialog";
    return "";
}

// Mails the log from a worker, as the main window does after the dialog, and answers the box that tells the
// outcome as a user would.
std::string MailTheLog() {
    CArdelux40Dlg window;
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        SendLogByEmail(window);
        sent = true;
    });
    std::thread user([&] {
        const std::string caption = ax::WideToUtf8(g_pXmlGlobalObj->GetLanguageText(101));
        if (!WaitUntil([&] { return sent || AnswerBox(caption); }))
            EndOnFailure("no box told the mail was sent");
    });
    const bool done = WaitPumping([&] { return sent.load(); }, std::chrono::seconds(60));
    user.join();
    worker.join();
    return done ? "" : "the mail was not sent within a minute";
}

} // namespace

int main(int argc, char** argv) {
    TempFolder temp;
    const fs::path data = temp.path() / "data";
    fs::create_directories(data / "Log");
    std::ofstream(data / "Log" / "Day.log", std::ios::binary) << "Equipment detected\r\n";
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    fs::copy_file(bin / "Client.xml", data / "Client.xml");
    setenv("HOME", temp.path().c_str(), 1);
    g_strProgramFolder = ax::FromPath(bin);
    g_strDataFolder = ax::FromPath(data);
    g_bLogOn = true;
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    settings.LoadLanguage(L"English");
    SmtpDouble server(temp.path(), "plain");
    SetLogMailPort(server.Port());
    settings.SetClientValue(L"SendEmail", L"127.0.0.1", L"MailServer"); // no account: sent without logging in
    if (!StartDisplay(argc, argv, "email_look")) return 1;
    {
        Send_Email dialog;
        std::thread hand([&] { EndOnFailure(FillIn(dialog)); });
        dialog.DoModal();
        hand.join();
    }
    if (g_strMode.Get() != L"one\ntwo\nthree.")
        EndOnFailure("the dialog handed over \"" + ax::WideToUtf8(g_strMode.Get()) + "\"");
    EndOnFailure(MailTheLog());
    ax::ui::wx::Stop();
    const std::string mail = server.Message();
    if (mail.find("one\r\ntwo\r\nthree.") == std::string::npos) {
        std::fprintf(stderr, "email_look: the mail reads:\n%s\n", mail.c_str());
        return 1;
    }
    std::printf("email_look: the description came in three lines\n");
    return 0;
}
