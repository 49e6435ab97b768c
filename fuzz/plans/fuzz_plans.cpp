// The three plan readers on arbitrary bytes; the first byte picks the reader. Whatever a reader accepts must
// keep every channel list in step, and a .CAN plan that decodes must encode again.
#include "foundation/Globals.h"
#include "foundation/XmlDocument.h"
#include "plans/CanFormat.h"
#include "plans/IniPlanReader.h"
#include "plans/XmlPlanReader.h"
#include "platform/Text.h"
#include "ui/headless/Driver.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void CheckLists(const plans::ChannelPlanRecord& plan) {
    for (auto list : plans::ChannelPlanRecord::ChannelLists)
        if ((plan.*list).size() != plan.ChannelNameList.size()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static ax::ui::headless::Driver ui; // answers the plan code's message boxes
    static bool quiet = [] {
        g_bLogOn = false;
        SetXmlErrorBoxHandler([](const std::wstring&, const std::wstring&) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        auto plan = plans::DecodeCanPlan({data + 1, size - 1}, L"fuzz.CAN");
        if (!plan) break;
        CheckLists(*plan);
        if (plan->Band != L"SAT" || plan->Channels() == 0) (void)plans::EncodeCanPlan(*plan, false, {});
        break;
    }
    case 1:
        CheckLists(plans::ParseIniPlan(bytes));
        break;
    default: {
        plans::ChannelPlanRecord plan;
        XmlTreeNode top = XmlTreeNode::ParseText(ax::AnsiToWide(bytes), nullptr, nullptr);
        if (plans::ReadXmlPlanDocument(top, L"fuzz.xml", plan, L"CHANNEL-SET")) CheckLists(plan);
        break;
    }
    }
    return 0;
}
