// The plan editor page in a real window framed by jwm, on the Advanced utilities window's tab control as in
// the program: the user's pointer picks a plan, the arrow keys move through the plans and then through its
// channels, and the pointer presses "Delete channel" and "Edit Channel" (the question answered with Return,
// the new name typed). What is shown is what the commands act on (not part of the product).
//   plan_keys_look
// Exit code 0 when the channels shown follow the plan highlighted with the keys, Delete channel removes the
// channel highlighted with the keys from that plan only, and Edit Channel opens and renames the one
// highlighted.
#include "PlanPage.h"
#include "foundation/Globals.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Native.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "planeditor/ChannelAttributesDialog.h"
#include "planeditor/ChannelPlanEditor.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include <wx/listctrl.h>

using namespace ax::ui;
using namespace plan_editor_ids;
using namespace std::chrono_literals;
using namespace plan_look;

namespace {

// Keys pressed on the focused list, one after the other.
bool Keys(int count, const char* key) {
    for (int i = 0; i < count; ++i)
        if (!look::Xdotool({"key", key})) return false;
    return true;
}

// Waits until the titled window that holds `control` is the one the window manager made active: framed, in its
// place and taking the keys.
bool WindowActive(const Window& control) {
    const std::string title = ax::WideToUtf8(look::OnUi<std::wstring>([&] {
        Window top = control;
        while (top.GetStyle() & WS_CHILD)
            top = top.GetParent();
        return top.GetWindowText();
    }));
    return look::WaitUntil([&] { return look::ActiveWindowIs(title); }, 20s);
}

// Waits until the keys typed next reach `list`: its window is the active one and the toolkit's focus is in the
// list.
bool KeysReach(const ListCtrl& list) {
    return WindowActive(list) && look::WaitUntil(
                                     [&] {
                                         return look::OnUi<bool>([&] {
                                             wxWindow* focus = wxWindow::FindFocus();
                                             wxListCtrl* native = look::NativeAt<wxListCtrl>(list);
                                             return focus && native && native->IsDescendant(focus);
                                         });
                                     },
                                     10s);
}

// Waits until the first row `list` highlights is `row`.
bool Highlights(const ListCtrl& list, int row) {
    return look::WaitUntil(
        [&] { return look::OnUi<int>([&] { return list.GetNextItem(-1, LVNI_SELECTED); }) == row; }, 5s);
}

std::string User(ChannelPlanEditor& page) {
    ListCtrl planList = page.Item<ListCtrl>(kPlanList), channels = page.Item<ListCtrl>(kChannelList);
    const auto shows = [&](std::vector<std::wstring> names) {
        return look::WaitUntil([&] { return ShownChannels(channels) == names; }, 5s);
    };
    // The window manager frames, shows and activates the window first.
    if (!WindowActive(page)) return "the page's window did not become the active one";
    // The pointer picks P1; Down twice highlights P3, whose channels the page shows.
    if (!ClickRow(planList, 0)) return "xdotool could not click";
    if (!shows(PlanChannels(page, 0)))
        return "a click on P1 shows " + Join(ShownChannels(channels)) + ", not " +
               Join(PlanChannels(page, 0));
    if (!Keys(2, "Down")) return "xdotool could not type";
    if (!Highlights(planList, 2)) return "Down twice on the plan list does not highlight P3";
    if (!shows(PlanChannels(page, 2)))
        return "P3 highlighted with the keys, the page shows " + Join(ShownChannels(channels));
    // The pointer picks K03C01; Down twice highlights K03C03, which Delete channel removes from P3 alone.
    if (!ClickRow(channels, 0) || !Keys(2, "Down")) return "xdotool could not click or type";
    if (!Highlights(channels, 2)) return "Down twice on the channel list does not highlight its third row";
    if (!PressButton(page.GetDlgItem(kDeleteChannel))) return "xdotool could not press Delete channel";
    const std::string question = ax::WideToUtf8(g_pXmlGlobalObj->GetLanguageText(74));
    if (!look::WaitUntil([&] { return look::AnswerBox(question); }, 10s))
        return "Delete channel asks nothing";
    if (!look::WaitUntil([&] { return PlanChannels(page, 2).size() == kChannels - 1; }, 10s))
        return "Delete channel left P3 with " + Join(PlanChannels(page, 2));
    const std::vector<std::wstring> left = {ChannelName(2, 0), ChannelName(2, 1), ChannelName(2, 3),
                                            ChannelName(2, 4)};
    if (PlanChannels(page, 2) != left) return "Delete channel left P3 with " + Join(PlanChannels(page, 2));
    for (int p : {0, 1})
        if (PlanChannels(page, p).size() != kChannels) return "Delete channel took a channel of another plan";
    if (!shows(left)) return "after Delete channel the page shows " + Join(ShownChannels(channels));
    // Down highlights K03C05 (the third row highlighted after the delete is K03C04): Edit Channel opens it,
    // and the name typed there is that channel's.
    if (!KeysReach(channels)) return "the keys did not come back to the channel list from the question";
    if (!Keys(1, "Down")) return "xdotool could not type";
    if (!Highlights(channels, 3))
        return "Down on the channel list after Delete channel does not highlight its fourth row";
    if (!PressButton(page.GetDlgItem(kEditChannel))) return "xdotool could not press Edit Channel";
    Window dialog;
    if (!look::WaitUntil(
            [&] {
                const std::vector<Window> modal = ModalWindows();
                if (!modal.empty()) dialog = modal.back();
                return dialog.IsValid() && dialog.IsWindowVisible();
            },
            10s))
        return "Edit Channel opens no dialog";
    std::this_thread::sleep_for(500ms);
    const std::wstring opened =
        look::OnUi<std::wstring>([&] { return dialog.GetDlgItemText(ChannelPLan_NewChannel::kNameEdit); });
    if (opened != ChannelName(2, 4)) {
        PressButton(dialog.GetDlgItem(ChannelPLan_NewChannel::kCancel));
        return "K03C05 highlighted with the keys, Edit Channel opens " + ax::WideToUtf8(opened);
    }
    if (!look::Click(Centre(look::OnUi<Rect>(
            [&] { return dialog.GetDlgItem(ChannelPLan_NewChannel::kNameEdit).GetWindowRect(); }))) ||
        !look::Xdotool({"key", "ctrl+a"}) || !look::TypeKeys("RENAMED", 30) ||
        !PressButton(dialog.GetDlgItem(ChannelPLan_NewChannel::kOk)))
        return "xdotool could not rename the channel";
    const std::vector<std::wstring> renamed = {ChannelName(2, 0), ChannelName(2, 1), ChannelName(2, 3),
                                               L"RENAMED"};
    if (!look::WaitUntil([&] { return PlanChannels(page, 2) == renamed; }, 10s))
        return "Edit Channel left P3 with " + Join(PlanChannels(page, 2));
    return "";
}

std::string Drive() {
    return plan_look::OnPlanTab(FillPlans, User);
}

} // namespace

int main(int argc, char** argv) {
    look::Installation installation;
    std::unique_ptr<look::Child> wm;
    if (!look::StartWindowManager(wm, installation.temp.path()))
        return std::fprintf(stderr, "plan_keys_look: no window manager\n"), 1;
    if (!look::StartDisplay(argc, argv, "plan_keys_look")) return 1;
    const std::string failure = Drive();
    wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "plan_keys_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("plan_keys_look: the keys' highlight is what Delete channel and Edit Channel act on\n");
    return 0;
}
