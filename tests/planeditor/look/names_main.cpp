// The plan editor page in a real window framed by jwm, on the Advanced utilities window's tab control as in
// the program, with the Morven instrument double on TCP: a plan set loaded twice and a New Plan under a
// listed name leave one plan of each name, and the plan edited is the plan the instrument gets (not part of
// the product).
//   plan_names_look <folder for the PNG files>
// Exit code 0 when, in English and in Castellano, the set of TER01 and SAT01 loaded and a channel of TER01
// deleted, Load Plan Set of the same set asks one question naming both listed plans (No keeps the edited
// TER01), New Plan refuses TER01 with a box and stays open, and Send Plan sends two plans, the
// instrument's TER01.XML without the deleted channel.
#include "foundation/Globals.h"
#include "link/LinkFixture.h"
#include "look/Answers.h"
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
#include "plans/SchemaReader.h"
#include "plans/XmlPlanWriter.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "ui/wx/WxBackend.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace ax::ui;
using namespace plan_editor_ids;
using look::OnUi;
using look::WaitUntil;
using namespace plan_look;
namespace fs = std::filesystem;

namespace {

constexpr int kSetChannels = 4;

// The Morven plan set of TER01 and SAT01 (channels "TER01C1" ...) in `folder`, each plan an XML file beside
// the script.
fs::path WritePlanSet(const fs::path& folder, const fs::path& program) {
    fs::create_directories(folder);
    std::string script = "LOG YES\n";
    for (const wchar_t* band : {L"TER", L"SAT"}) {
        plans::ChannelPlanRecord plan;
        plan.PlanName = std::wstring(band) + L"01";
        plan.Band = band;
        plan.Protection = L"MOD";
        plan.SourceFormat = L"NEW";
        const bool sat = plan.Band == L"SAT";
        for (int c = 0; c < kSetChannels; ++c) {
            const std::wstring frequency = std::to_wstring(sat ? 10700 + 20 * c : 474 + 8 * c) + L".000000";
            plan.ChannelNameList.push_back(plan.PlanName + L"C" + std::to_wstring(c + 1));
            plan.FrequencyList.push_back(frequency);
            plan.CentreFrequencyList.push_back(frequency);
            plan.AppendEmptyChannelEntries();
            plan.SignalTypeList.back() = sat ? L"DVB-S" : L"DVB-T/H";
            if (sat) plan.SymbolRateList.back() = L"27500 SYMB.RATE";
        }
        const std::string file = ax::WideToUtf8(plan.PlanName) + ".XML";
        plans::SchemaReader schema(
            ax::FromPath(program / "schema" / ("base_channels_" + ax::WideToUtf8(band) + ".xsd")));
        plans::XmlPlanWriteContext context{schema, plan.PlanName, L"CHANNEL-SET"};
        if (!plans::WriteXmlPlan(plan, ax::FromPath(folder / file), context)) return {};
        script += "SENDBOOTRES plans/" + ax::WideToUtf8(band) + "/ " + file + "\n";
    }
    ax::ReplaceFile(folder / "set.QSX", script);
    return folder / "set.QSX";
}

int PlanCount() {
    return OnUi<int>([] { return g_PlanListCtrl.GetItemCount(); });
}

// Answers the shown box titled with language text `caption` with the key of its button: "Return" for the
// default one (Yes), "alt+n" for No.
bool AnswerWith(int caption, const std::string& key) {
    const std::string title = ax::WideToUtf8(Text(caption));
    std::string id;
    return WaitUntil([&] { return !(id = look::VisibleWindowId(title)).empty(); }, 20s) &&
           look::GiveKeys(id) && look::Xdotool({"key", key}) &&
           WaitUntil([&] { return look::VisibleWindowId(title) != id; }, 20s);
}

std::string LoadSet(ChannelPlanEditor& page, const fs::path& set) {
    if (!PressButton(page.GetDlgItem(kLoadPlanSet)) || !look::ChooseFile("Open", set))
        return "Load Plan Set shows no file dialog";
    return "";
}

// The screen as it is, pictured into `png`.
void Picture(const fs::path& png) {
    std::system(("import -window root '" + png.string() + "'").c_str());
}

// One run in `language`, from an empty page and an instrument that holds no plan.
std::string User(ChannelPlanEditor& page, sim::Simulator& instrument, const fs::path& set,
                 const fs::path& unit, const fs::path& pictures, const std::string& language) {
    RemovePlans(page);
    for (const char* band : {"TER", "SAT"})
        for (const auto& entry : fs::directory_iterator(unit / "plans" / band))
            fs::remove(entry.path());
    constexpr const char* kAll = "the set loaded again, New Plan, Send Plan and the instrument's files";
    if (const std::string failure = LoadSet(page, set); !failure.empty())
        return look::StoppedAt("", failure, kAll);
    if (!WaitUntil([] { return PlanCount() == 2; }, 20s))
        return look::StoppedAt("", "the set did not load", kAll);

    // The edit: the second channel of TER01 deleted.
    const auto channelsOfTer01 = [&] { return PlanChannels(page, 0); };
    if (!ClickRow(g_PlanListCtrl, 0) ||
        !WaitUntil([&] { return OnUi<int>([&] { return page.CurrentPlan; }) == 0; }))
        return look::StoppedAt("", "a click on TER01 does not show it", kAll);
    if (!ClickRow(page.Item<ListCtrl>(kChannelList), 1) || !PressButton(page.GetDlgItem(kDeleteChannel)) ||
        !Answer(74))
        return look::StoppedAt("", "Delete channel of TER01C2 could not be given", kAll);
    const std::vector<std::wstring> edited = {L"TER01C1", L"TER01C3", L"TER01C4"};
    if (!WaitUntil([&] { return channelsOfTer01() == edited; }, 10s))
        return look::StoppedAt("", "Delete channel left TER01 with " + Join(channelsOfTer01()), kAll);

    // The set again: one question naming both listed plans, No keeps them.
    std::string failures;
    if (const std::string failure = LoadSet(page, set); !failure.empty())
        return look::StoppedAt("", failure + " the second time", kAll);
    const std::string question = ax::WideToUtf8(Text(74));
    std::string asked;
    if (WaitUntil([&] { return !(asked = look::MessageBoxText(question)).empty(); }, 20s))
        Picture(pictures / ("plan_names_question_" + language + ".png"));
    for (const char* name : {"TER01 (TER)", "SAT01 (SAT)"})
        if (asked.find(name) == std::string::npos)
            look::AddFault(failures,
                           "Load Plan Set of the listed set asks \"" + asked + "\", without " + name);
    if (!AnswerWith(74, "alt+n")) look::AddFault(failures, "Load Plan Set of the listed set asked nothing");
    WaitUntil([] { return !g_bPlanTransferBusy.load(); }, 5s);
    if (!look::MessageBoxText(question).empty())
        look::AddFault(failures, "Load Plan Set of the listed set asked a second time");
    if (PlanCount() != 2)
        return look::StoppedAt(failures, "the set loaded again lists " + Join(Rows(g_PlanListCtrl)),
                               "New Plan, Send Plan and the instrument's files");
    if (channelsOfTer01() != edited)
        look::AddFault(failures, "No to the question left TER01 with " + Join(channelsOfTer01()));
    look::SavePicture(page.GetParent(), pictures / ("plan_names_loaded_again_" + language + ".png"));

    // New Plan under a listed name: the box, and the dialog stays for another name.
    if (!PressButton(page.GetDlgItem(kNewPlan)))
        return look::StoppedAt(failures, "no click on New Plan", "New Plan");
    const Window dialog = OpenedDialog();
    if (!dialog.IsValid())
        return look::StoppedAt(failures, "New Plan opened no dialog", "New Plan, Send Plan");
    if (!look::ClickAndType(dialog.GetDlgItem(1020), "TER01", 40) || !PressButton(dialog.GetDlgItem(1000)))
        return look::StoppedAt(failures, "TER01 could not be given to New Plan", "New Plan, Send Plan");
    const std::string refusal = ax::WideToUtf8(Text(99));
    if (WaitUntil([&] { return !look::VisibleWindowId(refusal).empty(); }, 10s))
        Picture(pictures / ("plan_names_refused_" + language + ".png"));
    const bool refused = Answer(99, 10s);
    if (!refused) look::AddFault(failures, "New Plan took TER01 without a box");
    if (OnUi<bool>([&] { return dialog.IsWindowVisible(); })) {
        if (!PressButton(dialog.GetDlgItem(1001)) || !Closed(dialog))
            return look::StoppedAt(failures, "New Plan's dialog could not be given up", "Send Plan");
    } else if (refused) {
        look::AddFault(failures, "New Plan's dialog closed with its refusal");
    }
    if (PlanCount() != 2) look::AddFault(failures, "New Plan listed " + Join(Rows(g_PlanListCtrl)));

    // Send Plan: each plan once, the instrument's TER01 the edited one.
    instrument.GetTranscript().Clear();
    if (!PressButton(page.GetDlgItem(kSendPlan)) || !Answer(101, 60s))
        return look::StoppedAt(failures, "Send Plan ends without its box", "the instrument's files");
    WaitUntil([] { return !g_bPlanTransferBusy.load(); }, 20s);
    const std::string sent = instrument.GetTranscript().FromPc();
    int commands = 0;
    for (std::size_t at = 0; (at = sent.find("*FILE NAME=", at)) != std::string::npos; ++at)
        ++commands;
    if (commands != 2) look::AddFault(failures, "Send Plan sent " + std::to_string(commands) + " plans");
    const std::string ter01 = ax::ReadWholeFile(unit / "plans" / "TER" / "TER01.XML").value_or("");
    if (ter01.empty() || ter01.find("TER01C2") != std::string::npos ||
        ter01.find("TER01C3") == std::string::npos)
        look::AddFault(failures, "the instrument's TER01.XML is not the edited TER01:\n" + ter01);
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "plan_names_look");
    if (!folder) return 2;
    const fs::path& pictures = *folder;
    look::Installation installation;
    ServeXmlPlans(installation.program);
    UseShortTimeouts(installation.settings);
    const fs::path set = WritePlanSet(installation.temp.path() / "set", installation.program);
    if (set.empty()) return std::fprintf(stderr, "plan_names_look: the plan set could not be written\n"), 1;

    const fs::path unit = installation.temp.path() / "unit";
    auto instrument = ServeMorvenDouble(installation, unit);
    fs::create_directories(unit / "plans" / "SAT");

    std::unique_ptr<look::Child> wm;
    if (!look::StartUnderWindowManager("plan_names_look", wm, installation.temp.path(), argc, argv)) return 1;
    const std::string failure =
        OnPlanTab([](ChannelPlanEditor&) {},
                  [&](ChannelPlanEditor& page) {
                      return InEnglishAndCastellano(page, [&](const std::string& language) {
                          const std::string failure = User(page, *instrument, set, unit, pictures, language);
                          return failure.empty() ? failure : language + ": " + failure;
                      });
                  });
    wx::Stop();
    ReleaseLink(instrument.get());
    return look::Told("plan_names_look", failure, "one plan of each name, and the instrument holds the edit");
}
