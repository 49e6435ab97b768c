// The plan editor page in a real window framed by jwm, on the Advanced utilities window's tab control as in
// the program: the user's pointer picks a plan, the arrow keys move through the plans and then through its
// channels, and the pointer presses "Delete channel" and "Edit Channel" (the question answered with Return,
// the new name typed). What is shown is what the commands act on (not part of the product).
//   plan_keys_look
// Exit code 0 when the channels shown follow the plan highlighted with the keys, Delete channel removes the
// channel highlighted with the keys from that plan only, and Edit Channel opens and renames the one
// highlighted.
#include "foundation/Globals.h"
#include "look/Answers.h"
#include "look/Installation.h"
#include "look/KeysReach.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "planeditor/ChannelAttributesDialog.h"
#include "planeditor/ChannelPlanEditor.h"
#include "PlanPage.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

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
    // Each step needs the one before: a step that fails names the checks it leaves.
    const std::string deleteUnreached = " (Delete channel and Edit Channel not reached)";
    const std::string editUnreached = " (Edit Channel not reached)";
    // The window manager frames, shows and activates the window first.
    if (!look::WindowHasKeys(page)) return "the page's window did not get the keys" + deleteUnreached;
    // The pointer picks P1; Down twice highlights P3, whose channels the page shows.
    if (!ClickRow(planList, 0)) return "xdotool could not click" + deleteUnreached;
    if (!shows(PlanChannels(page, 0)))
        return "a click on P1 shows " + Join(ShownChannels(channels)) + ", not " +
               Join(PlanChannels(page, 0)) + deleteUnreached;
    if (!look::KeysReach<wxListCtrl>(planList))
        return "the keys did not reach the plan list clicked" + deleteUnreached;
    if (!Keys(2, "Down")) return "xdotool could not type" + deleteUnreached;
    if (!Highlights(planList, 2))
        return "Down twice on the plan list does not highlight P3" + deleteUnreached;
    if (!shows(PlanChannels(page, 2)))
        return "P3 highlighted with the keys, the page shows " + Join(ShownChannels(channels)) +
               deleteUnreached;
    // The pointer picks K03C01; Down twice highlights K03C03, which Delete channel removes from P3 alone.
    if (!ClickRow(channels, 0)) return "xdotool could not click" + deleteUnreached;
    if (!look::KeysReach<wxListCtrl>(channels))
        return "the keys did not reach the channel list clicked" + deleteUnreached;
    if (!Keys(2, "Down")) return "xdotool could not type" + deleteUnreached;
    if (!Highlights(channels, 2))
        return "Down twice on the channel list does not highlight its third row" + deleteUnreached;
    if (!PressButton(page.GetDlgItem(kDeleteChannel)))
        return "xdotool could not press Delete channel" + deleteUnreached;
    const std::string question = look::ShownText(74);
    if (!look::WaitUntil([&] { return look::AnswerBox(question); }, 20s)) return "Delete channel asks nothing" + editUnreached;
    if (!look::WaitUntil([&] { return PlanChannels(page, 2).size() == kChannels - 1; }, 10s))
        return "Delete channel left P3 with " + Join(PlanChannels(page, 2)) + editUnreached;
    const std::vector<std::wstring> left = {ChannelName(2, 0), ChannelName(2, 1), ChannelName(2, 3),
                                            ChannelName(2, 4)};
    // What the delete left, each checked.
    std::string failures;
    const auto fail = [&](const std::string& failure) { look::AddFault(failures, failure); };
    if (PlanChannels(page, 2) != left) fail("Delete channel left P3 with " + Join(PlanChannels(page, 2)));
    for (int p : {0, 1})
        if (PlanChannels(page, p).size() != kChannels)
            fail("Delete channel took a channel of P" + std::to_string(p + 1));
    if (!shows(left)) fail("after Delete channel the page shows " + Join(ShownChannels(channels)));
    if (!failures.empty()) return failures + editUnreached;
    // Down highlights K03C05 (the third row highlighted after the delete is K03C04): Edit Channel opens it,
    // and the name typed there is that channel's.
    if (!look::KeysReach<wxListCtrl>(channels))
        return "the keys did not come back to the channel list from the question" + editUnreached;
    if (!Keys(1, "Down")) return "xdotool could not type" + editUnreached;
    if (!Highlights(channels, 3))
        return "Down on the channel list after Delete channel does not highlight its fourth row" +
               editUnreached;
    if (!PressButton(page.GetDlgItem(kEditChannel))) return "xdotool could not press Edit Channel";
    const Window dialog = OpenedDialog();
    if (!dialog.IsValid()) return "Edit Channel opens no dialog";
    const Window nameEdit = dialog.GetDlgItem(ChannelPLan_NewChannel::kNameEdit);
    std::wstring opened;
    if (!look::WaitUntil(
            [&] {
                return (opened = look::OnUi<std::wstring>([&] { return nameEdit.GetWindowText(); })) ==
                       ChannelName(2, 4);
            },
            10s)) {
        PressButton(dialog.GetDlgItem(ChannelPLan_NewChannel::kCancel));
        return "K03C05 highlighted with the keys, Edit Channel opens " + ax::WideToUtf8(opened);
    }
    if (!look::ClickOn(nameEdit) || !look::KeysReach<wxTextCtrl>(nameEdit) ||
        !look::Xdotool({"key", "ctrl+a"}) || !look::TypeKeys("RENAMED", 30) ||
        !PressButton(dialog.GetDlgItem(ChannelPLan_NewChannel::kOk))) {
        PressButton(dialog.GetDlgItem(ChannelPLan_NewChannel::kCancel));
        return "the keys did not reach the name of the channel Edit Channel opened";
    }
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
