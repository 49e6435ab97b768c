// The plan editor page in a real window framed by jwm, on the Advanced utilities window's tab control as in
// the program, with the Morven instrument double on TCP: whatever moved the plan list's highlight (End, Home,
// Page Down, Page Up, Send Plan) the commands act on the plan the page shows (not part of the product).
//   plan_follow_look <folder for the PNG files>
// Exit code 0 when, after each key and a click on a channel shown, Delete channel removes that channel of the
// plan shown and changes no other plan; when, while Send Plan sends 5 plans to a slow instrument, the screen
// shows the plan being sent highlighted with its channels; and when, after Send Plan (5 plans in English, 40
// in Castellano), the last plan is highlighted and shown alone, and Save one Plan writes it, Send one Plan
// sends it, Delete channel takes a channel of it and Del Plan deletes it.
#include "foundation/Globals.h"
#include "link/LinkFixture.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/FileDialog.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/Session.h"
#include "look/TableProgram.h"
#include "look/WindowManager.h"
#include "MorvenDouble.h"
#include "planeditor/ChannelPlanEditor.h"
#include "PlanPage.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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

constexpr int kChannels = 6;

std::wstring Numbered(const wchar_t* prefix, int n) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%ls%02d", prefix, n);
    return text;
}

// Plan "P01" .. with channels "A01C01" ..: the plan's number in every channel's name.
void FillPlans(ChannelPlanEditor& page, int count) {
    OnUi([&] {
        for (int p = 0; p < count; ++p) {
            plans::ChannelPlanRecord plan;
            plan.PlanName = Numbered(L"P", p + 1);
            plan.Band = L"TER";
            plan.Protection = L"MOD";
            plan.SourceFormat = L"NEW";
            for (int c = 0; c < kChannels; ++c) {
                const std::wstring centre = std::to_wstring(474 + 8 * c) + L".000000";
                plan.ChannelNameList.push_back(Numbered(L"A", p + 1) + Numbered(L"C", c + 1));
                plan.CentreFrequencyList.push_back(centre);
                plan.FrequencyList.push_back(centre);
                plan.AppendEmptyChannelEntries();
                plan.SignalTypeList.back() = L"DVB-T/H";
            }
            page.Plans()[p] = plan;
            page.AddPlanToList(p);
        }
    });
}

std::vector<std::vector<std::wstring>> AllChannels(ChannelPlanEditor& page) {
    return OnUi<std::vector<std::vector<std::wstring>>>([&] {
        std::vector<std::vector<std::wstring>> all;
        for (int p = 0; p < g_PlanListCtrl.GetItemCount(); ++p)
            all.push_back(page.Plans()[p].ChannelNameList);
        return all;
    });
}

struct Shown {
    int highlighted, plan;
    std::vector<std::wstring> channels;
};

Shown WhatIsShown(ChannelPlanEditor& page) {
    ListCtrl channels = page.Item<ListCtrl>(kChannelList);
    return {OnUi<int>([&] { return g_PlanListCtrl.GetNextItem(-1, LVNI_SELECTED); }),
            OnUi<int>([&] { return page.CurrentPlan; }), ShownChannels(channels)};
}

// Clicks the second channel the page shows and presses "Delete channel": that channel goes from the plan shown,
// and no other plan changes.
std::string DeleteShownChannel(ChannelPlanEditor& page, const std::string& after) {
    const Shown shown = WhatIsShown(page);
    if (shown.plan < 0 || shown.channels.size() < 2) return after + ": the page shows no plan's channels";
    if (shown.channels != AllChannels(page)[std::size_t(shown.plan)])
        return after + ": the channels shown " + Join(shown.channels) + " are not those of the plan shown";
    auto expected = AllChannels(page);
    const std::wstring picked = shown.channels[1];
    auto& plan = expected[std::size_t(shown.plan)];
    plan.erase(plan.begin() + 1);
    if (!ClickRow(page.Item<ListCtrl>(kChannelList), 1) || !PressButton(page.GetDlgItem(kDeleteChannel)))
        return look::StoppedAt("", after + ": xdotool could not click", "Delete channel");
    if (!Answer(74)) return after + ": Delete channel asks nothing";
    if (!WaitUntil([&] { return AllChannels(page) == expected; }, 10s)) {
        std::string plans;
        for (const auto& channels : AllChannels(page))
            plans += " " + Join(channels);
        return after + ", " + ax::WideToUtf8(picked) + " clicked: Delete channel left the plans" + plans;
    }
    return "";
}

// Adds a failure to those already found, and tells it at once: a box it leaves behind may hold the window.
void Add(std::string& failures, const std::string& failure) {
    if (failure.empty()) return;
    std::fprintf(stderr, "plan_follow_look: %s\n", failure.c_str());
    look::AddFault(failures, failure);
}

// The keys on the plan list, each from a plan clicked first.
std::string Keys(ChannelPlanEditor& page, std::vector<std::string>& notes) {
    std::string failures;
    const struct {
        int from;
        const char* key;
        int to;
        bool layerTellsIt; // the real window's list tells this key's move as a change notice
    } rows[] = {{0, "End", 2, true}, {2, "Home", 0, true}, {0, "Next", 2, false}, {2, "Prior", 0, false}};
    for (const auto& row : rows) {
        const std::string after = std::string(row.key) + " from P0" + std::to_string(row.from + 1);
        // Each key starts from a click of its own: a key that went wrong leaves the next ones to run.
        const std::string notRun = after + " and Delete channel after it";
        if (!ClickRow(g_PlanListCtrl, row.from)) {
            Add(failures, look::StoppedAt("", "xdotool could not click", notRun));
            continue;
        }
        if (!WaitUntil([&] { return WhatIsShown(page).plan == row.from; }, 5s)) {
            Add(failures,
                look::StoppedAt("", "a click on P0" + std::to_string(row.from + 1) + " does not show it",
                                notRun));
            continue;
        }
        // The click gave the list the toolkit's focus; the key needs its window to have the X server's too.
        if (!look::WindowHasKeys(g_PlanListCtrl)) {
            Add(failures, look::StoppedAt("", "the page's window does not have the keys", notRun));
            continue;
        }
        if (!look::Xdotool({"key", row.key})) {
            Add(failures, look::StoppedAt("", "xdotool could not type", notRun));
            continue;
        }
        // A key the list does not tell the page about may leave it on the plan before, which is only noted:
        // a shorter wait for that one.
        WaitUntil(
            [&] {
                const Shown now = WhatIsShown(page);
                return now.highlighted == row.to && now.plan == row.to;
            },
            row.layerTellsIt ? 10s : 3s);
        const Shown shown = WhatIsShown(page);
        if (shown.highlighted != row.to || shown.plan != row.to) {
            const std::string seen = after + " highlights row " + std::to_string(shown.highlighted) +
                                     ", the page shows plan row " + std::to_string(shown.plan);
            if (row.layerTellsIt) Add(failures, seen);
            else notes.push_back(seen + " (the list told the page no change)");
        }
        Add(failures, DeleteShownChannel(page, after));
    }
    return failures;
}

// The plan list row the screen highlights (the darkest strip left of its text), -1 when none stands out.
int HighlightedOnScreen(const fs::path& png, const std::vector<Rect>& rows) {
    int darkest = -1;
    double least = 0.8;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Rect& r = rows[i];
        const std::string mean =
            look::Output("convert '" + png.string() + "' -crop 6x" + std::to_string(r.bottom - r.top - 4) +
                         "+" + std::to_string(r.left + 2) + "+" + std::to_string(r.top + 2) +
                         " -format '%[fx:mean]' info: 2>/dev/null");
        if (mean.empty() || std::atof(mean.c_str()) >= least) continue;
        least = std::atof(mean.c_str());
        darkest = int(i);
    }
    return darkest;
}

// The pixels of the channel list's rows on the screen pictured into `png`, as a digest.
std::string ChannelsOnScreen(const fs::path& png, Rect r) {
    return look::Output("convert '" + png.string() + "' -crop " + std::to_string(r.Width()) + "x" +
                        std::to_string(r.Height()) + "+" + std::to_string(r.left) + "+" +
                        std::to_string(r.top) + " -depth 8 rgb:- | md5sum");
}

// The plan the instrument double is being sent: the last "*FILE NAME=..." it received, as a row of the plan
// list.
int PlanBeingSent(sim::Simulator& instrument) {
    const std::string sent = instrument.GetTranscript().FromPc(), command = "*FILE NAME=plans/TER/P";
    const auto at = sent.rfind(command);
    return at == std::string::npos ? -1 : std::atoi(sent.c_str() + at + command.size()) - 1;
}

// Presses Send Plan and pictures the screen while it sends `count` plans slowly: each picture taken while a
// plan is sent shows that plan highlighted in the plan list and its channels in the channel list. `pictured`
// counts the plans pictured so.
std::string WatchSend(ChannelPlanEditor& page, sim::Simulator& instrument, int count, const fs::path& pictures,
                      const std::string& at, std::chrono::seconds bound, std::size_t& pictured) {
    ListCtrl channels = page.Item<ListCtrl>(kChannelList);
    std::vector<Rect> rows(static_cast<std::size_t>(count));
    const Rect channelRows = OnUi<Rect>([&] {
        for (int i = 0; i < count; ++i) {
            g_PlanListCtrl.GetItemRect(i, rows[std::size_t(i)], LVIR_BOUNDS);
            g_PlanListCtrl.ClientToScreen(rows[std::size_t(i)]);
        }
        Rect first, last;
        channels.GetItemRect(0, first, LVIR_BOUNDS);
        channels.GetItemRect(kChannels - 1, last, LVIR_BOUNDS);
        Rect r{first.left, first.top, first.left + 60, last.bottom}; // the channels' names
        channels.ClientToScreen(r);
        return r;
    });
    if (!PressButton(page.GetDlgItem(kSendPlan))) return "xdotool could not press Send Plan";
    std::map<int, std::string> channelsOf; // the channel list's pixels for each plan seen highlighted
    const fs::path png = pictures / "plan_follow_sending.png";
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (PlanBeingSent(instrument) < count - 1 && std::chrono::steady_clock::now() < deadline) {
        const int before = PlanBeingSent(instrument);
        if (std::system(("import -window root '" + png.string() + "'").c_str()) != 0) return "import failed";
        const int after = PlanBeingSent(instrument);
        if (before < 0) continue;
        const int highlighted = HighlightedOnScreen(png, rows);
        // The page shows a plan just before it names it to the instrument.
        if (highlighted < before || highlighted > after + 1) {
            fs::copy_file(png, pictures / "plan_follow_not_shown.png", fs::copy_options::overwrite_existing);
            return at + ": while P0" + std::to_string(after + 1) +
                   " is sent, the screen highlights plan row " + std::to_string(highlighted) +
                   " (plan_follow_not_shown.png)";
        }
        const std::string shown = ChannelsOnScreen(png, channelRows);
        for (const auto& [plan, pixels] : channelsOf)
            if ((plan == highlighted) != (pixels == shown))
                return at + ": while P0" + std::to_string(highlighted + 1) +
                       " is sent and highlighted, the channel list shows what it showed with row " +
                       std::to_string(plan) + " highlighted, or changed with it highlighted";
        channelsOf[highlighted] = shown;
    }
    pictured = channelsOf.size();
    return "";
}

// Send Plan of `count` plans to a slow instrument, pictured while it goes (WatchSend), until the pictures show
// two plans or more. A picture takes the time of a few programs run one after another: on a busy machine that
// can be longer than a plan's transfer, so each further send slows the instrument more. Adds what it finds to
// `failures`; false when a send ends without its box.
bool WatchSends(ChannelPlanEditor& page, sim::Simulator& instrument, int count, const fs::path& pictures,
                const std::string& at, std::string& failures) {
    std::size_t pictured = 0;
    for (const int slower : {1, 3, 9}) {
        instrument.GetTranscript().Clear();
        instrument.AddFault(sim::Fault::Parse("pace:" + std::to_string(30 / slower) + "@cmd=*FILE NAME"));
        const std::string failure = WatchSend(page, instrument, count, pictures, at, 60s * slower, pictured);
        instrument.ClearFaults();
        Add(failures, failure);
        if (!Answer(101, 20s * slower)) {
            Add(failures, at + ": Send Plan ends without its box");
            return false;
        }
        if (!failure.empty() || pictured >= 2) return true;
        if (!WaitUntil([] { return !g_bPlanTransferBusy.load(); }, 20s)) {
            Add(failures, at + ": the send does not end");
            return false;
        }
    }
    Add(failures, at + ": the screen showed " + std::to_string(pictured) + " plan(s) while they were sent");
    return true;
}

// Ends the run at once on a step that can leave a box or a dialog over the page, which would hold every step
// after it: the faults before it were told as they were found.
[[noreturn]] void EndAt(const std::string& fault, const std::string& notRun) {
    look::EndNow(1, look::StoppedAt("", fault, notRun));
}

// Send Plan of `count` plans, then the commands for one plan; `later`, the runs after this one.
std::string Send(ChannelPlanEditor& page, sim::Simulator& instrument, int count, const fs::path& folder,
                 const fs::path& pictures, const std::string& language, const std::string& later) {
    const std::string at = language + ", " + std::to_string(count) + " plans";
    const std::string afterSendOne = "Delete channel, Del Plan" + later;
    const std::string afterSave = "Send one Plan, " + afterSendOne;
    const std::string afterSend = "the highlight after Send Plan, Save one Plan, " + afterSave;
    FillPlans(page, count);
    const int last = count - 1;
    std::string failures;
    if (count <= 5) {
        if (!WatchSends(page, instrument, count, pictures, at, failures))
            EndAt(at + ": Send Plan did not end as it should", afterSend);
    } else {
        if (!PressButton(page.GetDlgItem(kSendPlan)))
            return look::StoppedAt("", at + ": xdotool could not press Send Plan", afterSend);
        // The many plans' transfer goes at the machine's pace before the box comes.
        if (!Answer(101, 120s)) EndAt(at + ": Send Plan ends without its box", afterSend);
    }
    if (!WaitUntil([] { return !g_bPlanTransferBusy.load(); }, 20s))
        EndAt(at + ": the send does not end", afterSend);
    const auto rowsHighlighted = [] { return OnUi<int>([] { return g_PlanListCtrl.GetSelectedCount(); }); };
    WaitUntil(
        [&] {
            const Shown now = WhatIsShown(page);
            return now.highlighted == last && now.plan == last && rowsHighlighted() == 1;
        },
        10s);
    const Shown shown = WhatIsShown(page);
    const int highlightedRows = rowsHighlighted();
    if (shown.highlighted != last || highlightedRows != 1 || shown.plan != last)
        Add(failures, at + ": after Send Plan " + std::to_string(highlightedRows) +
                          " rows are highlighted, the first " + std::to_string(shown.highlighted) +
                          ", and plan row " + std::to_string(shown.plan) + " is shown");
    look::SavePicture(page.GetParent(), pictures / ("plan_follow_sent_" + language + ".png"));

    // Save one Plan writes the plan shown.
    const fs::path saved = folder / ("SAVED" + std::to_string(count) + ".XML");
    if (!PressButton(page.GetDlgItem(kSaveOnePlan))) {
        Add(failures,
            look::StoppedAt("", at + ": xdotool could not press Save one Plan", "the plan it writes"));
    } else {
        if (!look::ChooseFile("Save As", saved))
            EndAt(at + ": Save one Plan shows no save dialog", afterSave);
        if (!Answer(101)) EndAt(at + ": Save one Plan ends without its box", afterSave);
        const std::string file = ax::ReadWholeFile(saved).value_or("");
        const std::string lastChannel = ax::WideToUtf8(Numbered(L"A", count) + Numbered(L"C", 1));
        if (file.find(lastChannel) == std::string::npos || file.find("A01C01") != std::string::npos)
            Add(failures, at + ": Save one Plan wrote another plan than the one shown");
    }

    // Send one Plan sends it.
    instrument.GetTranscript().Clear();
    if (!PressButton(page.GetDlgItem(kSendOnePlan))) {
        Add(failures,
            look::StoppedAt("", at + ": xdotool could not press Send one Plan", "the plan it sends"));
    } else {
        if (!Answer(101)) EndAt(at + ": Send one Plan ends without its box", afterSendOne);
        const std::string sent = instrument.GetTranscript().FromPc();
        const std::string command = "*FILE NAME=plans/TER/" + ax::WideToUtf8(Numbered(L"P", count)) + ".XML";
        if (sent.find(command) == std::string::npos)
            Add(failures, at + ": Send one Plan sent " + sent.substr(0, sent.find('\r')));
    }

    // Delete channel takes a channel of it.
    Add(failures, DeleteShownChannel(page, at + ", after Send Plan"));

    // Del Plan deletes it.
    auto expected = AllChannels(page);
    const int plan = WhatIsShown(page).plan;
    if (plan < 0 || plan >= int(expected.size())) {
        Add(failures, look::StoppedAt("", at + ": no plan is shown for Del Plan", "Del Plan"));
    } else {
        expected.erase(expected.begin() + plan);
        if (!PressButton(page.GetDlgItem(kDelPlan)))
            Add(failures, look::StoppedAt("", at + ": xdotool could not press Del Plan", "Del Plan"));
        else if (!Answer(74))
            Add(failures, at + ": Del Plan asks nothing");
        else if (!WaitUntil([&] { return AllChannels(page) == expected; }, 10s))
            Add(failures, at + ": Del Plan did not delete the plan shown alone");
    }

    // The next run starts from an empty page.
    RemovePlans(page);
    return failures;
}

std::string User(ChannelPlanEditor& page, sim::Simulator& instrument, const fs::path& folder,
                 const fs::path& pictures, std::vector<std::string>& notes) {
    FillPlans(page, 3);
    std::string failures = Keys(page, notes);
    RemovePlans(page);
    Add(failures, Send(page, instrument, 5, folder, pictures, "English", ", the run in Castellano"));
    g_pXmlGlobalObj->LoadLanguage(L"Castellano");
    OnUi([&] { page.SendMessage(WM_SHOWWINDOW, 1, 0); });
    Add(failures, Send(page, instrument, 40, folder, pictures, "Castellano", ""));
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "plan_follow_look");
    if (!folder) return 2;
    const fs::path& pictures = *folder;
    look::Installation installation;
    ServeXmlPlans(installation.program);
    UseShortTimeouts(installation.settings);

    const fs::path unit = installation.temp.path() / "unit";
    auto instrument = ServeMorvenDouble(installation, unit);

    std::unique_ptr<look::Child> wm;
    if (!look::StartUnderWindowManager("plan_follow_look", wm, installation.temp.path(), argc, argv))
        return 1;
    std::vector<std::string> notes;
    const std::string failure = plan_look::OnPlanTab([](ChannelPlanEditor&) {}, [&](ChannelPlanEditor& page) {
        return User(page, *instrument, installation.temp.path(), pictures, notes);
    });
    wx::Stop();
    ReleaseLink(instrument.get());
    for (const std::string& note : notes)
        std::printf("plan_follow_look: note: %s\n", note.c_str());
    return look::Told("plan_follow_look", failure, "every command acted on the plan shown");
}
