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
#include "look/Ending.h"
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

// The checks after the dialog, named where a step they need failed.
constexpr const char* kAfterDialog = "the text handed over, the mail sent, the mail's lines";

// Fills the dialog in and ends it with OK; the faults found. A step that leaves the dialog open, which would
// keep its modal run until the test's time runs out, ends the program at once naming the checks it leaves.
std::string FillIn(Send_Email& dialog) {
    if (!WaitUntil([&] { return dialog.IsValid() && dialog.IsWindowVisible(); }))
        EndNow(1, StoppedAt("", "the dialog did not come up",
                            std::string("the description typed, OK ending the dialog, ") + kAfterDialog));
    std::string failures;
    const Window description = dialog.GetDlgItem(kDescription);
    if (!ClickOn(dialog.GetDlgItem(kAddress)) || !TypeKeys("user@shop.test", 40) || !ClickOn(description) ||
        !TypeKeys("one", 40) || !Xdotool({"key", "ctrl+Return"}) || !TypeKeys("two", 40) ||
        !Xdotool({"key", "ctrl+KP_Enter"}) || !TypeKeys("three", 40) || !Xdotool({"key", "Return"}) ||
        !TypeKeys(".", 40))
        failures = "xdotool could not type";
    if (!WaitUntil([&] { return description.GetWindowText() == L"one\ntwo\nthree."; },
                   std::chrono::seconds(10)))
        AddFault(failures, "the description reads \"" + ax::WideToUtf8(description.GetWindowText()) + "\"");
    if (!dialog.IsWindowVisible())
        return StoppedAt(failures, "Return ended the dialog", "OK ending the dialog");
    if (!ClickOn(dialog.GetDlgItem(kOk)))
        EndNow(1, StoppedAt(failures, "the dialog did not see the pointer over OK",
                            std::string("OK ending the dialog, ") + kAfterDialog));
    if (!WaitUntil([&] { return !dialog.IsValid() || !dialog.IsWindowVisible(); }))
        EndNow(1, StoppedAt(failures, "OK did not end the dialog", kAfterDialog));
    return failures;
}

// Mails the log from a worker, as the main window does after the dialog, and answers the box that tells the
// outcome as a user would. A mail not sent holds the worker, and its box the ui thread: the program ends at
// once with `failures` and the fault.
void MailTheLog(const std::string& failures) {
    CArdelux40Dlg window;
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        SendLogByEmail(window);
        sent = true;
    });
    std::thread user([&] {
        const std::string caption = look::ShownText(101);
        if (!WaitUntil([&] { return sent || AnswerBox(caption); }))
            EndNow(1, StoppedAt(failures, "no box told the mail was sent", "the mail's lines"));
    });
    if (!WaitPumping([&] { return sent.load(); }, std::chrono::seconds(60)))
        EndNow(1, StoppedAt(failures, "the mail was not sent within a minute", "the mail's lines"));
    user.join();
    worker.join();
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
    EndWith("email_look", temp.path());
    EndStopping([&] { server.Stop(); });
    std::string failures;
    {
        Send_Email dialog;
        std::thread hand([&] { failures = FillIn(dialog); });
        dialog.DoModal();
        hand.join();
    }
    if (g_strMode.Get() != L"one\ntwo\nthree.")
        AddFault(failures, "the dialog handed over \"" + ax::WideToUtf8(g_strMode.Get()) + "\"");
    MailTheLog(failures);
    ax::ui::wx::Stop();
    const std::string mail = server.Message();
    if (mail.find("one\r\ntwo\r\nthree.") == std::string::npos)
        AddFault(failures, "the mail reads:\n" + mail);
    if (!failures.empty()) {
        std::fprintf(stderr, "email_look: %s\n", failures.c_str());
        return 1;
    }
    std::printf("email_look: the description came in three lines\n");
    return 0;
}
