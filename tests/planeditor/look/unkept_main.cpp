// The plan editor page in a real window framed by jwm, on the Advanced utilities window's tab control as in
// the program: what a save or a send writes is what the user was asked about (not part of the product).
//   plan_unkept_look <folder for the PNG files>
// Exit code 0 when, in English and in Castellano, Save one Plan in the .CAN format under a name too long for
// the format, the shorter name agreed, asks before it replaces the file of the shorter name, No keeping that
// file byte for byte; and when Send Plan of a satellite plan whose DVB-S channel holds a bandwidth and an
// analogue system, which the unit's XML file cannot hold, to the Morven instrument double on TCP asks first,
// naming those values, and No sends nothing.
#include "foundation/Globals.h"
#include "link/LinkFixture.h"
#include "look/FileDialog.h"
#include "look/Gtk.h"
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
#include "ui/wx/WxBackend.h"

#include <filesystem>
#include <string>

using namespace ax::ui;
using namespace plan_editor_ids;
using look::OnUi;
using look::WaitUntil;
using namespace plan_look;
namespace fs = std::filesystem;

namespace {

// A satellite plan SATNEWS of two DVB-S channels; the second holds a bandwidth of 36 MHz and the system
// PAL BG, which the unit's XML file has no place for.
void ListSatellitePlan(ChannelPlanEditor& page) {
    OnUi([&] {
        plans::ChannelPlanRecord plan;
        plan.PlanName = L"SATNEWS";
        plan.Band = L"SAT";
        plan.Protection = L"MOD";
        plan.SourceFormat = L"NEW";
        for (const wchar_t* name : {L"NEWS1", L"NEWS2"}) {
            plan.ChannelNameList.push_back(name);
            plan.FrequencyList.push_back(L"11778.000000");
            plan.CentreFrequencyList.push_back(L"11778.000000");
            plan.AppendEmptyChannelEntries();
            plan.SignalTypeList.back() = L"DVB-S";
            plan.SymbolRateList.back() = L"27500 SYMB.RATE";
        }
        plan.BandwidthList[1] = L"36.00 MHz BW";
        plan.AnalogStdList[1] = L"PAL BG";
        page.Plans()[0] = plan;
        page.AddPlanToList(0);
    });
}

void UseFileFormat(look::Installation& installation, const wchar_t* format) {
    OnUi(
        [&] { installation.settings.UpdateEquipment([&](EquipmentRecord& r) { r.E_FileFormat = format; }); });
}

// Save one Plan of SATNEWS as ABCDEFGHIJKLMN (.CAN): the shorter ABCDEFGHIJKL.CAN agreed, the question about
// the file of that name is answered No.
std::string SaveUnderTheShorterName(ChannelPlanEditor& page, look::Installation& installation,
                                    const fs::path& folder, const fs::path& pictures, const std::string& at) {
    UseFileFormat(installation, L"BINARY"); // the .CAN format first in the save dialog
    const fs::path shorter = folder / ("ABCDEFGHIJKL.CAN");
    const std::string older = "the older plan file of " + at;
    ax::ReplaceFile(shorter, older);
    if (!ClickRow(g_PlanListCtrl, 0) ||
        !WaitUntil([&] { return OnUi<int>([&] { return page.CurrentPlan; }) == 0; }))
        return at + ": a click on the plan does not show it";
    if (!PressButton(page.GetDlgItem(kSaveOnePlan))) return "xdotool could not press Save one Plan";
    if (!look::ChooseFile("Save As", folder / "ABCDEFGHIJKLMN"))
        return at + ": Save one Plan shows no save dialog";
    const std::string confirm = ax::WideToUtf8(Text(74));
    std::string cut;
    if (!WaitUntil([&] { return !(cut = look::MessageBoxText(confirm)).empty(); }, 20s))
        return at + ": Save one Plan does not offer the shorter name";
    std::string failure;
    if (cut.find("\"ABCDEFGHIJKLMN.CAN\"") == std::string::npos ||
        cut.find("\"ABCDEFGHIJKL.CAN\".") == std::string::npos)
        look::AddFault(failure, at + ": the shorter name is offered as \"" + cut + "\"");
    if (!look::AnswerBoxWith(confirm, "Return")) return at + ": the shorter name could not be agreed";
    const std::string replace = "Confirm Save As";
    std::string asked;
    if (!WaitUntil([&] { return !(asked = look::MessageBoxText(replace)).empty(); }, 10s)) {
        const std::string said = look::MessageBoxText(ax::WideToUtf8(Text(101)));
        Answer(101, 5s);
        look::AddFault(failure, at + ": Save one Plan replaced ABCDEFGHIJKL.CAN without a question" +
                                    (said.empty() ? "" : ", then said \"" + said + "\""));
    } else {
        look::SteadyPictureOf(look::VisibleWindowId(replace),
                              pictures / ("plan_unkept_replace_" + at + ".png"));
        if (asked.find("ABCDEFGHIJKL.CAN") == std::string::npos)
            look::AddFault(failure, at + ": the question names another file: \"" + asked + "\"");
        if (!look::AnswerBoxWith(replace, "alt+n")) return at + ": the question could not be answered No";
    }
    if (ax::ReadWholeFile(shorter).value_or("") != older)
        look::AddFault(failure, at + ": ABCDEFGHIJKL.CAN no longer holds what it held");
    return failure;
}

// Send Plan of SATNEWS to the double: the question names the bandwidth and the system, No sends nothing.
std::string SendNamesWhatTheUnitWillNotGet(ChannelPlanEditor& page, look::Installation& installation,
                                           sim::Simulator& instrument, const fs::path& unit,
                                           const fs::path& pictures, const std::string& at) {
    UseFileFormat(installation, L"XML");
    instrument.GetTranscript().Clear();
    if (!PressButton(page.GetDlgItem(kSendPlan))) return "xdotool could not press Send Plan";
    const std::string confirm = ax::WideToUtf8(Text(74));
    std::string shown;
    if (!WaitUntil([&] { return !(shown = look::MessageBoxText(confirm)).empty(); }, 30s)) {
        const std::string said = look::MessageBoxText(ax::WideToUtf8(Text(101)));
        Answer(101, 5s);
        return at + ": Send Plan asks nothing before it sends" +
               (said.empty() ? "" : ", then says \"" + said + "\"");
    }
    look::SteadyPictureOf(look::VisibleWindowId(confirm), pictures / ("plan_unkept_send_" + at + ".png"));
    std::string failure;
    for (const std::wstring& part :
         {Text(641), std::wstring(L"36.00 MHz BW: NEWS2"), std::wstring(L"PAL BG: NEWS2")})
        if (shown.find(ax::WideToUtf8(part)) == std::string::npos)
            look::AddFault(failure, at + ": the question reads \"" + shown + "\", without \"" +
                                        ax::WideToUtf8(part) + "\"");
    if (!look::AnswerBoxWith(confirm, "alt+n")) return at + ": the question could not be answered No";
    WaitUntil([] { return !g_bPlanTransferBusy.load(); }, 20s);
    if (instrument.GetTranscript().FromPc().find("*FILE NAME=") != std::string::npos ||
        !fs::is_empty(unit / "plans" / "SAT"))
        look::AddFault(failure, at + ": No still sent the plan");
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "plan_unkept_look");
    if (!folder) return 2;
    const fs::path& pictures = *folder;
    look::Installation installation;
    ServeXmlPlans(installation.program);
    UseShortTimeouts(installation.settings);
    const fs::path unit = installation.temp.path() / "unit";
    auto instrument = ServeMorvenDouble(installation, unit);
    fs::create_directories(unit / "plans" / "SAT");
    std::unique_ptr<look::Child> wm;
    if (!look::StartUnderWindowManager("plan_unkept_look", wm, installation.temp.path(), argc, argv))
        return 1;
    const std::string failure = OnPlanTab(
        [](ChannelPlanEditor&) {},
        [&](ChannelPlanEditor& page) {
            return InEnglishAndCastellano(page, [&](const std::string& at) {
                RemovePlans(page);
                ListSatellitePlan(page);
                std::string failure =
                    SaveUnderTheShorterName(page, installation, installation.temp.path(), pictures, at);
                look::AddFault(failure, SendNamesWhatTheUnitWillNotGet(page, installation, *instrument, unit,
                                                                       pictures, at));
                return failure;
            });
        });
    wx::Stop();
    ReleaseLink(instrument.get());
    return look::Told("plan_unkept_look", failure,
                      "a save writes only the name asked about, and a send names what the unit will not get");
}
