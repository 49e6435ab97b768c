/*
 * Decides from a value's display text whether the equipment can take it. CheckValue looks the text
 * up in one table, whose row picks a bit of Options, a bit of OptionsExt or a rule on family and
 * model, and a refusal is both shown and logged. Texts without a row pass. The frequency limit
 * stands apart from the table and reports nothing itself, so its caller must act on the result.
 */
#include "plans/Compatibility.h"

#include "plans/PlanText.h"

#include <array>

namespace plans {

namespace {

// Selects which columns of a row count: Capability and Extension read the bit, ModelRule reads the
// rule text and ignores the bit.
enum class Test { Capability, Extension, ModelRule };

// The views do not own their text, so rows must be built from literals or other storage that lasts
// as long as the table. An empty successLog means a pass is not logged.
struct ValueCheck {
    std::wstring_view value;
    Test test;
    int bit;                // capability bit or extension kind
    std::wstring_view rule; // the text the model rules are asked about
    int message;
    std::wstring_view successLog;
    std::wstring_view failureLog;
};

// The array size must equal the number of rows: too large a size would leave blank rows at the
// end, and a blank row matches an empty text, which would then be tested instead of passing. The
// PAL rows share one rule and differ in the message and log they give, as do the SECAM rows.
constexpr std::array<ValueCheck, 25> kChecks = {{
    {L"DVB-T/H", Test::Capability, 18, L"", 45, L"DVB-T/H is  compatibl with this equipment model",
     L"DVB-T/H is not compatible with this equipment model"},
    {L"DVB-C", Test::Capability, 17, L"", 13, L"DVB-C compatibility with equipment success",
     L"DVB-C is not compatible with this equipment model"},
    {L"DVB-S", Test::Capability, 16, L"", 16, L"DVB-S compatibility with equipment success",
     L"DVB-S is not compatible with this equipment model"},
    {L"DSS", Test::Capability, 27, L"", 9, L"DSS compatibility with equipment success",
     L"DSS is not compatible with this equipment model"},
    {L"ATSC(8-VSB)", Test::Capability, 25, L"", 146, L"",
     L"8VSB is not compatible with this equipment model"},
    {L"ITU J.83B", Test::Capability, 26, L"", 50, L"ITU-J compatibility with equipment success",
     L"ITU-J.83-B is not compatible with this equipment model"},
    {L"DVB-S2", Test::Capability, 29, L"", 41, L"DVB-S2 compatibility with equipment success",
     L"DVB-S2 is not compatible with this equipment model"},
    {L"DVB-T2", Test::Capability, 30, L"", 539, L"DVB-T2 compatibility with equipment success",
     L"DVB-T2 is not compatible with this equipment model"},
    {L"ISDB-T", Test::Extension, 2, L"", 540, L"ISDB-T compatibility with equipment success",
     L"ISDB-T is not compatible with this equipment model"},
    {L"PAL BG", Test::ModelRule, 0, L"PAL", 72, L"", L"PAL BG is not compatible with this equipment model"},
    {L"PAL DK", Test::ModelRule, 0, L"PAL", 89, L"", L"PAL DK is not compatible with this equipment model"},
    {L"PAL I", Test::ModelRule, 0, L"PAL", 92, L"", L"PAL I is not compatible with this equipment model"},
    {L"PAL M", Test::ModelRule, 0, L"PAL", 96, L"", L"PAL M is not compatible with this equipment model"},
    {L"PAL N", Test::ModelRule, 0, L"PAL", 106, L"", L"PAL N is not compatible with this equipment model"},
    {L"SECAM BG", Test::ModelRule, 0, L"SECAM", 110, L"",
     L"SECAM BG is not compatible with this equipment model"},
    {L"SECAM DK", Test::ModelRule, 0, L"SECAM", 113, L"",
     L"SECAM DK is not compatible with this equipment model"},
    {L"SECAM L", Test::ModelRule, 0, L"SECAM", 114, L"",
     L"SECAM L is not compatible with this equipment model"},
    {L"1/4 CODE RATE", Test::ModelRule, 0, L"1/4 CODE RATE", 115, L"",
     L"Configuration 1/4 Code rate not compatible with this Equipment"},
    {L"1/3 CODE RATE", Test::ModelRule, 0, L"1/3 CODE RATE", 122, L"",
     L"Configuration 1/3 Code rate not compatible with this Equipment"},
    {L"2/5 CODE RATE", Test::ModelRule, 0, L"2/5 CODE RATE", 123, L"",
     L"Configuration 2/5 Code rate not compatible with this Equipment"},
    {L"3/5 CODE RATE", Test::ModelRule, 0, L"3/5 CODE RATE", 124, L"",
     L"Configuration 3/5 Code rate not compatible with this Equipment"},
    {L"8/9 CODE RATE", Test::ModelRule, 0, L"8/9 CODE RATE", 139, L"",
     L"Configuration 8/9 Code rate not compatible with this Equipment"},
    {L"9/10 CODE RATE", Test::ModelRule, 0, L"9/10 CODE RATE", 140, L"",
     L"Configuration 9/10 Code rate not compatible with this Equipment"},
    {L"8PSK CONSTEL", Test::ModelRule, 0, L"8PSK CONSTEL", 143, L"",
     L"8PSK CONSTEL is not compatible with this equipment model"},
    {L"4K CARRIERS", Test::ModelRule, 0, L"4K CARRIERS", 144, L"",
     L"4K CARRIERS is not compatible with this equipment model"},
}};

// Matches the whole text exactly, case included, so "DVB-S" does not catch "DVB-S2". The pointer
// refers to the constant table and stays valid.
const ValueCheck* FindCheck(std::wstring_view value) {
    for (const auto& check : kChecks)
        if (check.value == value) return &check;
    return nullptr;
}

// These must be spelled exactly as in the rule column of kChecks; a text that differs is no longer
// refused for family 10.
constexpr std::array<std::wstring_view, 8> kFamily10Refused = {
    L"4K CARRIERS",   L"1/4 CODE RATE", L"1/3 CODE RATE",  L"2/5 CODE RATE",
    L"3/5 CODE RATE", L"8/9 CODE RATE", L"9/10 CODE RATE", L"8PSK CONSTEL"};

} // namespace

// The family is kept as text, while the model rules compare it as a number.
int CompatibilityChecks::Family() const {
    return LeadingInt(equipment_.E_FamilyID);
}

bool CompatibilityChecks::HasEquipmentCapability(int bit) const {
    Log(L"channel plan eqipment id before equipment compatibiltity checking:" +
        Format(L"%02X", static_cast<unsigned>(equipment_.Options)));
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined, and
    // the unsigned cast keeps bit 31 usable. Bit 18, for example, passes when Options contains
    // 0x40000.
    return bit >= 0 && bit < 32 && (static_cast<std::uint32_t>(equipment_.Options) >> bit) & 1u;
}

bool CompatibilityChecks::CheckBeforeSendFileToEq_Extension(int kind) const {
    // With no extension bits set the answer is no before anything is logged here; CheckValue still
    // shows and logs the refusal.
    if (equipment_.OptionsExt == 0) return false;
    Log(L"CheckBeforeSendFileToEq_Extension() -> channel plan eqipment id before equipment compatibiltity "
        L"checking:" +
        Format(L"%02X", static_cast<unsigned>(equipment_.OptionsExt)));
    bool has = kind >= 0 && kind < 32 && (static_cast<std::uint32_t>(equipment_.OptionsExt) >> kind) & 1u;
    if (!has) Log(L"ISDB-T signal is not compatible with this equipment model");
    return has;
}

// Expects the rule text, not the display text: "PAL" can be refused, but "PAL BG" would match
// nothing and pass. For family 10, model 0 refuses just the listed values and model 1 refuses PAL
// and SECAM as well; family 20 models 1 and 2 refuse PAL and SECAM alone. Other combinations
// accept everything.
bool CompatibilityChecks::CheckChannelCompatibility(std::wstring_view text) const {
    int family = Family(), model = equipment_.EquipmentId;
    bool palSecam = text == L"PAL" || text == L"SECAM";
    bool family10List = false;
    for (auto refused : kFamily10Refused)
        family10List = family10List || text == refused;
    if (family == 10 && model == 0) return !family10List;
    if (family == 10 && model == 1) return !(family10List || palSecam);
    if (family == 20 && (model == 1 || model == 2)) return !palSecam;
    return true;
}

bool CompatibilityChecks::CheckTerFrequencyLimit(unsigned kiloHertz) const {
    int family = Family(), model = equipment_.EquipmentId;
    bool limited =
        (family == 10 && (model == 0 || model == 1)) || (family == 20 && (model == 0 || model == 4));
    // Integer division drops the fraction of a megahertz, so a limited model accepts 865999 kHz
    // (865) and refuses 866000 kHz.
    return !limited || kiloHertz / 1000 < 866;
}

// Lets a caller tell a value that has a test from one that CheckValue passes merely because it has
// no row.
bool CompatibilityChecks::IsTested(std::wstring_view value) {
    return FindCheck(value) != nullptr;
}

bool CompatibilityChecks::CheckValue(std::wstring_view value) const {
    const ValueCheck* check = FindCheck(value);
    if (!check) return true;
    // Just the test named by the row runs, so a ModelRule row with bit 0 never consults Options.
    bool passed = check->test == Test::Capability  ? HasEquipmentCapability(check->bit)
                  : check->test == Test::Extension ? CheckBeforeSendFileToEq_Extension(check->bit)
                                                   : CheckChannelCompatibility(check->rule);
    // A refusal opens a message box on each call, so checking many channels with the same
    // unsupported value repeats it unless the caller stops at the first.
    if (!passed) {
        ShowMessage(LanguageText(check->message), BoxIcon::Error);
        Log(std::wstring(check->failureLog));
        return false;
    }
    if (!check->successLog.empty()) Log(std::wstring(check->successLog));
    return true;
}

} // namespace plans
