// The manual page's Browse in the real window under a window manager: the file dialog carries the server
// panel; the user checks the servlet double (which answers slowly: the panel shows its "please wait" text and
// bar meanwhile), selects the second firmware file, downloads it, and once it is unpacked names the unpacked
// folder's ".INI" in the same dialog. The page then shows the file and offers Update. A picture of the dialog
// with its panel (not part of the product).
//   update_browse_look <folder for the PNG files>
// Exit code 0 when the archive was unpacked and the page took its ".INI".
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "look/Answers.h"
#include "look/DayLog.h"
#include "look/FileDialog.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "platform/Text.h"
#include "server/ZipFixture.h"
#include "servers/ServletDouble.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"
#include "update/FirmwarePicker.h"
#include "update/ManualUpdate.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

constexpr int kBrowse = 1000, kFileName = 1020, kUpdate = 1055;
constexpr int kCheckServer = 1, kDownloadToPc = 2, kList = 1034;
constexpr char kTitle[] = "Select firmware  file";

// The shown server panel; an invalid handle while there is none.
Window ShownPanel() {
    for (const Window& w : TopLevelWindows()) {
        std::lock_guard lock(UiLock());
        if (w.GetNode()->templateId == ax::update::MyFileDialogPanel::kTemplate && w.IsWindowVisible()) return w;
    }
    return {};
}

// The X server's rectangle of the window `id`.
Rect Geometry(const std::string& id) {
    std::istringstream shell(Output("xdotool getwindowgeometry --shell " + id));
    int x = 0, y = 0, width = 0, height = 0;
    for (std::string line; std::getline(shell, line);) {
        const int value = std::atoi(line.c_str() + line.find('=') + 1);
        if (line.rfind("X=", 0) == 0) x = value;
        if (line.rfind("Y=", 0) == 0) y = value;
        if (line.rfind("WIDTH=", 0) == 0) width = value;
        if (line.rfind("HEIGHT=", 0) == 0) height = value;
    }
    return {x, y, x + width, y + height};
}

// Whether the part `part` of the screen differs between two of its pictures.
bool Differs(const fs::path& a, const fs::path& b, const Rect& part) {
    const std::string crop = "[" + std::to_string(part.Width()) + "x" + std::to_string(part.Height()) + "+" +
                             std::to_string(part.left) + "+" + std::to_string(part.top) + "]";
    const std::string pixels =
        Output("compare -metric AE '" + a.string() + crop + "' '" + b.string() + crop + "' null: 2>&1");
    return std::atoi(pixels.c_str()) > 20;
}

// Check Server pressed while the server takes its time: the panel shows its "please wait" text and its bar
// before the answer comes (pictures of the screen).
std::string CheckWhileSilent(const Window& panel, const fs::path& pictures) {
    constexpr int kStatus = 1003, kBar = 1010;
    const Rect status = panel.GetDlgItem(kStatus).GetWindowRect(),
               bar = panel.GetDlgItem(kBar).GetWindowRect();
    const fs::path before = pictures / "update_browse_before_check.png",
                   during = pictures / "update_browse_checking.png";
    const auto picture = [](const fs::path& png) {
        return std::system(("import -window root '" + png.string() + "'").c_str()) == 0;
    };
    if (!picture(before)) return "no picture of the screen";
    if (!ClickInNativeDialog(panel.GetDlgItem(kCheckServer))) return "Check Server could not be pressed";
    const ListBox list = panel.Item<ListBox>(kList);
    // Looked at until the text and the bar show, or the list came in first.
    bool shown = false;
    WaitUntil(
        [&] {
            shown = picture(during) && list.GetCount() == 0 && Differs(before, during, status) &&
                    Differs(before, during, bar);
            return shown || list.GetCount() != 0;
        },
        std::chrono::seconds(30));
    if (!shown) return "Check Server shows no text and no bar while the server is silent";
    return "";
}

std::string Drive(ax::update::Manual_Update& page, const fs::path& pictures, const fs::path& unpacked) {
    // What each step leaves unchecked when it goes wrong: the checks after it need it.
    const std::string afterDownload = "the unpacked archive, the picture of the file dialog, the pick of its "
                                      ".INI and the page's checks after it";
    const std::string afterList = "the pick of the second file, Download to PC, " + afterDownload;
    const std::string afterPanel = "Check Server, " + afterList;
    // The page shown on the X server and left where the window manager placed it; a busy machine can still let
    // the first click go by, and the user clicks again.
    Rect placed;
    if (!WaitUntil([&] {
            const Rect before = std::exchange(placed, page.GetWindowRect());
            return page.IsWindowVisible() && !VisibleWindowId(ax::WideToUtf8(page.GetWindowText())).empty() &&
                   placed == before;
        }))
        return StoppedAt("", "the page did not come up", "Browse, " + afterPanel);
    std::string dialog;
    for (int click = 0; click < 3 && dialog.empty(); ++click) {
        if (!ClickOn(page.GetDlgItem(kBrowse)))
            return StoppedAt("", "Browse could not be pressed", afterPanel);
        WaitUntil([&] { return !(dialog = VisibleWindowId(kTitle)).empty(); }, std::chrono::seconds(20));
    }
    if (dialog.empty()) return StoppedAt("", "the file dialog did not show", afterPanel);
    Window panel;
    if (!WaitUntil([&] { return (panel = ShownPanel()).IsValid(); }))
        return StoppedAt("", "the server panel did not show", afterPanel);
    std::string faults;
    // The panel lies inside the file dialog, both at rest, once the window manager has placed the dialog and
    // the ui thread has heard where (a busy ui thread hears it late).
    Rect outer, inner;
    if (!WaitUntil([&] {
            const Rect before = outer;
            outer = Geometry(dialog);
            OnUi([] {});
            inner = panel.GetWindowRect();
            return outer == before && inner.left >= outer.left && inner.right <= outer.right &&
                   inner.top >= outer.top && inner.bottom <= outer.bottom;
        }))
        AddFault(faults, "the server panel does not lie inside the file dialog");
    if (!FocusWindow(kTitle)) return StoppedAt(faults, "the file dialog takes no keys", afterPanel);
    ListBox list = panel.Item<ListBox>(kList);
    if (panel.GetDlgItem(kDownloadToPc).IsWindowEnabled())
        AddFault(faults, "Download to PC is enabled before a check");
    AddFault(faults, CheckWhileSilent(panel, pictures));
    if (!WaitUntil([&] { return list.GetCount() == 2; }))
        return StoppedAt(faults, "the server's files are not listed", afterList);
    // The second file, picked as a user does: a click into the list, then the key down.
    const Rect rows = list.GetWindowRect();
    if (!PointSeenOver(list, {rows.left + 20, rows.top + 8}) || !Xdotool({"click", "1"}) || !Xdotool({"key", "Down"}))
        return StoppedAt(faults, "the list could not be used", afterList);
    if (!WaitUntil([&] { return list.GetCurSel() == 1; }))
        return StoppedAt(faults, "the second file is not selected", "Download to PC, " + afterDownload);
    if (!WaitUntil([&] { return panel.GetDlgItem(kDownloadToPc).IsWindowEnabled(); }))
        return StoppedAt(faults, "Download to PC is not enabled after the check", afterDownload);
    if (!ClickInNativeDialog(panel.GetDlgItem(kDownloadToPc)))
        return StoppedAt(faults, "Download to PC could not be pressed", afterDownload);
    if (!WaitUntil([&] { return DayLog().find("Successfully downloaded firmware file in Manual Update") !=
                                std::string::npos; }))
        return StoppedAt(faults, "the download did not end well", afterDownload);
    if (!WaitUntil([&] { return panel.GetDlgItem(kCheckServer).IsWindowEnabled(); }))
        AddFault(faults, "Check Server did not come back");
    // The dialog pictured until two pictures in a row agree: the last paint is on the screen.
    const fs::path png = pictures / "update_browse_panel.png", earlier = pictures / "update_browse_panel_earlier.png";
    const auto pictureOf = [&](const fs::path& to) {
        return std::system(("import -window " + dialog + " '" + to.string() + "'").c_str()) == 0;
    };
    const bool steady = pictureOf(png) && WaitUntil(
                                              [&] {
                                                  std::error_code moved;
                                                  fs::rename(png, earlier, moved);
                                                  return pictureOf(png) && !Differs(earlier, png, {0, 0, outer.Width(), outer.Height()});
                                              },
                                              std::chrono::seconds(20));
    fs::remove(earlier);
    if (!steady || wx::PictureLooksBlank(png))
        AddFault(faults, "no picture of the file dialog");
    else
        std::printf("update_browse_look: %s\n", png.c_str());
    const std::string afterPick = "the page's checks after the pick of the .INI";
    if (!fs::exists(unpacked / "update.ini"))
        return StoppedAt(faults, "the archive was not unpacked", afterPick);
    if (!ChooseFile(kTitle, unpacked / "update.ini"))
        return StoppedAt(faults, "the .INI could not be named", afterPick);
    if (!WaitUntil([&] { return page.GetDlgItemText(kFileName) == L"update.ini"; }))
        AddFault(faults, "the page does not show the picked file");
    if (!page.GetDlgItem(kUpdate).IsWindowEnabled()) AddFault(faults, "Update is not enabled");
    if (DayLog().find("File selected : " + (unpacked / "update.ini").string()) == std::string::npos)
        AddFault(faults, "the page did not take the unpacked folder's .INI");
    if (ShownPanel().IsValid()) AddFault(faults, "the panel stays after its dialog closed");
    return faults;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "update_browse_look");
    if (!folder) return 2;
    Installation installation;
    setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1); // the file dialog's icons
    const fs::path work = installation.temp.path() / "work";
    fs::create_directories(work);
    installation.settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_Name = L"X5";
        r.E_FamilyName = L"TALISKA";
    });
    const fs::path zip = work / "FW_B.zip";
    if (!MakeZip(zip, {{"update.ini", "VERSION ID=2.10\r\nNAME=X5\r\nID=42\r\nPATCHFILE=upd.qsx\r\n"},
                       {"upd.qsx", "OPENCOM\r\n"}})) {
        std::fprintf(stderr, "update_browse_look: no firmware archive\n");
        return 1;
    }
    ServletDouble servlets(installation.temp.path(), "{}");
    // The list comes slowly, in pieces.
    servlets.SetTable(
        R"({"/servlet/FirmwareList": {"body": "FW_A.zip<*>FW_B.zip", "chunk": 4, "pause_ms": 2000},
        "/upload/TALISKA/Firmware/FW_B.zip": {"file": ")" +
        zip.string() + R"("},
        "/servlet/FirmwareDownloadCounter": "COUNTED"})");
    std::ofstream(installation.program / "Server.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << servlets.BaseUrl()
        << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<5>/</5><6>FirmwareList</6><7>"
        << servlets.BaseUrl() << "/</7><14>FirmwareDownloadCounter</14>\n</Server>\n";

    std::unique_ptr<Child> wm;
    if (!StartWindowManager(wm, installation.temp.path()))
        return std::fprintf(stderr, "update_browse_look: the window manager did not start\n"), 1;
    if (!StartDisplay(argc, argv, "update_browse_look")) return 1;
    std::string failure = "not run";
    {
        ax::update::Manual_Update page;
        std::thread user([&] {
            failure = Drive(page, *folder, installation.data / "Firmware" / "TALISKA" / "FW_B");
            if (!failure.empty()) {
                std::system(("import -window root '" + (*folder / "update_browse_failure.png").string() + "'").c_str());
                Xdotool({"key", "Escape"}); // a file dialog left open
            }
            page.EndDialog(IDOK);
        });
        page.DoModal();
        user.join();
    }
    wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "update_browse_look: %s\n%s", failure.c_str(), DayLog().c_str());
        return 1;
    }
    return 0;
}
