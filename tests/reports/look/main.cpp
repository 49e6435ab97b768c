// The installation report host in real windows under a virtual display, on a terrestrial data logger file:
// its title as the X server holds it, the layout of the host, its report dialog and its branch and type panel
// (controls apart, texts fitting), in English and Castellano, with a picture of each (not part of the
// product).
//   ict_look <folder for the PNG files>
// Exit code 0 when the title reads whole, no layout fault is found and the pictures are not blank.
#include "datalogger/DlFileBuilder.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Look.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "reports/ict/BranchType.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

// Five test points of three channels (two digital, one analog).
void WriteLoggerFile(const fs::path& path) {
    using namespace dltest;
    DlFile file;
    file.header = "PLAN1";
    file.info = InfoBlock("SN4711", 3, 2, 2027, 10, 30);
    for (const char* name : {"C21", "C45", "E5"}) {
        DlChannel channel;
        channel.name = name;
        channel.params = {{2, uint8_t(name[0] == 'E' ? 3 : 0), 0, 0, 0}};
        channel.numbers = {3, 4};
        file.channels.push_back(channel);
    }
    for (int p = 0; p < 5; ++p) {
        DlPoint point;
        point.name = "Planta " + std::to_string(p + 1);
        for (int v = 0; v < 6; ++v)
            point.values.push_back(Tenths(600 + 10 * v + p));
        file.points.push_back(point);
    }
    std::ofstream(path, std::ios::binary) << file.Bytes();
}

// Checks the open host in the loaded language and leaves its picture.
std::string Drive(ax::ReportHolder& host, const fs::path& folder, const std::string& language) {
    if (!WaitUntil([&] { return host.IsWindowVisible(); })) return "the host did not come up";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::string title = ax::WideToUtf8(ax::ReportHolder::Title(0));
    const std::string shown = Output("xdotool search --onlyvisible --name 'Actualizaciones ICT' getwindowname");
    if (shown.find(title) == std::string::npos) return "the X server holds the title \"" + shown + "\"";
    for (const Window* window : {static_cast<const Window*>(&host), static_cast<const Window*>(host.ReportDialog()),
                                 static_cast<const Window*>(host.Panel())})
        for (const std::string& fault : wx::LayoutFaults(*window))
            return language + ": " + fault;
    const fs::path png = folder / ("ict_report_host_" + language + ".png");
    if (!SavePicture(host, png)) return "no picture " + png.string();
    std::printf("ict_look: %s\n", png.c_str());
    return "";
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "ict_look");
    if (!folder) return 2;
    TempFolder temp;
    const fs::path data = temp.path() / "data", files = temp.path() / "files";
    fs::create_directories(data);
    fs::create_directories(files);
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    fs::copy_file(bin / "Client.xml", data / "Client.xml");
    WriteLoggerFile(files / "roof.dl");
    g_strProgramFolder = ax::FromPath(bin);
    g_strDataFolder = ax::FromPath(data);
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    if (!StartDisplay(argc, argv, "ict_look")) return 1;
    std::string failure;
    for (const char* language : {"English", "Castellano"}) {
        if (!failure.empty()) break;
        settings.LoadLanguage(ax::AnsiToWide(language));
        ax::CTdt2006Dlg report(nullptr);
        report.ReportType = 0;
        report.DataFolder = ax::FromPath(files);
        report.FileListText = L"roof.dl;";
        ax::ReportHolder host(nullptr, &report, 0);
        std::thread user([&] {
            failure = Drive(host, *folder, language);
            host.EndDialog(IDOK);
        });
        host.DoModal();
        user.join();
    }
    wx::Stop();
    g_pXmlGlobalObj = nullptr;
    if (!failure.empty()) {
        std::fprintf(stderr, "ict_look: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
