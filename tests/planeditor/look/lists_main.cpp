// The plan editor page's lists in a real window under a virtual display, driven by the user's pointer and keys
// (xdotool): Load Plan Set of more plans than the plan list shows, the last plan read on the screen; a plan shown
// again after the user scrolled its channel list down with the wheel, its selected channel on the screen; New
// Plan, the new plan's row on the screen (not part of the product).
//   plan_lists_look <folder for the PNG files>
// Exit code 0 when each of these rows is in its list's view, as the toolkit places it.
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/FileDialog.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "planeditor/ChannelPlanEditor.h"
#include "plans/CanFormat.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

using namespace ax::ui;
using namespace plan_editor_ids;
using look::OnUi;
using look::WaitUntil;
namespace fs = std::filesystem;

namespace {

constexpr int kPlans = 30, kChannels = 40;

std::wstring PlanName(int n) {
    return (n < 9 ? L"P0" : L"P") + std::to_wstring(n + 1);
}

// The plan set: an older family's script naming `kPlans` plan files of `kChannels` channels each, beside it.
fs::path WritePlanSet(const fs::path& folder) {
    fs::create_directories(folder);
    std::string script = "LOG YES\n";
    for (int n = 0; n < kPlans; ++n) {
        plans::ChannelPlanRecord plan;
        plan.PlanName = PlanName(n);
        plan.Band = L"TER";
        plan.Protection = L"MOD";
        plan.SourceFormat = L"NEW";
        plan.DefaultSignalType = L"DVB-T/H";
        for (int c = 0; c < kChannels; ++c) {
            const std::wstring frequency = std::to_wstring(474 + 8 * c) + L".000000";
            plan.ChannelNameList.push_back(L"K" + std::to_wstring(100 + n) + L"C" + std::to_wstring(100 + c));
            plan.FrequencyList.push_back(frequency);
            plan.CentreFrequencyList.push_back(frequency);
            plan.AppendEmptyChannelEntries();
            plan.SignalTypeList.back() = L"DVB-T/H";
        }
        const std::string file = ax::WideToUtf8(plan.PlanName) + ".CAN";
        plans::WriteCanPlan(plan, false, folder / file);
        script += "SENDRESOURCE " + file + " 01\n";
    }
    ax::ReplaceFile(folder / "set.QSX", script);
    return folder / "set.QSX";
}

// Whether the toolkit places `row` wholly inside the list's window (the lists have no column header).
bool InView(const ListCtrl& list, int row) {
    return OnUi<bool>([&] {
        Rect r;
        const int height = list.GetWindowRect().Height();
        return list.GetItemRect(row, r, LVIR_BOUNDS) && r.top >= 0 && r.bottom <= height - 2;
    });
}

int Selected(const ListCtrl& list) {
    return OnUi<int>([&] { return list.GetNextItem(-1, LVNI_SELECTED); });
}

Point OnScreen(const Window& w, Point client) {
    OnUi([&] { w.ClientToScreen(client); });
    return client;
}

// The row's middle on the screen, a little in from its left.
Point RowOnScreen(const ListCtrl& list, int row) {
    Rect r;
    OnUi([&] { list.GetItemRect(row, r, LVIR_BOUNDS); });
    return OnScreen(list, {r.left + 20, (r.top + r.bottom) / 2});
}

// The dialog the page runs modally now.
Window ModalDialog() {
    Window shown;
    WaitUntil([&] {
        const auto modal = ModalWindows();
        if (!modal.empty()) shown = modal.back();
        return !modal.empty();
    });
    return shown;
}

// P01 shown, its channel list scrolled down with the wheel, and P01 shown again: its selected channel shows.
std::string ShowAgain(ChannelPlanEditor& page, const fs::path& folder) {
    const ListCtrl plans = page.Item<ListCtrl>(kPlanList), channels = page.Item<ListCtrl>(kChannelList);
    const std::string notRun = "the selected channel in view once P01 is shown again";
    const Point planMiddle = OnScreen(plans, {40, 40});
    if (!look::PointAt(plans, planMiddle) || !look::Xdotool({"click", "--repeat", "15", "--delay", "60", "4"}))
        return look::StoppedAt("", "xdotool could not turn the wheel over the plan list", notRun);
    if (!WaitUntil([&] { return InView(plans, 0); }, std::chrono::seconds(5)))
        return look::StoppedAt("", "the wheel did not bring P01 into view", notRun);
    if (!look::SingleClickOn(plans, RowOnScreen(plans, 0)))
        return look::StoppedAt("", "xdotool could not click P01", notRun);
    if (!WaitUntil([&] { return Selected(plans) == 0; }))
        return look::StoppedAt("", "the click did not show P01", notRun);
    if (!look::PointAt(channels, OnScreen(channels, {40, 40})) ||
        !look::Xdotool({"click", "--repeat", "6", "--delay", "100", "5"}))
        return look::StoppedAt("", "xdotool could not turn the wheel over the channel list", notRun);
    if (!WaitUntil([&] { return !InView(channels, 0); }, std::chrono::seconds(5)))
        return look::StoppedAt("", "the wheel did not scroll the channel list", notRun);
    // Kept apart from the first click on P01, so that the two make no double click.
    const Point firstPlan = RowOnScreen(plans, 0);
    if (!look::SingleClickOn(plans, firstPlan))
        return look::StoppedAt("", "xdotool could not click P01 again", notRun);
    // The channel selected before may already be in view: the check waits for the click to be handled first.
    if (!look::InputHandled(plans, firstPlan))
        return look::StoppedAt("", "the plan list did not see the pointer after the click", notRun);
    WaitUntil([&] { return Selected(channels) >= 0 && InView(channels, Selected(channels)); },
              std::chrono::seconds(10));
    look::SavePicture(page, folder / "plan_lists_again.png");
    const int channel = Selected(channels);
    if (channel < 0) return "showing P01 again selects no channel";
    if (!InView(channels, channel))
        return "showing P01 again selects channel " + std::to_string(channel) + ", which is not in view";
    return "";
}

// New Plan: its row, at the end of the list, shows.
std::string NewPlan(ChannelPlanEditor& page, const fs::path& folder) {
    const ListCtrl plans = page.Item<ListCtrl>(kPlanList);
    const int before = OnUi<int>([&] { return plans.GetItemCount(); });
    look::Press(page, kNewPlan);
    const Window attributes = ModalDialog();
    if (!attributes.IsValid())
        return look::StoppedAt("", "no plan attributes dialog", "the new plan's row in view");
    // The dialog, not filled, stays open over the page.
    if (!look::ClickOn(attributes.GetDlgItem(1020)) || !look::TypeKeys("NEWPLAN", 30) ||
        !look::ClickOn(attributes.GetDlgItem(1126)) || !look::ClickOn(attributes.GetDlgItem(1000)))
        look::EndNow(1, look::StoppedAt("", "xdotool could not fill the plan attributes",
                                        "the new plan's row in view"));
    if (!WaitUntil([&] { return OnUi<int>([&] { return plans.GetItemCount(); }) == before + 1; }))
        return look::StoppedAt("", "New Plan added no plan", "the new plan's row in view");
    const bool newInView = WaitUntil([&] { return InView(plans, before); }, std::chrono::seconds(10));
    look::SavePicture(page, folder / "plan_lists_new.png");
    return newInView ? "" : "the new plan's row is not in view";
}

std::string Drive(ChannelPlanEditor& page, const fs::path& planSet, const fs::path& folder) {
    if (!WaitUntil([&] { return page.IsWindowVisible(); }))
        return look::StoppedAt("", "the page did not come up", "Load Plan Set, P01 shown again, New Plan");
    const ListCtrl plans = page.Item<ListCtrl>(kPlanList);
    std::string failures;

    // Load Plan Set: the last plan read shows.
    look::Press(page, kLoadPlanSet);
    // A file dialog that took no file stays open over the page.
    if (!look::ChooseFile("Open", planSet))
        look::EndNow(1, look::StoppedAt("", "no file dialog for the plan set",
                                        "the plan set's last plan in view, P01 shown again, New Plan"));
    if (!WaitUntil([&] { return OnUi<int>([&] { return plans.GetItemCount(); }) == kPlans; })) {
        look::AddFault(failures, look::StoppedAt("", "the plan set was not loaded",
                                                 "its last plan in view, P01 shown again"));
    } else {
        const bool lastInView =
            WaitUntil([&] { return InView(plans, kPlans - 1); }, std::chrono::seconds(10));
        look::SavePicture(page, folder / "plan_lists_loaded.png");
        if (!lastInView)
            look::AddFault(failures, "the last plan read, " + ax::WideToUtf8(PlanName(kPlans - 1)) +
                                         ", is not in view");
        look::AddFault(failures, ShowAgain(page, folder));
    }
    look::AddFault(failures, NewPlan(page, folder));
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "plan_lists_look");
    if (!folder) return 2;
    look::Installation installation;
    const fs::path planSet = WritePlanSet(installation.temp.path() / "set");
    if (!look::StartDisplay(argc, argv, "plan_lists_look")) return 1;
    look::EndWith("plan_lists_look", installation.temp.path());
    std::string failure;
    {
        ChannelPlanEditor page;
        if (!page.Create(0, nullptr)) return 1;
        page.SetWindowText(L"Plans");
        page.ShowWindow(SW_SHOW);
        page.SendMessage(WM_SHOWWINDOW, 1, 0);
        std::atomic<bool> done{false};
        std::thread user([&] {
            failure = Drive(page, planSet, *folder);
            done = true;
        });
        WaitPumping([&] { return done.load(); }, std::chrono::minutes(3));
        user.join();
        page.DestroyWindow();
    }
    ax::ui::wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "plan_lists_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("plan_lists_look: %s\n", folder->c_str());
    return 0;
}
