// The resource window in real windows with its three lists filled: the SERVER list from the FTP double, the
// PC list from a store built here, the EQUIPMENT list after detecting the simulator on a pty; a picture in
// English and one in Castellano (not part of the product).
//   resource_look <folder for the PNG files>
// Exit code 0 when every list is filled and the pictures are not blank.
#include "app/Ardelux40Dlg.h"
#include "foundation/Globals.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "resource/ResourceWindow.h"
#include "servers/FtpDouble.h"
#include "simulator/Simulator.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace ax::ui;
using namespace resource_ids;
using namespace look;
namespace fs = std::filesystem;

namespace {

class SimulatorPorts : public MainWindowServices {
public:
    void EnumerateEquipmentPorts(CArdelux40Dlg& window) override {
        g_strPortList = port + L"(TALISKA)";
        window.DetectedPortCount = 1;
    }
    std::wstring port;
};

std::string Drive(Resource_Update& page, const fs::path& folder) {
    if (!WaitUntil([&] { return page.IsWindowVisible(); })) return "the window did not come up";
    ListCtrl equipment = page.Item<ListCtrl>(kEquipmentList);
    OnUi([&] {
        equipment.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        page.StartWorker(L"EqListing");
    });
    if (!WaitUntil([&] { return !page.WorkerRunning() && equipment.GetItemCount() > 1; }))
        return "the equipment's kinds are not listed";
    OnUi([&] {
        page.NavigatePcList(L"PC");
        page.NavigatePcList(L"Sat");
        page.MainServerListing(L"Server");
        page.MainServerListing(L"Sat");
    });
    if (page.Item<ListCtrl>(kPcList).GetItemCount() < 2) return "the PC list is empty";
    if (page.Item<ListCtrl>(kServerList).GetItemCount() < 2) return "the SERVER list is empty";
    for (int id : {kServerList, kPcList, kEquipmentList})
        if (page.Item<ListCtrl>(id).GetImageBitmaps().size() != 7) return "a list without its seven images";
    for (const wchar_t* language : {L"English", L"Castellano"}) {
        g_pXmlGlobalObj->LoadLanguage(language);
        OnUi([&] { page.ApplyLanguageTexts(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const fs::path png = folder / ("resource_window_" + ax::WideToUtf8(language) + ".png");
        if (!SavePicture(page, png)) return "no picture " + png.string();
        std::printf("resource_look: %s\n", png.c_str());
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "resource_look");
    if (!folder) return 2;
    Installation installation;
    const fs::path &program = installation.program, &data = installation.data;
    const fs::path store = installation.temp.path() / "store";
    for (const char* file : {"TALISKA/Sat/astra_19E.can", "TALISKA/Sat/hotbird_13E.can", "TALISKA/Ter/madrid.can"})
        Put(store / file, "plan");
    fs::create_directories(store / "TALISKA" / "Datalogger");
    for (const char* file : {"TALISKA/Sat/my_dish.can", "TALISKA/Datalogger/roof.dl"})
        Put(data / "Resource" / file, "local");

    FtpDouble ftp(store, "reader", "s3cret");
    WriteServerXml(program, ftp.Address(), "reader", "s3cret");
    sim::Options options;
    options.profile = sim::Profile::Load(fs::path(ARDELUX_SOURCE_DIR) / "tests/simulator/profiles/taliska.profile");
    auto instrument = sim::Simulator::OnPty(options);

    installation.settings.SetResourceValue(ax::FromPath(data), L"2");
    installation.settings.SetClientValue(L"Others", L"Passive", L"FtpMode");

    if (!StartDisplay(argc, argv, "resource_look")) return 1;
    SimulatorPorts ports;
    ports.port = ax::AnsiToWide(instrument->SlavePath());
    std::string failure = "not run";
    {
        Resource_Update page;
        page.SetDetectionServices(&ports);
        std::thread user([&] {
            failure = Drive(page, *folder);
            page.EndDialog(IDOK);
        });
        page.DoModal();
        user.join();
    }
    wx::Stop();
    instrument->Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "resource_look: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
