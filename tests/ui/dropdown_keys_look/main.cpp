// The drop-down list key promises of DropDownKeys.h in a real window, framed by jwm: the list takes the keys
// from a click on its field, xdotool presses each row's key, and the row is checked as test_ui checks it
// headless (not part of the product).
//   dropdown_keys_look
// Exit code 0 when every promise was kept; otherwise one line for each promise broken.
#include "DropDownKeys.h"
#include "look/Ending.h"
#include "look/Look.h"
#include "look/RowLists.h"
#include "look/TableProgram.h"
#include "look/WindowManager.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace ax::ui::test::dropdown;
using namespace std::chrono_literals;

namespace {

constexpr char kTitle[] = "Drop-down keys";

std::string Session(KeysDialog& dlg) {
    if (!look::WaitUntil([&] { return dlg.IsValid() && dlg.IsWindowVisible(); }))
        return "the dialog did not come up";
    look::AwaitedWindow(kTitle);
    if (!look::WaitUntil([] { return look::ActiveWindowIs(kTitle); }, 20s))
        return "the window manager did not make the dialog active";
    const ComboBox list = dlg.Item<ComboBox>(kList);
    if (std::string fault = look::ClickForKeys(list, "the list"); !fault.empty()) return fault + "\n";
    std::string broken;
    for (const Promise& p : Table()) {
        look::OnUi([&] { dlg.Prepare(p.before); });
        if (!look::ListHasKeys(list)) return broken + "the list lost the keys\n";
        if (!look::Xdotool({"key", p.name})) return broken + "xdotool could not press a key\n";
        // Once the key was heard, a turn of the ui thread after it: the toolkit's list has taken it too.
        look::WaitUntil([&] { return dlg.HeardWith() != KeysDialog::kNotHeard && dlg.Chosen() == p.after; },
                        10s);
        look::OnUi([] {});
        if (const std::string fault =
                KeysDialog::Broken(p, look::OnUi<int>([&] { return dlg.Chosen(); }), dlg.HeardWith());
            !fault.empty())
            broken += fault + "\n";
    }
    return broken;
}

} // namespace

int main(int argc, char** argv) {
    return look::CheckUnderWindowManager(
        "dropdown_keys_look", argc, argv,
        [](const std::filesystem::path&) {
            test::AddTemplates({{kDialog, KeysDialog::Layout()}});
            KeysDialog dlg;
            return look::BesideModal(dlg, [&] {
                std::string broken = Session(dlg);
                look::OnUi([&] { dlg.EndDialog(IDCANCEL); });
                return broken;
            });
        },
        "promises broken:", std::to_string(Table().size()) + " drop-down key promises kept");
}
