// The Delete key pressed once on the plan editor's lists in a real window framed by jwm, on the Advanced
// utilities window's tab control as in the program: xdotool picks a row with the pointer and presses Delete
// once; each question that comes is answered with Return, as a user holding to the default would. The page
// asks once and deletes the one row picked (not part of the product).
//   delete_look
// Exit code 0 when one press asked once and removed one row on each of the channel, plan, defaults and
// configuration lists.
#include "foundation/Globals.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "planeditor/ChannelPlanEditor.h"
#include "planeditor/look/PlanPage.h"
#include "platform/Text.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace ax::ui;
using namespace plan_editor_ids;
using namespace std::chrono_literals;

namespace {

using namespace plan_look;

// Presses Delete once on the focused list and answers every question titled `title` that comes within a few
// seconds after it with Return (the quiet time is for a second question, which must not come); the number of
// questions.
int QuestionsAfterOneDelete(const std::string& title) {
    if (!look::Xdotool({"key", "Delete"})) return -1;
    int asked = 0;
    for (auto quiet = std::chrono::steady_clock::now() + 4s; std::chrono::steady_clock::now() < quiet;) {
        if (look::AnswerBox(title)) {
            ++asked;
            // The answered question leaves before a next one is looked for.
            if (!look::WaitUntil([&] { return look::VisibleWindowId(title).empty(); }, 20s)) return -1;
            quiet = std::chrono::steady_clock::now() + 3s;
        }
        std::this_thread::sleep_for(100ms);
    }
    return asked;
}

std::string User(ChannelPlanEditor& page) {
    ListCtrl planList = page.Item<ListCtrl>(kPlanList), channels = page.Item<ListCtrl>(kChannelList);
    const std::string question = look::ShownText(74);
    const auto planChannels = [&](int p) { return PlanChannels(page, p); };
    const auto planNames = [&] {
        return look::OnUi<std::vector<std::wstring>>([&] {
            std::vector<std::wstring> names;
            for (int p = 0; p < kPlans; ++p)
                names.push_back(page.Plans()[p].PlanName);
            return names;
        });
    };
    std::string failures;
    const auto fail = [&](const std::string& fault) {
        std::fprintf(stderr, "delete_look: %s\n", fault.c_str()); // at once: what follows may not end
        failures += fault + "; ";
    };
    // Each list is tried whatever the one before found.
    // The channel list: P1 picked, then K01C02.
    if (!ClickRow(planList, 0) || !ClickRow(channels, 1)) {
        fail("xdotool could not click, or a list did not see the pointer; not run: Delete on the channel list");
    } else {
        if (const int asked = QuestionsAfterOneDelete(question); asked != 1)
            fail("one Delete on the channel list asked " + std::to_string(asked) + " times");
        const std::vector<std::wstring> left = {ChannelName(0, 0), ChannelName(0, 2), ChannelName(0, 3),
                                                ChannelName(0, 4)};
        if (planChannels(0) != left) {
            std::string plans;
            for (int p = 0; p < kPlans; ++p)
                plans += " P" + std::to_string(p + 1) + " " + Join(planChannels(p));
            fail("one Delete on the channel list left the plans with" + plans);
        }
    }
    // The plan list: P2 picked.
    if (!ClickRow(planList, 1)) {
        fail("xdotool could not click, or the plan list did not see the pointer; not run: Delete on the plan list");
    } else {
        if (const int asked = QuestionsAfterOneDelete(question); asked != 1)
            fail("one Delete on the plan list asked " + std::to_string(asked) + " times");
        if (planNames() != std::vector<std::wstring>{L"P1", L"P3", L""})
            fail("one Delete on the plan list left the plans " + Join(planNames()));
    }
    // The plan's defaults and the first channel's configuration, P1 picked.
    const auto pair = [&](const std::function<std::vector<std::wstring>(const plans::ChannelPlanRecord&)>& read) {
        return look::OnUi<std::vector<std::wstring>>([&] { return read(page.Plans()[0]); });
    };
    const auto defaults = [](const plans::ChannelPlanRecord& plan) {
        return std::vector<std::wstring>{plan.DefaultSignalType, plan.DefaultAnalogStd};
    };
    const auto configuration = [](const plans::ChannelPlanRecord& plan) {
        return std::vector<std::wstring>{plan.SignalTypeList[0], plan.AnalogStdList[0]};
    };
    const auto oneGone = [](const std::vector<std::wstring>& values) {
        return std::count(values.begin(), values.end(), L"") == 1;
    };
    if (!ClickRow(planList, 0) || !ClickRow(page.Item<ListCtrl>(kDefaultsList), 0)) {
        fail("xdotool could not click, or a list did not see the pointer; not run: Delete on the defaults list");
    } else {
        if (const int asked = QuestionsAfterOneDelete(question); asked != 1)
            fail("one Delete on the defaults list asked " + std::to_string(asked) + " times");
        if (!oneGone(pair(defaults)))
            fail("one Delete on the defaults list left the defaults " + Join(pair(defaults)));
    }
    // Its analogue standard: the signal type's row would take the standard along.
    if (!ClickRow(channels, 0) || !ClickRow(page.Item<ListCtrl>(kConfigList), 1)) {
        fail("xdotool could not click, or a list did not see the pointer; not run: Delete on the configuration "
             "list");
    } else {
        if (const int asked = QuestionsAfterOneDelete(question); asked != 1)
            fail("one Delete on the configuration list asked " + std::to_string(asked) + " times");
        if (!oneGone(pair(configuration)))
            fail("one Delete on the configuration list left K01C01 with " + Join(pair(configuration)));
    }
    return failures;
}

std::string Drive() {
    return OnPlanTab(FillPlans, User);
}

} // namespace

int main(int argc, char** argv) {
    look::Installation installation;
    std::unique_ptr<look::Child> wm;
    if (!look::StartWindowManager(wm, installation.temp.path()))
        return std::fprintf(stderr, "delete_look: no window manager\n"), 1;
    if (!look::StartDisplay(argc, argv, "delete_look")) return 1;
    const std::string failure = Drive();
    wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "delete_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("delete_look: one press of Delete asks once and deletes one row on each list of the plan editor\n");
    return 0;
}
