// The certificate dialog in a real window under a virtual display: xdotool presses the left button on a row
// of the terrestrial grid, drags it onto another row and lets go; the test point moves there in the grid and
// in the names beside it (not part of the product).
//   certificate_drag_look <folder for the PNG file>
// Exit code 0 when the row moved and the grid gave the mouse back.
#include "datalogger/DlFileBuilder.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/ReportFolders.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "reports/certificate/AX4ZellDlg.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace ax::ui;
using look::WaitUntil;
namespace fs = std::filesystem;

namespace {

// A terrestrial file of two digital channels and six test points "P0".."P5".
void WriteTerrestrialFile(const fs::path& path) {
    dltest::DlFile file;
    file.kind = 7;
    file.info = dltest::InfoBlock("TER0001", 14, 12, 2026, 9, 5);
    for (const char* name : {"C21", "C27"}) {
        dltest::DlChannel channel;
        channel.name = name;
        channel.params = {{2, 0, 0, 0, 0}};
        channel.numbers = {3, 2};
        file.channels.push_back(channel);
    }
    for (int p = 0; p < 6; ++p) {
        dltest::DlPoint point;
        point.name = "P" + std::to_string(p);
        for (int v = 0; v < 4; ++v)
            point.values.push_back(dltest::Tenths(v % 2 ? 200 + 9 * p : 500 + 10 * p));
        file.points.push_back(point);
    }
    std::ofstream(path, std::ios::binary) << file.Bytes();
}

Point RowCentre(const ListCtrl& list, int row) {
    Rect r;
    list.GetItemRect(row, r, LVIR_BOUNDS);
    Point p{r.left + 30, (r.top + r.bottom) / 2};
    list.ClientToScreen(p);
    return p;
}

std::string Drive(ax::CAX4ZellDlg& dialog, const fs::path& png) {
    if (!WaitUntil([&] { return dialog.IsWindowVisible() && dialog.TerGrid() && dialog.TerGrid()->IsWindowVisible(); }))
        return "the dialog did not come up with its terrestrial grid";
    ax::CAX4ZellTerDlg& grid = *dialog.TerGrid();
    // The rows' places are read once the grid is on the screen and takes the pointer.
    if (!look::PointAt(grid.GridList, look::Centre(grid.GridList)))
        return "the dialog did not see the pointer over its grid";
    const Point from = RowCentre(grid.GridList, 4), to = RowCentre(grid.GridList, 1);
    // Each later check needs the drag, then the drop.
    const std::string dropChecks = "the rows' order, the names beside, the mouse given back";
    const std::string afterPress = "; not run: the mouse held, the picture, " + dropChecks,
                      afterDrop = "; not run: " + dropChecks;
    if (!look::PressAndDrag(from, to, 1)) return "xdotool could not press" + afterPress;
    if (!grid.Dragging()) return "the grid did not start a row drag" + afterPress;
    std::string faults;
    if (!(GetCapture() == grid)) faults += "\n  the grid does not hold the mouse while dragging";
    if (!look::SavePicture(dialog, png)) faults += "\n  no picture while dragging";
    if (!look::Release(1)) return faults + "\n  xdotool could not let go" + afterDrop;
    if (!WaitUntil([&] { return !grid.Dragging(); })) return faults + "\n  the release did not reach the grid" + afterDrop;
    // After the drop each check runs, whatever the one before found.
    const std::vector<int> order(grid.RowOrder.begin(), grid.RowOrder.begin() + 6);
    if (order != std::vector<int>{0, 4, 1, 2, 3, 5}) {
        faults += "\n  the rows' order is";
        for (int p : order)
            faults += " " + std::to_string(p);
    }
    if (dialog.FlatPanel()->RowList.GetItemText(1, 0) != L"P4") faults += "\n  the names beside the grid did not follow";
    if (GetCapture().IsValid()) faults += "\n  the mouse was not given back";
    return faults;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "certificate_drag_look");
    if (!folder) return 2;
    const look::ReportFolders folders({"Zell_Config.xml"});
    const fs::path& files = folders.files;
    WriteTerrestrialFile(files / "ter.dl");
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    if (!look::StartDisplay(argc, argv, "certificate_drag_look")) return 1;
    settings.LoadLanguage(L"English");
    std::string failure;
    {
        ax::CAX4ZellDlg dialog(nullptr);
        dialog.SourceFolder = ax::FromPath(files);
        dialog.FileList = L"ter.dl;";
        std::thread user([&] {
            failure = Drive(dialog, *folder / "certificate_drag.png");
            dialog.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        user.join();
    }
    ax::ui::wx::Stop();
    g_pXmlGlobalObj = nullptr;
    if (!failure.empty()) {
        std::fprintf(stderr, "certificate_drag_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("certificate_drag_look: %s\n", (*folder / "certificate_drag.png").c_str());
    return 0;
}
