// The plan editor page in a real window framed by jwm, on the Advanced utilities window's tab control as in
// the program, with the Morven instrument double on TCP: a double click edits only the channel it was made on
// when that channel alone is highlighted, and a key whose row is the focused channel that is not highlighted
// highlights it (not part of the product).
//   plan_pick_look <folder for the PNG files>
// Exit code 0 when, in English and in Castellano, a Ctrl and a Shift double click with several channels
// highlighted open no dialog, a plain double click edits the channel clicked, and End, Home and Page Down
// after Ctrl+Space highlight the channel they reach, which the Delete key then deletes; after each, Send one
// Plan sends the plan, and the plan the instrument double received, read back, holds the channels expected.
#include "foundation/Globals.h"
#include "link/LinkFixture.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/Session.h"
#include "look/TableProgram.h"
#include "look/WindowManager.h"
#include "MorvenDouble.h"
#include "planeditor/ChannelAttributesDialog.h"
#include "planeditor/ChannelPlanEditor.h"
#include "PlanPage.h"
#include "plans/XmlPlanReader.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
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

// Tells what the test does next, so that a run that stops shows where.
void Step(const std::string& what) {
    std::fprintf(stderr, "plan_pick_look: %s\n", what.c_str());
}

// Plan "P1" of channels A4000 .. H4007, every one of them shown at once.
const std::vector<std::wstring> kNames = {L"A4000", L"B4001", L"C4002", L"D4003",
                                          L"E4004", L"F4005", L"G4006", L"H4007"};

void ListPlan(ChannelPlanEditor& page) {
    OnUi([&] {
        plans::ChannelPlanRecord plan;
        plan.PlanName = L"P1";
        plan.Band = L"TER";
        plan.Protection = L"MOD";
        plan.SourceFormat = L"NEW";
        for (std::size_t c = 0; c < kNames.size(); ++c) {
            const std::wstring centre = std::to_wstring(474 + 8 * c) + L".000000";
            plan.ChannelNameList.push_back(kNames[c]);
            plan.CentreFrequencyList.push_back(centre);
            plan.FrequencyList.push_back(centre);
            plan.AppendEmptyChannelEntries();
            plan.SignalTypeList.back() = L"DVB-T/H";
        }
        page.Plans()[0] = plan;
        page.AddPlanToList(0);
    });
}

// A click (twice: a double click) on channel row `row` with the key `modifier` ("", "ctrl", "shift") held,
// once the list has seen the pointer there.
bool ClickChannel(const ListCtrl& list, int row, const std::string& modifier, bool twice) {
    Rect place;
    if (!OnUi<bool>([&] { return list.GetItemRect(row, place, LVIR_BOUNDS); })) return false;
    Point at{place.left + 30, (place.top + place.bottom) / 2};
    OnUi([&] { list.ClientToScreen(at); });
    if (!look::PointAt(list, at)) return false;
    std::vector<std::string> args;
    if (!modifier.empty()) args = {"keydown", modifier};
    for (const char* word : {"click", "--repeat", twice ? "2" : "1", "--delay", "80", "1"})
        args.push_back(word);
    if (!modifier.empty()) args.insert(args.end(), {"keyup", modifier});
    return ClickApart(args);
}

std::vector<int> Highlighted(const ListCtrl& list) {
    return OnUi<std::vector<int>>([&] {
        std::vector<int> rows;
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
            rows.push_back(i);
        return rows;
    });
}

// Send one Plan, and the channels of the plan the instrument double received, read back.
std::string SentChannels(ChannelPlanEditor& page, const fs::path& unit, std::vector<std::wstring>& channels) {
    const fs::path received = unit / "plans" / "TER" / "P1.XML";
    fs::remove(received);
    Step("Send one Plan");
    if (!PressButton(page.GetDlgItem(kSendOnePlan))) return "xdotool could not press Send one Plan";
    if (!Answer(101)) return "Send one Plan ends without its box";
    plans::ChannelPlanRecord read;
    if (!plans::ReadXmlPlanFile(ax::FromPath(received), read, L"CHANNEL-SET"))
        return "the instrument received no plan it reads back";
    channels = read.ChannelNameList;
    return "";
}

std::string Expect(ChannelPlanEditor& page, const fs::path& unit, const std::vector<std::wstring>& expected,
                   const std::string& after) {
    std::vector<std::wstring> channels;
    if (const std::string failure = SentChannels(page, unit, channels); !failure.empty())
        return after + ": " + failure;
    return channels == expected
               ? ""
               : after + ": the plan sent holds " + Join(channels) + ", not " + Join(expected);
}

// Ctrl and Shift double clicks with several channels highlighted edit nothing; a plain one edits its channel.
std::string DoubleClicks(ChannelPlanEditor& page, const fs::path& unit, const fs::path& pictures,
                         const std::string& at) {
    ListCtrl channels = page.Item<ListCtrl>(kChannelList);
    std::vector<std::wstring> names = kNames;
    const struct {
        const char* what;
        std::vector<std::pair<int, const char*>> clicks; // row and modifier, before the double click
        int row;
        const char* modifier;
    } refused[] = {{"B4001, Shift+click on E4004, Ctrl+click on B4001, Ctrl+double click on G4006",
                    {{1, ""}, {4, "shift"}, {1, "ctrl"}},
                    6,
                    "ctrl"},
                   {"B4001, Shift+double click on G4006", {{1, ""}}, 6, "shift"}};
    for (const auto& r : refused) {
        const std::string after = at + ", " + r.what;
        Step(after);
        for (const auto& [row, modifier] : r.clicks)
            if (!ClickChannel(channels, row, modifier, false)) return "xdotool could not click";
        if (!ClickChannel(channels, r.row, r.modifier, true)) return "xdotool could not click";
        if (Window dialog = OpenedDialog(3s); dialog.IsValid()) {
            // As the user who met it: a new name, and Ok.
            const std::wstring opened =
                OnUi<std::wstring>([&] { return dialog.GetDlgItemText(ChannelPLan_NewChannel::kNameEdit); });
            OnUi([&] { dialog.SetDlgItemText(ChannelPLan_NewChannel::kNameEdit, L"NOTME"); });
            if (!PressButton(dialog.GetDlgItem(ChannelPLan_NewChannel::kOk)) || !Closed(dialog))
                return after + ": the dialog opened does not close";
            const std::string failure = Expect(page, unit, names, after);
            return after + ": the double click opened " + ax::WideToUtf8(opened) +
                   (failure.empty() ? "" : "; " + failure);
        }
        look::SavePicture(page.GetParent(), pictures / ("plan_pick_refused_" + at + ".png"));
        if (const std::string failure = Expect(page, unit, names, after); !failure.empty()) return failure;
    }

    // A plain double click on F4005 edits F4005.
    Step(at + ", a double click on F4005");
    if (!ClickChannel(channels, 5, "", true)) return "xdotool could not click";
    Window dialog = OpenedDialog();
    if (!dialog.IsValid()) return at + ": a double click on F4005 alone opens no dialog";
    const std::wstring opened =
        OnUi<std::wstring>([&] { return dialog.GetDlgItemText(ChannelPLan_NewChannel::kNameEdit); });
    OnUi([&] { dialog.SetDlgItemText(ChannelPLan_NewChannel::kNameEdit, L"F4005X"); });
    if (!PressButton(dialog.GetDlgItem(ChannelPLan_NewChannel::kOk)) || !Closed(dialog))
        return at + ": Edit Channel's Ok does not close it";
    if (opened != L"F4005") return at + ": a double click on F4005 opens " + ax::WideToUtf8(opened);
    names[5] = L"F4005X";
    return Expect(page, unit, names, at + ", a double click on F4005");
}

// After Ctrl+Space took the highlight of the channel the key reaches, the key highlights it again and the
// Delete key deletes it.
std::string KeysOnTheFocusedRow(ChannelPlanEditor& page, const fs::path& unit, const fs::path& pictures,
                                const std::string& at) {
    ListCtrl channels = page.Item<ListCtrl>(kChannelList);
    std::vector<std::wstring> names =
        OnUi<std::vector<std::wstring>>([&] { return page.Plans()[0].ChannelNameList; });
    const struct {
        int from; // the row clicked first
        const char* key;
        bool last; // the key reaches the last row, else the first
    } keys[] = {{1, "End", true}, {2, "Home", false}, {1, "Next", true}};
    for (const auto& k : keys) {
        const std::string after = at + ", " + k.key + " after Ctrl+Space";
        Step(after);
        if (!ClickChannel(channels, k.from, "", false)) return "xdotool could not click";
        if (!look::Xdotool({"key", k.key, "ctrl+space", k.key})) return "xdotool could not type";
        const int target = k.last ? int(names.size()) - 1 : 0;
        if (!WaitUntil([&] { return Highlighted(channels) == std::vector<int>{target}; }, 5s)) {
            look::SavePicture(page.GetParent(), pictures / ("plan_pick_keys_" + at + ".png"));
            return after + ": rows " +
                   [&] {
                       std::string rows;
                       for (int row : Highlighted(channels))
                           rows += std::to_string(row) + " ";
                       return rows;
                   }() +
                   "highlighted, not " + std::to_string(target);
        }
        if (!look::Xdotool({"key", "Delete"})) return "xdotool could not type";
        if (!Answer(74)) return after + ": the Delete key asks nothing";
        names.erase(names.begin() + target);
        if (const std::string failure = Expect(page, unit, names, after); !failure.empty()) return failure;
    }
    return "";
}

std::string Language(ChannelPlanEditor& page, const fs::path& unit, const fs::path& pictures,
                     const std::string& at) {
    ListPlan(page);
    if (!ClickRow(g_PlanListCtrl, 0)) return "xdotool could not click";
    std::string failure = DoubleClicks(page, unit, pictures, at);
    if (const std::string keys = KeysOnTheFocusedRow(page, unit, pictures, at); !keys.empty())
        look::AddFault(failure, keys);
    RemovePlans(page);
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "plan_pick_look");
    if (!folder) return 2;
    const fs::path& pictures = *folder;
    look::Installation installation;
    ServeXmlPlans(installation.program);
    UseShortTimeouts(installation.settings);

    const fs::path unit = installation.temp.path() / "unit";
    auto instrument = ServeMorvenDouble(installation, unit);

    std::unique_ptr<look::Child> wm;
    if (!look::StartUnderWindowManager("plan_pick_look", wm, installation.temp.path(), argc, argv)) return 1;
    const std::string failure =
        plan_look::OnPlanTab([](ChannelPlanEditor&) {},
                             [&](ChannelPlanEditor& page) {
                                 return InEnglishAndCastellano(page, [&](const std::string& at) {
                                     return Language(page, unit, pictures, at);
                                 });
                             });
    wx::Stop();
    ReleaseLink(instrument.get());
    return look::Told("plan_pick_look", failure,
                      "the double clicks and keys acted on the channel highlighted alone");
}
