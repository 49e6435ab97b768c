// The keys of ScrolledKeys.h in a real window framed by jwm: a window made here holds a scrolled area with a
// drop-down list, an edit and a button and no key code of its own. Each control takes the keys in each way a
// user gives them (a click; for the list also its drop-down opened and closed with Escape, which leaves the keys
// on its arrow; a box over the window closed with Space), the thumb or the wheel takes it out of view, and
// xdotool presses each key of the table: the control comes whole into view before the key acts, and the window
// heard no change of a control out of view.
//   scrolled_keys_look
// Exit code 0 when every row held; otherwise one line for each row broken.
#include "ScrolledKeys.h"
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/RowLists.h"
#include "look/Session.h"
#include "look/TableProgram.h"
#include "look/WindowManager.h"
#include "platform/Text.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace ax::ui;
using namespace ax::test::scrolled;
using namespace look;
using namespace std::chrono_literals;

namespace {

const std::string kDialogTitle = ax::WideToUtf8(kTitle), kBox = ax::WideToUtf8(kBoxTitle);

// A way a control takes the keys: its name and the steps, which tell their fault or empty.
struct Holding {
    const char* how;
    std::function<std::string(ScrolledDialog&, int control)> give;
};

bool HasTheKeys(const Window& control) {
    return WaitUntil([&] { return control.HasFocus() && !DropDownShown(); }, 20s) && WindowHasKeys(control);
}

// The list given the keys with a click on its field, and Tab on to the edit and the button, in template order.
std::string Clicked(ScrolledDialog& dlg, int control) {
    const Window list = dlg.GetDlgItem(kList);
    const Rect place = dlg.Shown(kList);
    if (!ClickOn(list, {place.left + 8, (place.top + place.bottom) / 2})) return "the list did not see the pointer";
    if (!HasTheKeys(list)) return "the list clicked took no keys";
    for (int tabs = control == kList ? 0 : control == kEdit ? 1 : 2; tabs > 0; --tabs)
        if (!Xdotool({"key", "Tab"})) return "xdotool failed";
    return HasTheKeys(dlg.GetDlgItem(control)) ? "" : ControlName(control) + " took no keys at Tab";
}

std::string DropDownClosed(ScrolledDialog& dlg, int control) {
    const Window window = dlg.GetDlgItem(control);
    const Rect place = dlg.Shown(control);
    if (!ClickOn(window, {place.right - 8, (place.top + place.bottom) / 2}))
        return "the list's arrow did not see the pointer";
    if (!WaitUntil(DropDownShown, 10s)) return "the list's drop-down did not open at a click";
    if (!Xdotool({"key", "Escape"})) return "xdotool failed";
    return HasTheKeys(window) ? "" : "the list had not the keys after its drop-down closed";
}

std::string AfterBox(ScrolledDialog& dlg, int control) {
    if (std::string fault = Clicked(dlg, control); !fault.empty()) return fault;
    OnUi([&] { dlg.ShowBoxSoon(); });
    if (!WaitUntil([] { return ActiveWindowIs(kBox); }, 20s)) return "the box did not come up with the keys";
    if (!Xdotool({"key", "space"})) return "xdotool failed";
    if (!WaitUntil([] { return ActiveWindowIs(kDialogTitle); }, 20s)) return "the box did not close at Space";
    return HasTheKeys(dlg.GetDlgItem(control)) ? "" : ControlName(control) + " had not the keys after the box";
}

bool Shown(ScrolledDialog& dlg, int control) {
    return OnUi<bool>([&] { return dlg.WhollyShown(control); });
}

// A spot of the window's view clear of its controls' column, where the wheel turns.
Point WheelSpot(ScrolledDialog& dlg) {
    const Rect view = OnUi<Rect>([&] { return dlg.View(); });
    return {view.right - 40, view.bottom - 30};
}

std::string ThumbAway(ScrolledDialog& dlg, int) {
    return ThumbToEnd(dlg.GetDlgItem(kVerticalBar), 20, dlg, WheelSpot(dlg));
}

std::string WheelAway(ScrolledDialog& dlg, int control) {
    if (!PointAt(dlg, WheelSpot(dlg), 120s)) return "the window did not see the pointer for the wheel";
    for (int turn = 0; turn < 50 && Shown(dlg, control); ++turn) {
        if (!Xdotool({"click", "--repeat", "3", "--delay", "30", "5"})) return "xdotool failed";
        WaitUntil([&] { return !Shown(dlg, control); }, 1s);
    }
    return "";
}

// One row: the control given the keys one way, taken out of view another, and the key pressed. Its fault, or
// empty.
std::string Row(ScrolledDialog& dlg, const KeyCase& k, const Holding& holding, const Holding& away) {
    const std::string row = std::string(k.name) + " on " + ControlName(k.control) + " (" + holding.how +
                            ") after " + away.how + ":";
    OnUi([&] { dlg.Scroller().Home(); });
    if (std::string fault = holding.give(dlg, k.control); !fault.empty()) return row + " " + fault;
    OnUi([&] { dlg.Prepare(); });
    if (std::string fault = away.give(dlg, k.control); !fault.empty()) return row + " " + fault;
    if (!WaitUntil([&] { return !Shown(dlg, k.control); }, 10s)) return row + " the scroll left it in view";
    if (!HasTheKeys(dlg.GetDlgItem(k.control))) return row + " it had lost the keys";
    if (!Xdotool({"key", k.name})) return "xdotool failed";
    const ComboBox list = dlg.Item<ComboBox>(kList);
    const bool acted = WaitUntil(
        [&] {
            return OnUi<bool>([&] {
                return (k.chooses < 0 || list.GetCurSel() == k.chooses) &&
                       (!k.types || dlg.GetDlgItem(kEdit).GetWindowText() == k.types) &&
                       (!k.presses || dlg.Changes() == 1);
            });
        },
        10s);
    // Alt+Down opens the list's drop-down, which closes before the next row.
    const bool opened = !k.alt || WaitUntil(DropDownShown, 10s);
    const bool shown = WaitUntil([&] { return Shown(dlg, k.control); }, 10s);
    if (DropDownShown() && (!Xdotool({"key", "Escape"}) || !WaitUntil([] { return !DropDownShown(); }, 10s)))
        return row + " its drop-down did not close at Escape";
    std::string broken;
    if (!acted || !opened) broken += " the key did not act;";
    if (!shown) broken += " the control stayed out of view;";
    if (dlg.ChangedOutOfView()) broken += " the control changed out of view;";
    return broken.empty() ? "" : row + broken;
}

std::string Session(ScrolledDialog& dlg) {
    if (!WaitUntil([&] { return dlg.IsValid() && dlg.IsWindowVisible(); }))
        return "the window did not come up";
    AwaitedWindow(kDialogTitle);
    if (!WaitUntil([] { return ActiveWindowIs(kDialogTitle); }, 20s))
        return "the window manager did not make the window active";
    if (!PlacedAsShown(dlg)) return "the layer did not learn where the window manager put the window";
    const std::vector<Holding> aways = {{"the thumb", ThumbAway}, {"the wheel", WheelAway}};
    std::string broken;
    for (const KeyCase& k : Keys()) {
        std::vector<Holding> holdings = {{"given the keys", Clicked}, {"after a box closed with Space", AfterBox}};
        if (k.control == kList) holdings.push_back({"its drop-down closed with Escape", DropDownClosed});
        for (const Holding& holding : holdings)
            for (const Holding& away : aways)
                if (std::string fault = Row(dlg, k, holding, away); !fault.empty()) {
                    std::fprintf(stderr, "scrolled_keys_look: %s\n", fault.c_str());
                    broken += fault + "\n";
                }
    }
    return broken;
}

} // namespace

int main(int argc, char** argv) {
    return CheckUnderWindowManager(
        "scrolled_keys_look", argc, argv,
        [](const std::filesystem::path&) {
            ax::ui::test::AddTemplates({{kDialog, ScrolledDialog::Layout()}});
            ScrolledDialog dlg;
            return BesideModal(dlg, [&] {
                std::string broken = Session(dlg);
                OnUi([&] { dlg.EndDialog(IDCANCEL); });
                return broken;
            });
        },
        "rows broken:", std::to_string(Keys().size()) + " keys kept in every way a control holds them");
}
