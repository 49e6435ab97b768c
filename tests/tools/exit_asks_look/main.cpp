// The program under a real window manager (jwm with its tray, started here on the virtual display): no way
// out drops what the user wrote unasked. The log e-mail dialog of the main window's Help menu, an address and
// "Unit ñ fails" typed after clicks into the fields: Tab from the description goes on to OK, then to Cancel;
// the tray's Exit asks, and Yes, to stay, keeps the program and the dialog with both texts; Cancel gives the
// mail up. Then the Advanced utilities window with a new plan added with the pointer and not saved: the
// tray's Exit asks as the window's own close does, Yes keeps the program, the window and the plan; asked
// again, No ends the program.
//   exit_asks_look [folder for the screen's pictures]
// Exit code 0 when all of it holds.
#include "app/Ardelux40App.h"
#include "app/Ardelux40Dlg.h"
#include "app/SingleInstance.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/Session.h"
#include "look/Tray.h"
#include "look/WindowManager.h"
#include "planeditor/ChannelPlanEditor.h"
#include "planeditor/PlanExchange.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "tools/SendEmail.h"
#include "tools/TabControl.h"
#include "tools/ToolsHost.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

std::string Text(int n) {
    return ax::WideToUtf8(g_pXmlGlobalObj->GetLanguageText(n));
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

// The question box titled with language text 101 the tray's Exit shows; empty when none came up.
std::string Question() {
    std::string box;
    WaitUntil([&] { return !(box = VisibleWindowId(Text(101))).empty(); }, 15s);
    return box;
}

// Answers the question box with the key of its button (alt+y: Yes, alt+n: No), once it has the keys.
bool AnswerQuestion(const std::string& box, const char* key) {
    return GiveKeys(box) && Xdotool({"key", key}) &&
           WaitUntil([&] { return VisibleWindowId(Text(101)) != box; }, 10s);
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

    const std::string yesUnreached = " (Yes keeping the e-mail dialog and its Cancel not run)";
    if (!ChooseTrayExit()) return failures + "\n  the tray menu's Exit could not be chosen" + yesUnreached;
    const std::string box = Question();
    if (box.empty())
        return failures + "\n  the tray's Exit asked nothing about the half-written e-mail" + yesUnreached;
    Picture("exit_asks_mail_question");
    if (!AnswerQuestion(box, "alt+y")) return failures + "\n  Yes did not close the question" + yesUnreached;
    TimeForWhatMustNotCome(); // a second question, which would follow the first one's close at once
    if (!VisibleWindowId(Text(101)).empty()) failures += "\n  the tray's Exit asked on after Yes";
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
    const std::string again = Question();
    if (again.empty()) return "\n  the tray's second Exit asked nothing about the unsaved plans (No not run)";
    if (!AnswerQuestion(again, "alt+n")) return "\n  No did not close the plans' question";
    AwaitProgramEnd();
    return "\n  the program did not end after No";
}

// The Advanced utilities window, a new plan added with the pointer: the tray's Exit asks as the window's
// close does; Yes keeps the program, the window and the plan; asked again, No ends the program.
std::string UnsavedPlan(Window& main) {
    const std::string unreached = " (the tray's Exit about the unsaved plan, Yes and No not run)";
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

    if (!ChooseTrayExit()) return "\n  the tray menu's Exit could not be chosen with the plan unsaved" + unreached;
    const std::string box = Question();
    if (box.empty()) return "\n  the tray's Exit asked nothing about the unsaved plans" + unreached;
    Picture("exit_asks_plan_question");
    if (!AnswerQuestion(box, "alt+y")) return "\n  Yes did not close the plans' question" + unreached;
    TimeForWhatMustNotCome(); // a second question, which would follow the first one's close at once
    std::string failures;
    if (!VisibleWindowId(Text(101)).empty()) failures += "\n  the tray's Exit asked on after Yes";
    if (!ShownOnScreen(host) || planCount() != plansBefore + 1 || !g_bPlanModified)
        failures += "\n  Yes to stay did not keep the Advanced utilities window with the unsaved plan";
    if (!failures.empty()) return failures + " (No ending the program not run)";
    return NoEndsProgram();
}

// Gives the main window back after the e-mail's step, whatever it left: a question answered Yes, to stay, and
// the e-mail dialog cancelled. False when a window stays.
bool GivenBack(const Window& main) {
    if (const std::string box = VisibleWindowId(Text(101)); !box.empty()) AnswerQuestion(box, "alt+y");
    if (const Window dialog = ShownDialog(kEmailTemplate, 0s); dialog.IsValid()) {
        Press(dialog, kCancel);
        if (!WaitUntil([&] { return !ShownOnScreen(dialog); }, 10s)) return false;
    }
    return ShownOnScreen(main) && VisibleWindowId(Text(101)).empty();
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
        if (!g_lastExit)
            EndNow(1, g_failuresBeforeExit + "\n  the tray's Exit ended the program without asking");
        if (!g_failuresBeforeExit.empty()) EndNow(1, g_failuresBeforeExit);
        EndNow(code,
               "the tray's Exit asks about a half-written e-mail and unsaved plans, and Yes keeps them; "
               "Tab goes through the e-mail dialog to OK and Cancel");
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
