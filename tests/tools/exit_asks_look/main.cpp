// The program under a real window manager (jwm with its tray, started here on the virtual display): no way
// out drops what the user wrote unasked, and no question that would drop it goes away unanswered: Escape and
// the close button of the question's title bar leave it up and the program running, every time. The log
// e-mail dialog of the main window's Help menu, an address and "Unit ñ fails" typed after clicks into the
// fields: Tab from the description goes on to OK, then to Cancel; the tray's Exit asks, and Yes, to stay,
// keeps the program and the dialog with both texts; Cancel gives the mail up. The installer's download under
// way: the tray's Exit asks, No keeps the program. The report information dialog with a value typed: the
// tray's Exit asks, Yes keeps the dialog and the value. Then the Advanced utilities window with a new plan
// added with the pointer and not saved: a click on another tab asks, so does its own close and the tray's
// Exit; Yes keeps the program, the window on the plan editor page and the plan; asked again, No ends the
// program.
//   exit_asks_look [folder for the screen's pictures]
// Exit code 0 when all of it holds.
#include "app/Ardelux40App.h"
#include "app/Ardelux40Dlg.h"
#include "app/SingleInstance.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/Gtk.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/Session.h"
#include "look/Tray.h"
#include "look/WindowManager.h"
#include "planeditor/ChannelPlanEditor.h"
#include "planeditor/PlanExchange.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "reports/generic/QzToolReports.h"
#include "reports/generic/ReportInfoDlg.h"
#include "tools/SendEmail.h"
#include "tools/TabControl.h"
#include "tools/ToolsHost.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace look;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr int kAdvancedUtilities = 1069, kEmailTemplate = 321, kAddress = 1020, kDescription = 1084,
              kOk = 1000, kCancel = 1001;
// The plan attributes dialog: the plan's name, a band, OK.
constexpr int kPlanName = 1020, kPlanBand = 1126, kPlanOk = 1000;
const std::wstring kDescribed = L"Unit \u00f1 fails";

std::optional<fs::path> g_pictures;

void Picture(const char* name) {
    if (g_pictures)
        std::system(("import -window root " + (*g_pictures / (std::string(name) + ".png")).string()).c_str());
}

// The shown dialog made from `templateId`; invalid when none came up within `bound`.
Window ShownDialog(int templateId, std::chrono::seconds bound = 60s) {
    Window found;
    WaitUntil([&] {
        for (const Window& w : TopLevelWindows()) {
            bool match = false;
            {
                std::lock_guard lock(UiLock());
                match = w.GetNode()->templateId == templateId;
            }
            if (match && w.IsWindowVisible() && ShownOnScreen(w)) found = w;
        }
        return found.IsValid();
    }, bound);
    return found;
}

// The shown question box titled with language text `caption`; empty when none came up.
std::string ShownQuestion(int caption = 101) {
    std::string box;
    WaitUntil([&] { return !(box = VisibleWindowId(ShownText(caption))).empty(); }, 15s);
    return box;
}

// Answers the question box with the key of its button (alt+y: Yes, alt+n: No), once it has the keys.
bool AnswerQuestion(const std::string& box, const char* key, int caption = 101) {
    return GiveKeys(box) && Xdotool({"key", key}) &&
           WaitUntil([&] { return VisibleWindowId(ShownText(caption)) != box; }, 10s);
}

// A question of the program whose one answer drops work: where it is asked, its text and title (language
// texts), and the key of the answer that keeps the work.
struct Question {
    const char* asked;
    int text, caption;
    const char* keeping;
};
constexpr Question kMailAtExit{"the tray's Exit with the e-mail written", 695, 101, "alt+y"},
    kDownloadAtExit{"the tray's Exit during the installer's download", 427, 101, "alt+n"},
    kInfoAtExit{"the tray's Exit with report information typed", 696, 74, "alt+y"},
    kPlansAtTab{"the switch to the Data Logger page with a plan unsaved", 109, 74, "alt+y"},
    kPlansAtClose{"the Advanced utilities window's close with a plan unsaved", 109, 101, "alt+y"},
    kPlansAtExit{"the tray's Exit with a plan unsaved", 109, 101, "alt+y"};

// The ways a user puts a box away without an answer: Escape, and the close button of the title bar the window
// manager gives it.
const struct Way {
    const char* name;
    bool (*tried)(const std::string& box);
} kWays[] = {{"Escape", [](const std::string& box) { return GiveKeys(box) && Xdotool({"key", "Escape"}); }},
             {"the close button", [](const std::string& box) { return ClickCloseButton(box); }}};

// The question `q`, which `ask` brings up: each way of kWays leaves it up, saying what it said, with the
// program running (the program's end tells the way that ended it); the answer that keeps the work closes it,
// and nothing is asked after it. What went wrong, one line each.
std::string Unanswered(const Question& q, const std::function<bool()>& ask) {
    const std::string asked = q.asked, title = ShownText(q.caption), said = ShownText(q.text);
    Entering(asked);
    if (!ask()) return "\n  " + asked + ": the question could not be brought up";
    const std::string box = ShownQuestion(q.caption);
    if (box.empty()) return "\n  " + asked + " asked nothing";
    if (const std::string shown = MessageBoxText(title); shown != said)
        return "\n  " + asked + " asked \"" + shown + "\", not \"" + said + "\"";
    Picture(("exit_asks_" + std::to_string(q.text)).c_str());
    for (const Way& way : kWays) {
        Entering(std::string(way.name) + " on the question at " + asked);
        if (!way.tried(box)) return "\n  xdotool could not try " + std::string(way.name) + " on " + asked;
        TimeForWhatMustNotComeUnderBox();
        if (VisibleWindowId(title) != box || MessageBoxText(title) != said)
            return "\n  " + std::string(way.name) + " put the question at " + asked + " away unanswered";
    }
    Entering(std::string("the answer ") + q.keeping + " to the question at " + asked);
    if (!AnswerQuestion(box, q.keeping, q.caption))
        return "\n  " + std::string(q.keeping) + " did not close the question at " + asked;
    TimeForWhatMustNotCome(); // a second question, which would follow the first one's close at once
    return VisibleWindowId(title).empty() ? "" : "\n  " + asked + " asked on after " + q.keeping;
}

// Set just before the Exit that is to end the program; the program's end before it is a fault. What went
// wrong before the Exit that ended the program is told then too.
std::atomic<bool> g_lastExit{false};
std::string g_failuresBeforeExit;

// Help > EMail Log with the keys: the menu bar clicked open at its first menu, Right to the third (Help),
// Down to its first entry.
bool OpenEmailDialog(const Window& main) {
    const XPlace window = PlaceOf(AwaitedWindow("Ardelux 4", 10s));
    return ClickOn(main, {window.x + 20, window.y + 10}) && WaitUntil([] { return ShownMenu() != 0; }, 10s) &&
           Xdotool({"key", "--delay", "200", "Right", "Right", "Down", "Return"});
}

// The e-mail dialog: the fields filled, Tab from the description to OK and on to Cancel; the tray's Exit
// asks, Yes keeps it all; its Cancel then gives the mail up.
std::string HalfWrittenMail(const Window& main) {
    const std::string unreached = " (Tab through the e-mail dialog and the tray's Exit about the mail not run)";
    if (!OpenEmailDialog(main)) return "\n  the Help menu could not be used" + unreached;
    const Window dialog = ShownDialog(kEmailTemplate);
    if (!dialog.IsValid()) return "\n  Help > EMail Log showed no e-mail dialog" + unreached;
    const Window address = dialog.GetDlgItem(kAddress), description = dialog.GetDlgItem(kDescription);
    if (!ClickOn(address) || !TypeKeys("user@shop.test", 40) || !ClickOn(description) ||
        !TypeKeys(ax::WideToUtf8(kDescribed), 40))
        return "\n  xdotool could not type" + unreached;
    if (!WaitUntil([&] { return description.GetWindowText() == kDescribed; }, 10s))
        return "\n  the description reads \"" + ax::WideToUtf8(description.GetWindowText()) + "\"" + unreached;

    std::string failures;
    const auto focused = [&](int id) { return OnUi<bool>([&] { return dialog.GetDlgItem(id).HasFocus(); }); };
    for (const auto& [id, name] : {std::pair{kOk, "OK"}, {kCancel, "Cancel"}}) {
        if (!Xdotool({"key", "Tab"})) return "\n  xdotool could not press Tab";
        if (!WaitUntil([&] { return focused(id); }, 5s)) {
            failures += std::string("\n  Tab from the ") + (id == kOk ? "description" : "OK button") +
                        " did not go on to " + name;
            if (focused(kAddress)) failures += " but back to the address";
            break;
        }
    }
    Picture("exit_asks_mail_tab");
    g_failuresBeforeExit = failures;

    if (const std::string unanswered = Unanswered(kMailAtExit, ChooseTrayExit); !unanswered.empty())
        return failures + unanswered + " (the e-mail dialog's Cancel not run)";
    if (!ShownOnScreen(dialog) || address.GetWindowText() != L"user@shop.test" ||
        description.GetWindowText() != kDescribed)
        failures += "\n  Yes to stay did not keep the e-mail dialog with what was written";

    if (!ClickOn(dialog.GetDlgItem(kCancel)) || !WaitUntil([&] { return !ShownOnScreen(dialog); }, 10s))
        failures += "\n  Cancel did not end the e-mail dialog";
    return failures;
}

// Asked again, No lets the plan go and the program end (g_lastExit tells the end that it was asked for); the
// end under way leaves the process. What went wrong.
std::string NoEndsProgram() {
    g_lastExit = true;
    if (!ChooseTrayExit()) return "\n  the tray menu's Exit could not be chosen again (No not run)";
    const std::string again = ShownQuestion();
    if (again.empty()) return "\n  the tray's second Exit asked nothing about the unsaved plans (No not run)";
    if (!AnswerQuestion(again, "alt+n")) return "\n  No did not close the plans' question";
    AwaitProgramEnd();
    return "\n  the program did not end after No";
}

// The Advanced utilities window, a new plan added with the pointer: a click on the Data Logger tab asks, then
// the window's own close, then the tray's Exit; no question goes away unanswered, and Yes keeps the program,
// the window on its plan editor page and the plan; asked again, No ends the program.
std::string UnsavedPlan(Window& main) {
    const std::string unreached = " (the questions about the unsaved plan not run)";
    Window host;
    const auto hostShown = [&] {
        host = FindWindow(L"Ardelux 4 - " + g_pXmlGlobalObj->GetLanguageText(503));
        return host.IsValid() && ShownOnScreen(host);
    };
    if (!ClickOn(main.GetDlgItem(kAdvancedUtilities)) || !WaitUntil(hostShown, 20s))
        return "\n  the Advanced utilities window did not come up" + unreached;
    auto* tools = dynamic_cast<QzToolsGui*>(host.GetNode()->handler);
    if (!tools) return "\n  the Advanced utilities window is not the program's" + unreached;
    const Window page = tools->Tabs().Page(kPlanEditorTab);
    const auto planCount = [] { return OnUi<int>([] { return g_PlanListCtrl.GetItemCount(); }); };
    const int plansBefore = planCount();
    if (!ClickOn(page.GetDlgItem(plan_editor_ids::kNewPlan)))
        return "\n  New Plan could not be clicked" + unreached;
    Window attributes;
    WaitUntil([&] {
        const auto modal = ModalWindows();
        if (!modal.empty()) attributes = modal.back();
        return attributes.IsValid() && ShownOnScreen(attributes);
    });
    if (!attributes.IsValid()) return "\n  New Plan showed no plan attributes dialog" + unreached;
    if (!ClickOn(attributes.GetDlgItem(kPlanName)) || !TypeKeys("NEWPLAN", 40) ||
        !ClickOn(attributes.GetDlgItem(kPlanBand)) || !ClickOn(attributes.GetDlgItem(kPlanOk)))
        return "\n  xdotool could not fill the plan attributes" + unreached;
    if (!WaitUntil([&] { return planCount() == plansBefore + 1 && g_bPlanModified; }, 20s))
        return "\n  New Plan added no plan" + unreached;

    Ctab& tabs = tools->Tabs();
    const auto kept = [&](const Question& q) {
        if (ShownOnScreen(host) && planCount() == plansBefore + 1 && g_bPlanModified &&
            OnUi<int>([&] { return tabs.GetCurSel(); }) == kPlanEditorTab)
            return std::string();
        return "\n  Yes to " + std::string(q.asked) + " did not keep the window at the unsaved plan";
    };
    std::string failures =
        Unanswered(kPlansAtTab, [&] { return ClickOn(tabs, TabSpot(tabs, kDataLoggerTab)); });
    if (failures.empty()) failures = kept(kPlansAtTab);
    const std::string hostId = VisibleWindowId(ax::WideToUtf8(host.GetWindowText()));
    if (failures.empty()) failures = Unanswered(kPlansAtClose, [&] { return ClickCloseButton(hostId); });
    if (failures.empty()) failures = kept(kPlansAtClose);
    if (failures.empty()) failures = Unanswered(kPlansAtExit, ChooseTrayExit);
    if (failures.empty()) failures = kept(kPlansAtExit);
    if (!failures.empty()) return failures + " (No ending the program not run)";
    return NoEndsProgram();
}

// The installer's download under way (its flag set as the download sets it): the tray's Exit asks, and No
// keeps the program and the download. What went wrong.
std::string DownloadAtExit(const Window& main) {
    g_bSoftwareDownloadRunning = true;
    std::string failures = Unanswered(kDownloadAtExit, ChooseTrayExit);
    if (failures.empty() && (!ShownOnScreen(main) || !g_bSoftwareDownloadRunning))
        failures = "\n  No to " + std::string(kDownloadAtExit.asked) + " did not keep the program and the download";
    g_bSoftwareDownloadRunning = false;
    return failures;
}

// The report information dialog, opened as a report's Generate opens it, with a value typed into its first
// row: the tray's Exit asks, and No keeps the dialog and the value, which its OK then gives the report. What
// went wrong.
std::string InfoAtExit() {
    const std::string unreached = " (the question about the information typed not run)";
    ax::CQzToolReports report;
    std::atomic<bool> ended{false};
    RunOnUiThread([&] {
        report.AskReportInfo();
        ended = true;
    });
    const Window dialog = ShownDialog(ax::CReportInfoDlg::kTemplate);
    if (!dialog.IsValid()) EndNow(1, "the report information dialog did not come up" + unreached);
    const ListCtrl table = dialog.Item<ListCtrl>(ax::CReportInfoDlg::kTable);
    const Window editor = dialog.GetDlgItem(ax::CReportInfoDlg::kEditor);
    Rect cell;
    table.GetSubItemRect(0, 1, cell);
    Point at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    table.ClientToScreen(at);
    std::string failures;
    if (!SingleClickOn(table, at) || !TypeKeys("Mast", 40) ||
        !WaitUntil([&] { return editor.GetWindowText() == L"Mast"; }, 10s))
        failures = "\n  \"Mast\" could not be typed into the first row" + unreached;
    if (failures.empty()) failures = Unanswered(kInfoAtExit, ChooseTrayExit);
    if (failures.empty() && (!ShownOnScreen(dialog) || editor.GetWindowText() != L"Mast"))
        failures = "\n  No to " + std::string(kInfoAtExit.asked) + " did not keep the dialog with the value";
    Press(dialog, IDOK);
    // The dialog's run holds the report it fills: the steps after it cannot go on without its end.
    if (!WaitUntil([&] { return ended.load(); }, 20s))
        EndNow(1, failures + "\n  OK did not end the report information dialog");
    if (failures.empty() && report.ReportInfo[0] != L"Mast")
        failures = "\n  the report got \"" + ax::WideToUtf8(report.ReportInfo[0]) + "\" for \"Mast\"";
    return failures;
}

// Gives the main window back after the e-mail's step, whatever it left: a question answered Yes, to stay, and
// the e-mail dialog cancelled. False when a window stays.
bool GivenBack(const Window& main) {
    if (const std::string box = VisibleWindowId(ShownText(101)); !box.empty()) AnswerQuestion(box, "alt+y");
    if (const Window dialog = ShownDialog(kEmailTemplate, 0s); dialog.IsValid()) {
        Press(dialog, kCancel);
        if (!WaitUntil([&] { return !ShownOnScreen(dialog); }, 10s)) return false;
    }
    return ShownOnScreen(main) && VisibleWindowId(ShownText(101)).empty();
}

// Plays the user; what went wrong, one line each.
std::string Drive() {
    Window main;
    if (!WaitUntil([&] {
            main = FindWindow(L"Ardelux 4");
            return main.IsValid() && ShownOnScreen(main) &&
                   main.GetDlgItem(kAdvancedUtilities).IsWindowEnabled();
        }))
        return "the main window did not come up: no step reached";
    std::string failures = HalfWrittenMail(main);
    if (!GivenBack(main))
        return failures + "\n  the main window was not given back after the e-mail: the unsaved plan's steps not run";
    failures += DownloadAtExit(main) + InfoAtExit();
    g_failuresBeforeExit = failures;
    return failures + UnsavedPlan(main);
}

} // namespace

int main(int argc, char** argv) {
    TempFolder temp;
    SetUpEmptyHome(temp.path());
    if (argc > 1) g_pictures = PictureFolder(argc, argv, "exit_asks_look");
    if (::chdir(ARDELUX_BIN) != 0) return 1;
    std::unique_ptr<Child> wm;
    if (!StartWindowManager(wm, temp.path()))
        return std::fprintf(stderr, "exit_asks_look: the window manager did not start\n"), 1;
    EndWith("exit_asks_look", wm, temp.path());

    RegisterToolsHost();
    RegisterLogMail();
    RegisterPlanEditor();
    CArdelux40Dlg::SetProcessEnd([](int code) {
        ProgramEnding();
        if (!g_lastExit) EndNow(1, g_failuresBeforeExit + "\n  the program ended at " + SessionUnderWay());
        if (!g_failuresBeforeExit.empty()) EndNow(1, g_failuresBeforeExit);
        EndNow(code,
               "the tray's Exit asks about a half-written e-mail, the installer's download, report information "
               "typed and unsaved plans, as the Advanced utilities window's close and tabs do; Escape and the "
               "close button leave each question up, and the answer to stay keeps the work; Tab goes through "
               "the e-mail dialog to OK and Cancel");
    });
    CArdelux40App app;
    if (!StartDisplay(argc, argv, "exit_asks_look")) return 1;
    std::thread user([&] {
        const std::string failure = Drive();
        EndNow(1, failure.empty() ? "the program did not end" : failure);
    });
    SingleInstance instance;
    app.InitInstance({}, instance);
    user.join();
    return 1;
}
