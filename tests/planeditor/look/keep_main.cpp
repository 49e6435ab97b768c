// The plan editor page in a real window framed by jwm, on the Advanced utilities window's tab control as in
// the program: a dialog given up and a click below the plans leave the page acting on what it shows (not part
// of the product).
//   plan_keep_look <folder for the PNG files>
// Exit code 0 when, in English and in Castellano, New channel shows the range a frequency typed below the band
// must lie in whole, and given up with Cancel leaves channel B0n of the
// plan shown whole, so that Edit Config with Ok keeps it, Edit Channel opens it and Delete selected takes its
// guard; when a click on the empty area below the last plan highlights the plan shown again, which Save one
// Plan then writes and Del Plan deletes, and from which Up and Down go on; and when Save one Plan of a plan
// whose DVB-T/H channel has a frequency offset and whose ISDB-T channel has a code rate and a guard, saved as
// XML, asks in one box naming those three values with their channels, writes nothing before the answer, and
// after Yes writes the file and says so.
#include "foundation/Globals.h"
#include "look/FileDialog.h"
#include "look/Gtk.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/Session.h"
#include "look/TableProgram.h"
#include "look/WindowManager.h"
#include "planeditor/ChannelAttributesDialog.h"
#include "planeditor/ChannelConfigurationDialog.h"
#include "planeditor/ChannelPlanEditor.h"
#include "PlanPage.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace ax::ui;
using namespace plan_editor_ids;
using namespace std::chrono_literals;
using look::OnUi;
using look::WaitUntil;
using namespace plan_look;
namespace fs = std::filesystem;

namespace {

constexpr int kPlanCount = 3;

// Plans P01..P03, each of channels A0n (centre 474) and B0n (482); B0n carries a DVB-T/H configuration.
void ListPlans(ChannelPlanEditor& page) {
    OnUi([&] {
        for (int p = 0; p < kPlanCount; ++p) {
            plans::ChannelPlanRecord plan;
            const std::wstring n = std::to_wstring(p + 1);
            plan.PlanName = L"P0" + n;
            plan.Band = L"TER";
            plan.Protection = L"MOD";
            plan.SourceFormat = L"NEW";
            for (auto [name, centre, video] : {std::tuple{L"A0" + n, L"474.000000", L"471.250000"},
                                              {L"B0" + n, L"482.000000", L"479.250000"}}) {
                plan.ChannelNameList.push_back(name);
                plan.CentreFrequencyList.push_back(centre);
                plan.FrequencyList.push_back(video);
                plan.AppendEmptyChannelEntries();
            }
            plan.SignalTypeList[1] = L"DVB-T/H";
            plan.BandwidthList[1] = L"8 MHz BW";
            plan.LnbList[1] = L"18V LNB";
            plan.GuardList[1] = L"1/4 GUARD";
            page.Plans()[p] = plan;
            page.AddPlanToList(p);
        }
    });
}

// A frequency below the band typed into New channel: the message naming the range shows whole under the
// frequency.
std::string RangeShownWhole(const Window& dialog, const fs::path& pictures, const std::string& at) {
    using ids = ChannelPLan_NewChannel;
    const Window frequency = dialog.GetDlgItem(ids::kFrequencyEdit);
    if (!look::ClickOn(frequency) ||
        !WaitUntil([&] { return OnUi<bool>([&] { return frequency.HasFocus(); }); }, 10s) ||
        !look::Xdotool({"key", "ctrl+a"}) || !look::TypeKeys("1", 30) || !look::Xdotool({"key", "Tab"}))
        return at + ": the keys did not reach New channel's frequency";
    const std::wstring range = Text(420) + L" 5 - 1000";
    std::wstring shown;
    if (!WaitUntil(
            [&] {
                return (shown = OnUi<std::wstring>(
                            [&] { return dialog.GetDlgItemText(ids::kFrequencyMessage); })) == range;
            },
            10s))
        return at + ": a frequency of 1 MHz shows \"" + ax::WideToUtf8(shown) + "\", not the range";
    look::SavePicture(dialog, pictures / ("plan_keep_range_" + at + ".png"));
    std::string failure;
    for (const std::string& fault : wx::LayoutFaults(dialog))
        if (fault.find("control " + std::to_string(ids::kFrequencyMessage)) != std::string::npos)
            look::AddFault(failure, at + ": New channel's range message is cut: " + fault);
    return failure;
}

// New channel given up, then Edit Config with Ok, Edit Channel and Delete selected on channel B0n of plan p.
std::string KeepChannel(ChannelPlanEditor& page, int p, const fs::path& pictures, const std::string& at) {
    ListCtrl channels = page.Item<ListCtrl>(kChannelList), configuration = page.Item<ListCtrl>(kConfigList);
    const std::wstring b = L"B0" + std::to_wstring(p + 1);
    const std::vector<std::wstring> shown = {L"DVB-T/H", L"8.00 MHz BW", L"18V LNB", L"1/4 GUARD"};
    if (!ClickRow(g_PlanListCtrl, p)) return "xdotool could not click";
    // The channel clicked next is the plan's own.
    const auto planShown = [&] {
        const std::vector<std::wstring> names = ShownChannels(channels);
        return names.size() > 1 && names[1].rfind(b, 0) == 0;
    };
    if (!WaitUntil(planShown, 20s))
        return at + ": a click on plan row " + std::to_string(p) + " shows " + Join(ShownChannels(channels));
    if (!ClickRow(channels, 1)) return "xdotool could not click";
    if (!WaitUntil([&] { return Rows(configuration) == shown; }, 20s))
        return at + ": a click on " + ax::WideToUtf8(b) + " does not show its configuration";
    const plans::ChannelPlanRecord before = OnUi<plans::ChannelPlanRecord>([&] { return page.Plans()[p]; });

    if (!PressButton(page.GetDlgItem(kNewChannel))) return "xdotool could not press New channel";
    Window dialog = OpenedDialog();
    if (!dialog.IsValid()) return at + ": New channel opens no dialog";
    const std::string range = RangeShownWhole(dialog, pictures, at);
    if (!PressButton(dialog.GetDlgItem(ChannelPLan_NewChannel::kCancel)) || !Closed(dialog))
        return at + ": New channel's Cancel does not close it";
    look::SavePicture(page.GetParent(), pictures / ("plan_keep_cancelled_" + at + ".png"));
    if (!WaitUntil(
            [&] {
                return OnUi<std::wstring>([] { return g_strPlanExchange[13]; }) == b &&
                       Rows(configuration) == shown;
            },
            20s))
        return at + ": after New channel and Cancel the page no longer holds " + ax::WideToUtf8(b);

    if (!PressButton(page.GetDlgItem(kEditConfig))) return "xdotool could not press Edit Config";
    dialog = OpenedDialog();
    if (!dialog.IsValid()) return at + ": Edit Config opens no dialog";
    const std::wstring type = OnUi<std::wstring>([&] { return dialog.GetDlgItemText(config_ids::kTypeList); });
    if (!PressButton(dialog.GetDlgItem(config_ids::kOk)) || !Closed(dialog))
        return at + ": Edit Config's Ok does not close it";
    if (type != L"DVB-T/H") return at + ": Edit Config opens " + ax::WideToUtf8(b) + " as " + ax::WideToUtf8(type);
    const plans::ChannelPlanRecord after = OnUi<plans::ChannelPlanRecord>([&] { return page.Plans()[p]; });
    if (after.ChannelNameList != before.ChannelNameList || after.FrequencyList != before.FrequencyList ||
        after.SignalTypeList != before.SignalTypeList || after.GuardList != before.GuardList ||
        after.LnbList != before.LnbList)
        return at + ": Edit Config and Ok changed the plan's channels to " + Join(after.ChannelNameList);

    if (!PressButton(page.GetDlgItem(kEditChannel))) return "xdotool could not press Edit Channel";
    dialog = OpenedDialog();
    if (!dialog.IsValid()) return at + ": Edit Channel opens no dialog";
    // The dialog fills its name as it opens.
    std::wstring opened;
    WaitUntil(
        [&] {
            opened =
                OnUi<std::wstring>([&] { return dialog.GetDlgItemText(ChannelPLan_NewChannel::kNameEdit); });
            return opened == b;
        },
        10s);
    if (!PressButton(dialog.GetDlgItem(ChannelPLan_NewChannel::kCancel)) || !Closed(dialog))
        return at + ": Edit Channel's Cancel does not close it";
    if (opened != b) return at + ": Edit Channel opens " + ax::WideToUtf8(opened);

    if (!ClickRow(configuration, 3) || !PressButton(page.GetDlgItem(kDeleteConfigValue)))
        return "xdotool could not click";
    if (!Answer(74)) return at + ": Delete selected asks nothing";
    if (!WaitUntil([&] { return OnUi<std::wstring>([&] { return page.Plans()[p].GuardList[1]; }).empty(); }, 10s))
        return at + ": Delete selected did not take the guard of " + ax::WideToUtf8(b);
    return range;
}

// A click below the last plan, then Save one Plan and Del Plan act on plan p.
std::string BelowThePlans(ChannelPlanEditor& page, int p, const fs::path& folder, const fs::path& pictures,
                          const std::string& at) {
    if (!ClickRow(g_PlanListCtrl, p)) return "xdotool could not click";
    Point below = OnUi<Point>([] {
        Rect last;
        g_PlanListCtrl.GetItemRect(g_PlanListCtrl.GetItemCount() - 1, last, LVIR_BOUNDS);
        Point point{last.left + 30, last.bottom + 2 * last.Height()};
        g_PlanListCtrl.ClientToScreen(point);
        return point;
    });
    if (!look::PointAt(g_PlanListCtrl, below) || !ClickApart({"click", "1"})) return "xdotool could not click";
    if (!look::InputHandled(g_PlanListCtrl, below))
        return at + ": the list did not see the pointer after the click";
    // Time for a wrong highlight that must not come, from the click handled on: one the list still meant to
    // make would show within it.
    std::this_thread::sleep_for(700ms);
    const auto highlighted = [] { return OnUi<int>([] { return g_PlanListCtrl.GetNextItem(-1, LVNI_SELECTED); }); };
    if (!WaitUntil([&] { return highlighted() == p && OnUi<int>([&] { return page.CurrentPlan; }) == p; },
                   20s))
        return at + ": after a click below the last plan, row " + std::to_string(highlighted()) +
               " is highlighted and plan row " + std::to_string(OnUi<int>([&] { return page.CurrentPlan; })) +
               " shown";
    look::SavePicture(page.GetParent(), pictures / ("plan_keep_below_" + at + ".png"));
    // The keys go on from the plan highlighted again.
    for (const auto& [key, row] : {std::pair{"Up", p - 1}, {"Down", p}}) {
        if (!look::Xdotool({"key", key})) return "xdotool could not type";
        if (!WaitUntil(
                [&] { return highlighted() == row && OnUi<int>([&] { return page.CurrentPlan; }) == row; },
                20s))
            return at + ": " + key + " after the click below the plans highlights row " +
                   std::to_string(highlighted()) + ", not " + std::to_string(row);
    }

    const fs::path saved = folder / ("SAVED_" + at + ".XML");
    if (!PressButton(page.GetDlgItem(kSaveOnePlan))) return "xdotool could not press Save one Plan";
    if (!look::ChooseFile("Save As", saved)) return at + ": Save one Plan shows no save dialog";
    if (!Answer(101)) return at + ": Save one Plan ends without its box";
    const std::string file = ax::ReadWholeFile(saved).value_or("");
    const std::string channel = "B0" + std::to_string(p + 1);
    if (file.find("\"" + channel + "\"") == std::string::npos)
        return at + ": Save one Plan did not write the plan highlighted";

    if (!PressButton(page.GetDlgItem(kDelPlan))) return "xdotool could not press Del Plan";
    if (!Answer(74)) return at + ": Del Plan asks nothing";
    std::vector<std::wstring> left;
    for (int i = 0; i < kPlanCount; ++i)
        if (i != p) left.push_back(L"(TER)P0" + std::to_wstring(i + 1) + L"(MOD)");
    if (!WaitUntil([&] { return Rows(g_PlanListCtrl) == left; }, 10s))
        return at + ": Del Plan left " + Join(Rows(g_PlanListCtrl));
    return "";
}

// Save one Plan of plan P01 as XML, with an offset of 1000 Hz on its DVB-T/H channel B01 and A01 made an
// ISDB-T channel with a code rate and a guard: one question names the three values the file will not keep
// before it writes, and Yes writes it.
std::string SaveNamesWhatTheFileWillNotKeep(ChannelPlanEditor& page, const fs::path& folder,
                                            const fs::path& pictures, const std::string& at) {
    ListPlans(page);
    OnUi([&] {
        plans::ChannelPlanRecord& plan = page.Plans()[0];
        plan.SignalTypeList[0] = L"ISDB-T";
        plan.CodeRateList[0] = L"3/4 CODE RATE";
        plan.GuardList[0] = L"1/8 GUARD";
        plan.FreqOffsetList[1] = L"1000 FR OFFSET";
    });
    if (!ClickRow(g_PlanListCtrl, 0)) return "xdotool could not click";
    if (!WaitUntil([&] { return OnUi<int>([&] { return page.CurrentPlan; }) == 0; }, 20s))
        return at + ": a click on the plan does not show it";
    const fs::path saved = folder / ("UNKEPT_" + at + ".XML");
    if (!PressButton(page.GetDlgItem(kSaveOnePlan))) return "xdotool could not press Save one Plan";
    if (!look::ChooseFile("Save As", saved)) return at + ": Save one Plan shows no save dialog";

    const std::string title = ax::WideToUtf8(Text(74));
    std::string shown;
    if (!WaitUntil([&] { return !(shown = look::MessageBoxText(title)).empty(); }, 20s)) {
        const std::string said = look::MessageBoxText(ax::WideToUtf8(Text(101)));
        Answer(101, 5s); // the page is free again for the next language
        RemovePlans(page);
        return at + ": Save one Plan asks nothing before it writes" +
               (said.empty() ? "" : ", then says \"" + said + "\"");
    }
    look::SteadyPictureOf(look::VisibleWindowId(title), pictures / ("plan_unkept_" + at + ".png"));
    std::string failure;
    for (const std::wstring& part :
         {Text(641), std::wstring(L"3/4 CODE RATE: A01"), std::wstring(L"1/8 GUARD: A01"),
          std::wstring(L"1000 FR OFFSET: B01"), Text(602)})
        if (shown.find(ax::WideToUtf8(part)) == std::string::npos)
            look::AddFault(failure, at + ": the question reads \"" + shown + "\", without \"" +
                                        ax::WideToUtf8(part) + "\"");
    if (fs::exists(saved)) look::AddFault(failure, at + ": the file was written before the answer");
    if (!Answer(74)) return at + ": the question could not be answered";
    if (!Answer(101)) return at + ": Save one Plan ends without its box";
    if (ax::ReadWholeFile(saved).value_or("").find("\"A01\"") == std::string::npos)
        look::AddFault(failure, at + ": Yes did not write the plan");
    RemovePlans(page);
    return failure;
}

std::string Language(ChannelPlanEditor& page, const fs::path& folder, const fs::path& pictures,
                     const std::string& at) {
    ListPlans(page);
    std::string failure = KeepChannel(page, 0, pictures, at);
    if (const std::string below = BelowThePlans(page, 1, folder, pictures, at); !below.empty())
        look::AddFault(failure, below);
    RemovePlans(page);
    if (const std::string unkept = SaveNamesWhatTheFileWillNotKeep(page, folder, pictures, at);
        !unkept.empty())
        look::AddFault(failure, unkept);
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "plan_keep_look");
    if (!folder) return 2;
    const fs::path& pictures = *folder;
    look::Installation installation;
    ServeXmlPlans(installation.program);
    std::unique_ptr<look::Child> wm;
    if (!look::StartUnderWindowManager("plan_keep_look", wm, installation.temp.path(), argc, argv)) return 1;
    const std::string failure =
        plan_look::OnPlanTab([](ChannelPlanEditor&) {},
                             [&](ChannelPlanEditor& page) {
                                 return InEnglishAndCastellano(page, [&](const std::string& at) {
                                     return Language(page, installation.temp.path(), pictures, at);
                                 });
                             });
    wx::Stop();
    return look::Told("plan_keep_look", failure,
                      "a dialog given up and a click below the plans leave the page on what it shows");
}
