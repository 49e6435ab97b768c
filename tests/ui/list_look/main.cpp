// The list promises of ListPromises.h in a real window, framed by jwm: xdotool presses the keys on the
// focused list and clicks the rows' names; the program's own changes run on the ui thread. Each row of the
// table is checked as test_ui checks it headless (not part of the product).
//   list_look
// Exit code 0 when every promise was kept; otherwise one line for each promise broken.
#include "ListPromises.h"
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/TableProgram.h"
#include "look/WindowManager.h"
#include "ui/wx/WxBackend.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace ax::ui::test::promises;
using namespace std::chrono_literals;

namespace {

// The point amid the name of `row`, on the screen.
Point NameOf(const ListCtrl& list, int row) {
    Rect r;
    list.GetItemRect(row, r, LVIR_BOUNDS);
    Point name{r.left + 60, (r.top + r.bottom) / 2};
    list.ClientToScreen(name);
    return name;
}

bool Do(const Dialog& dlg, ListCtrl& list, const Step& step) {
    switch (step.kind) {
    case Step::Key: {
        static const std::map<int, std::string> names = {
            {VK_UP, "Up"},       {VK_DOWN, "Down"}, {VK_HOME, "Home"},  {VK_END, "End"},
            {VK_PRIOR, "Prior"}, {VK_NEXT, "Next"}, {VK_SPACE, "space"}};
        const auto name = names.find(step.key);
        // A letter's key types it in lower case: Shift is the step's own.
        const std::string key =
            name != names.end() ? name->second : std::string(1, char(std::tolower(step.key)));
        return look::Xdotool(
            {"key", std::string(step.shift ? "shift+" : "") + (step.ctrl ? "ctrl+" : "") + key});
    }
    case Step::ClickName:
        return look::SingleClickOn(list, look::OnUi<Point>([&] { return NameOf(list, step.row); }));
    case Step::Program:
        look::OnUi([&] { step.program(list); });
        return true;
    case Step::Wheel: {
        Point middle = look::OnUi<Point>([&] {
            const Rect client = list.GetClientRect();
            Point p{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
            list.ClientToScreen(p);
            return p;
        });
        return look::PointAt(list, middle) &&
               look::Xdotool({"click", "--repeat", std::to_string(step.key), "--delay", "150", "5"}) &&
               look::InputHandled(list, middle);
    }
    case Step::Drag: {
        Point from{}, to = kDropPoint;
        look::OnUi([&] {
            from = NameOf(list, step.row);
            dlg.ClientToScreen(to);
        });
        return look::PointAt(list, from) &&
               look::PressApart([&] { return look::PressAndDrag(from, to, 1) && look::Release(1); });
    }
    }
    return false;
}

std::string Session(PromiseDialog& dlg) {
    if (!look::WaitUntil([&] { return dlg.IsValid() && dlg.IsWindowVisible(); }))
        return "the dialog did not come up";
    if (!look::FocusWindow("List promises") ||
        !look::WaitUntil([] { return look::HasKeys("List promises"); }, 20s))
        return "the dialog did not take the keys";
    std::string broken;
    for (const Promise& p : Table()) {
        ListCtrl list = dlg.Item<ListCtrl>(p.list);
        look::OnUi([&] { dlg.Prepare(p); });
        if (!look::WaitUntil([&] { return look::OnUi<bool>([&] { return list.HasFocus(); }); }, 10s)) {
            broken += std::string(p.what) + ": the list took no keys; not run\n";
            continue;
        }
        bool done = true;
        for (auto step = p.steps.begin(); step != p.steps.end() && done; ++step)
            done = Do(dlg, list, *step);
        if (!done) {
            broken += std::string(p.what) + ": xdotool could not press or click, or the list did not see the "
                                            "pointer; not run\n";
            continue;
        }
        look::WaitUntil([&] { return dlg.Heard().size() >= p.heard.size(); }, 10s);
        std::this_thread::sleep_for(400ms); // what comes late, and should not come, comes meanwhile
        std::vector<int> selected;
        std::string shown;
        look::OnUi([&] {
            selected = dlg.Selected(p.list);
            if (p.shows) shown = p.shows(list);
        });
        if (const std::string fault = PromiseDialog::Broken(p, dlg.Heard(), selected, shown); !fault.empty())
            broken += fault + "\n";
    }
    look::Press(dlg, IDCANCEL);
    return broken;
}

} // namespace

int main(int argc, char** argv) {
    return look::CheckUnderWindowManager(
        "list_look", argc, argv,
        [](const std::filesystem::path&) {
            test::AddTemplates({{kDialog, PromiseDialog::Layout()}});
            PromiseDialog dlg;
            return look::BesideModal(dlg, [&] { return Session(dlg); });
        },
        "promises broken:", std::to_string(Table().size()) + " list promises kept");
}
