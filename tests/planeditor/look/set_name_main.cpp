// Save Plan Set in a real window under a virtual display, driven with the pointer and the keys (xdotool): a
// plan set loaded through Load Plan Set is saved under a name typed without an extension, "myset"; the file
// written is myset.QSX, the toolkit's file list of Load Plan Set's dialog lists it, and it loads, each of its
// plans asked about as a plan of a listed name (not part of the product).
//   plan_set_name_look <folder for the PNG files>
// Exit code 0 when all of it holds.
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/FileDialog.h"
#include "look/Gtk.h"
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
#include <functional>
#include <set>
#include <string>
#include <thread>

using namespace ax::ui;
using namespace plan_editor_ids;
using look::OnUi;
using look::WaitUntil;
namespace fs = std::filesystem;

namespace {

// A plan set of the older family in `folder`: two plan files and the script naming them; the same plan files
// in `other`, where the set is saved again.
fs::path WritePlanSet(const fs::path& folder, const fs::path& other) {
    fs::create_directories(folder);
    fs::create_directories(other);
    std::string script = "LOG YES\n";
    for (const wchar_t* name : {L"P01", L"P02"}) {
        plans::ChannelPlanRecord plan;
        plan.PlanName = name;
        plan.Band = L"TER";
        plan.Protection = L"MOD";
        plan.SourceFormat = L"NEW";
        plan.DefaultSignalType = L"DVB-T/H";
        plan.ChannelNameList.push_back(L"C21");
        plan.FrequencyList.push_back(L"474.000000");
        plan.CentreFrequencyList.push_back(L"474.000000");
        plan.AppendEmptyChannelEntries();
        plan.SignalTypeList.back() = L"DVB-T/H";
        const std::string file = ax::WideToUtf8(plan.PlanName) + ".CAN";
        plans::WriteCanPlan(plan, false, folder / file);
        plans::WriteCanPlan(plan, false, other / file);
        script += "SENDRESOURCE " + file + " 01\n";
    }
    ax::ReplaceFile(folder / "set.QSX", script);
    return folder / "set.QSX";
}

// The names the shown file chooser lists, one line each.
std::string ListedFiles() {
    std::string listed;
    for (const std::string& name : look::FileChooserNames())
        listed += name + "\n";
    return listed;
}

// The checks after the plan set is loaded, named where a step they need failed.
constexpr const char* kAfterLoad = "the saved file's name, Load Plan Set's list, myset.QSX loading";
constexpr const char* kAfterSave = "Load Plan Set's list, myset.QSX loading";

std::string Drive(ChannelPlanEditor& page, const fs::path& planSet, const fs::path& saved, const fs::path& pictures) {
    if (!WaitUntil([&] { return page.IsWindowVisible(); }))
        return look::StoppedAt("", "the page did not come up", std::string("Load Plan Set, ") + kAfterLoad);
    const ListCtrl plans = page.Item<ListCtrl>(kPlanList);
    const auto planCount = [&] { return OnUi<int>([&] { return plans.GetItemCount(); }); };
    if (!look::ClickOn(page.GetDlgItem(kLoadPlanSet)) || !look::ChooseFile("Open", planSet))
        return look::StoppedAt("", "no file dialog for the plan set", kAfterLoad);
    if (!WaitUntil([&] { return planCount() == 2; }))
        return look::StoppedAt("", "the plan set was not loaded", kAfterLoad);

    // Save Plan Set, "myset" typed: the box that tells it was saved, and myset.QSX.
    std::string failures;
    if (!look::ClickOn(page.GetDlgItem(kSavePlanSet)) || !look::ChooseFile("Save As", saved / "myset"))
        return look::StoppedAt("", "no file dialog for Save Plan Set", kAfterLoad);
    const std::string caption = look::ShownText(101);
    const bool told =
        WaitUntil([&] { return !look::VisibleWindowId(caption).empty(); }, std::chrono::seconds(20));
    const bool answered = told && look::AnswerBox(caption);
    // The set is written before the box tells it.
    std::string written;
    for (const auto& entry : fs::directory_iterator(saved))
        if (entry.path().extension() != ".CAN") written += " \"" + entry.path().filename().string() + "\"";
    const bool named = fs::exists(saved / "myset.QSX");
    if (!named) failures = "Save Plan Set with \"myset\" typed wrote" + written;
    if (!answered)
        return look::StoppedAt(
            failures, told ? "the box could not be answered" : "Save Plan Set told nothing", kAfterSave);
    if (!named) return look::StoppedAt("", failures, kAfterSave);

    // Load Plan Set's dialog, which opens in the folder the set was saved to, lists it; chosen there, it loads.
    if (!look::ClickOn(page.GetDlgItem(kLoadPlanSet)) || !look::FocusWindow("Open"))
        return look::StoppedAt("", "no file dialog for Load Plan Set", kAfterSave);
    std::string listed;
    const bool listsSet =
        WaitUntil([&] { return (listed = ListedFiles()).find("myset.QSX\n") != std::string::npos; },
                  std::chrono::seconds(20));
    // The list is the filter's: the plan files beside the set are not in it.
    if (!listsSet || listed.find("P01.CAN") != std::string::npos)
        look::AddFault(failures,
                       "Load Plan Set's dialog lists \"" + listed + "\" in the folder the set was saved to");
    // Named in the location field, the set is chosen whatever the list showed.
    if (!look::ChooseFile("Open", saved / "myset.QSX"))
        return look::StoppedAt(failures, "myset.QSX could not be chosen", "myset.QSX loading");
    // Its plans are the plans listed: each is asked about, and Yes takes it in the listed one's place.
    const std::string question = look::ShownText(74);
    std::string lastAsked;
    for (int plan = 0; plan < 2; ++plan) {
        std::string id;
        if (!WaitUntil([&] { return !(id = look::VisibleWindowId(question)).empty() && id != lastAsked; },
                       std::chrono::seconds(20)) ||
            !look::GiveKeys(id) || !look::Xdotool({"key", "Return"}))
            break;
        lastAsked = id;
    }
    if (lastAsked.empty() || !WaitUntil([&] { return look::VisibleWindowId(question).empty(); }) ||
        planCount() != 2)
        look::AddFault(failures, "myset.QSX did not load");
    look::SavePicture(page, pictures / "plan_set_name_loaded.png");
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const auto pictures = look::PictureFolder(argc, argv, "plan_set_name_look");
    if (!pictures) return 2;
    look::Installation installation;
    // The user's data folder, where the file dialogs open.
    const fs::path saved = installation.temp.path() / "Ardelux4";
    const fs::path planSet = WritePlanSet(installation.temp.path() / "set", saved);
    if (!look::StartDisplay(argc, argv, "plan_set_name_look")) return 1;
    look::EndWith("plan_set_name_look", installation.temp.path());
    {
        ChannelPlanEditor page;
        if (!page.Create(0, nullptr)) return 1;
        page.SetWindowText(L"Plans");
        page.ShowWindow(SW_SHOW);
        page.SendMessage(WM_SHOWWINDOW, 1, 0);
        std::atomic<bool> done{false};
        std::thread user([&] {
            // A step that failed may leave a file dialog or a box running its loop, which would keep the
            // page's loop until the test's time runs out: the faults are told and the program ends at once.
            if (const std::string failure = Drive(page, planSet, saved, *pictures); !failure.empty())
                look::EndNow(1, failure);
            done = true;
        });
        WaitPumping([&] { return done.load(); }, std::chrono::minutes(3));
        user.join();
        page.DestroyWindow();
    }
    ax::ui::wx::Stop();
    std::printf("plan_set_name_look: %s\n", pictures->c_str());
    return 0;
}
