// The key promises of KeyPromises.h in a real window, framed by jwm: xdotool presses the keys on the window
// the window manager made active, clicks the controls and answers the boxes with Return. Each row of the
// table is checked as test_ui checks it headless. Then the window's menu bar: a menu opened with F10 or with
// a click closes at Escape, and the window, which refuses Escape, stays (not part of the product).
//   keys_look
// Exit code 0 when every promise was kept; otherwise one line for each promise broken.
#include "KeyPromises.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/Look.h"
#include "look/MenuKeys.h"
#include "look/Pointer.h"
#include "look/TableProgram.h"
#include "look/WindowManager.h"
#include "ui/Menu.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace ax::ui::test::keys;
using namespace std::chrono_literals;

namespace {

constexpr char kTitle[] = "Key promises", kBoxTitle[] = "Detection";

// Does the step as the user does; what went wrong, or empty.
std::string Do(KeyDialog& dlg, const Step& step) {
    switch (step.kind) {
    case Step::Key: {
        static const std::map<int, std::string> names = {
            {VK_TAB, "Tab"}, {VK_SPACE, "space"}, {VK_UP, "Up"}, {VK_DOWN, "Down"}};
        if (!look::Xdotool({"key", std::string(step.shift ? "shift+" : "") + names.at(step.key)}))
            return "xdotool could not press a key";
        break;
    }
    case Step::Click: {
        const Window control = dlg.GetDlgItem(step.id);
        if (!look::SingleClickOn(control, look::Centre(control)))
            return "xdotool could not click, or the control did not see the pointer";
        break;
    }
    case Step::AnswerBox:
        // Return answers the box once it has the keys: a box the window manager left without them gets them
        // as a user's click would.
        if (!look::WaitUntil([] { return look::AnswerBox(kBoxTitle); }, 20s)) return "no box came up";
        if (!look::WaitUntil([] { return look::VisibleWindowId(kBoxTitle).empty(); }, 20s))
            return "Return did not answer the box";
        if (!look::WaitUntil([] { return look::ActiveWindowIs(kTitle); }, 20s))
            return "the dialog did not come back to the front after the box";
        // The keys typed next reach a control of the dialog.
        if (!look::WaitUntil([&] { return look::OnUi<int>([&] { return dlg.Focused(); }) != 0; }, 10s))
            return "no control of the dialog has the keys after the box";
        break;
    case Step::Focus:
        look::OnUi([&] { dlg.GetDlgItem(step.id).SetFocus(); });
        // A control has the keys at once when its window is active.
        if (!look::WaitUntil(
                [&] { return look::OnUi<bool>([&] { return dlg.GetDlgItem(step.id).HasFocus(); }); }, 5s))
            return std::string("the program's focus did not reach ") + NameOf(step.id) +
                   (look::ActiveWindowIs(kTitle) ? "" : ": the dialog is not active");
        break;
    }
    return "";
}

std::string Session(KeyDialog& dlg) {
    if (!look::WaitUntil([&] { return dlg.IsValid() && dlg.IsWindowVisible(); }))
        return "the dialog did not come up";
    Menu bar;
    auto options = std::make_shared<Menu>();
    options->AppendMenu(MF_STRING, 40001, L"Start at start-up");
    bar.AppendPopup(L"Options", options);
    look::OnUi([&] { dlg.SetMenu(&bar); });
    look::AwaitedWindow(kTitle);
    // The flat button is clicked where the layer has it: below the menu bar, once the layer learnt of that.
    if (std::string seen; !look::PlacedAsShown(dlg, &seen))
        return "the layer's place of the dialog did not follow its menu bar: " + seen;
    if (!look::WaitUntil([] { return look::ActiveWindowIs(kTitle); }, 20s))
        return "the window manager did not make the dialog active";
    std::string broken;
    for (const Promise& p : Table()) {
        look::OnUi([&] { dlg.Prepare(); });
        std::string failed;
        for (auto step = p.steps.begin(); step != p.steps.end() && failed.empty(); ++step)
            failed = Do(dlg, *step);
        if (!failed.empty()) {
            broken += std::string(p.what) + ": " + failed + "\n";
            // A box left open holds the ui thread in its own run: nothing after it can be checked.
            if (!look::VisibleWindowId(kBoxTitle).empty())
                look::EndNow(1, "promises broken:\n" + broken +
                                    "a box stayed open; not run: the promises after it, the menus at Escape");
            continue;
        }
        int focused = 0, ticked = 0;
        const auto read = [&] {
            look::OnUi([&] { focused = dlg.Focused(), ticked = dlg.Ticked(); });
            return KeyDialog::Broken(p, focused, ticked, dlg.Presses());
        };
        look::WaitUntil([&] { return read().empty(); }, 10s);
        std::this_thread::sleep_for(300ms); // what comes late, and should not come, comes meanwhile
        if (const std::string fault = read(); !fault.empty()) broken += fault + "\n";
    }

    if (const std::string faults = look::MenusCloseAtEscape(dlg); !faults.empty())
        broken += faults.substr(1) + "\n";
    if (!look::Xdotool({"key", "Escape"})) return broken + "xdotool could not press Escape\n";
    // Escape handled (unless it closed the window), then time for a close that must not come.
    Point blank{3, 3};
    dlg.ClientToScreen(blank);
    look::InputHandled(dlg, blank);
    std::this_thread::sleep_for(500ms);
    if (!look::ShownOnScreen(dlg)) broken += "Escape without a menu closed the window\n";
    return broken;
}

} // namespace

int main(int argc, char** argv) {
    return look::CheckUnderWindowManager(
        "keys_look", argc, argv,
        [](const std::filesystem::path&) {
            test::AddTemplates({{kDialog, KeyDialog::Layout()}, {kDetection, DetectionDialog::Layout()}});
            KeyDialog dlg;
            return look::BesideModal(dlg, [&] {
                std::string broken = Session(dlg);
                look::OnUi([&] { dlg.EndDialog(IDCANCEL); });
                return broken;
            });
        },
        "promises broken:",
        std::to_string(Table().size()) + " key promises kept, and the menus close at Escape");
}
