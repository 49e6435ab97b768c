// Feeds arbitrary bytes as the equipment's answers to the plan listing: the older family's count and per-plan
// answers as received, and the Morven "*DIR" answers as the list query cleans them. Each listed row is then
// taken apart as the receive and the delete take it, and must give back what the answer said.
#include "FuzzCheck.h"
#include "foundation/Globals.h"
#include "link/LinkText.h"
#include "plantransfer/PlanTransfer.h"
#include "resource/ListingAnswers.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using ax::fuzz::Check;

void CheckOlderAnswer(const std::wstring& reply) {
    // Two digits at most; a sign may make it negative, which lists nothing.
    Check(ax::resource::ListedCount(reply) <= 0xFF);
    const std::optional<std::wstring> entry = plantx::OlderPlanEntry(reply);
    if (!entry) return;
    const std::wstring field = ax::resource::ListedNameField(reply);
    Check(field.size() <= 16 && field.find_first_of(L"\r\x11") == std::wstring::npos);
    const plantx::PlanEntry plan = plantx::ParsePlanEntry(*entry, false);
    Check(plan.Band == L"TER" || plan.Band == L"SAT");
    Check(plan.Protection == L"PROT" || plan.Protection == L"MOD");
    Check(plan.Name == field);
    // The receive and delete commands carry the type the answer gave.
    Check(plantx::PlanTypeCode(plan.Band, plan.Protection) ==
          L"0" + std::to_wstring(ax::resource::ReadListedFile(reply).code));
}

void CheckMorvenAnswer(const std::wstring& reply) {
    if (const std::optional<int> count = plantx::MorvenPlanCount(reply))
        Check(ax::resource::CredibleEntryCount(*count));
    const std::optional<std::wstring> name = plantx::MorvenPlanName(reply);
    if (!name) return;
    for (const std::wstring band : {L"SAT", L"TER"}) {
        const plantx::PlanEntry plan = plantx::ParsePlanEntry(L"(" + band + L")" + *name, true);
        Check(plan.Band == band);
        Check(plan.Name == *name);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_bLogOn = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The older listing reads its fields where the equipment put them: the reply as received.
    CheckOlderAnswer(eqlink::FromWire(bytes));
    // The Morven listing query hands back the reply without CR and XON, trimmed.
    CheckMorvenAnswer(eqlink::Trim(eqlink::CleanAnswer(bytes)));
    return 0;
}
