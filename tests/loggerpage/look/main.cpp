// The data logger page in real windows, in a harness window of the Advanced utilities window's template as
// its host, laid out over the display area by the window's own tab control: the PC list from a folder made
// here, the equipment list after listing the simulated classic instrument on a pty, the progress line as a
// receive writes it; a picture in English and one in Castellano. Then the user's pointer (xdotool) drags an
// equipment file back onto its own list, and onto the PC list in a quick move (not part of the product).
//   loggerpage_look <folder for the PNG files>
// Exit code 0 when both lists are filled, the texts fit their controls and are not cut by the page's edge,
// the pictures are not blank, the dragged row's picture follows the pointer, only the drop on the PC list
// received the file, with the bytes the instrument holds, the pointer still selects in the equipment list
// after it went back to its folder row, each click on a PC file's name or box turns its tick over, a click
// on a name that ticks the first file or unticks the last one offers or takes away the report kinds, and the
// folder dialog of Browse has its title on one line.
#include "foundation/Globals.h"
#include "link/Serial.h"
#include "loggerpage/DataLoggerDlg.h"
#include "look/Answers.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "TaliskaDouble.h"
#include "tools/HostControls.h"
#include "tools/TabControl.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace ax::ui;
using namespace datalogger_ids;
using namespace look;
namespace fs = std::filesystem;

namespace {

constexpr int kHarnessTemplate = 261;
// How long a listing or a receive may take on a busy machine, and the page's answer to a click.
constexpr std::chrono::seconds kBound(60), kResultBound(10);

// A point of a list's empty lower part on the screen.
Point EmptyPartOnScreen(const ListCtrl& list) {
    Point p{list.GetClientRect().Width() / 2, list.GetClientRect().Height() - 30};
    list.ClientToScreen(p);
    return p;
}

// The user's pointer presses on `row`, drags onto `drop` (in small steps, or in a quick `sweep`) and lets go
// there once the screen, pictured into `png`, shows the dragged row there; then, when the drop `receives`,
// answers the box that ends the receive. Runs beside the ui thread.
std::string DragWithPointer(CDataLoggerDlg& page, Point row, Point drop, bool sweep, bool receives,
                            const fs::path& png) {
    if (!PointAt(page.Item<ListCtrl>(kEquipmentList), row))
        return "the window did not see the pointer over the row";
    if (!(sweep ? PressAndSweep(row, drop, 1) : PressAndDrag(row, drop, 1))) return "xdotool could not press";
    if (!WaitUntil([&] { return GetCapture() == page; }, std::chrono::seconds(20))) {
        Release(1);
        return "the pointer does not begin a drag";
    }
    const bool pictured = DragPictureAt(drop, png);
    if (!Release(1)) return "xdotool could not let go";
    std::string fault;
    if (!WaitUntil([&] { return !GetCapture().IsValid(); }, std::chrono::seconds(20)))
        fault = "the release does not end the drag";
    else if (!pictured)
        fault = "no picture of the dragged row at the pointer";
    else
        std::printf("loggerpage_look: %s\n", png.c_str());
    // The box that ends a receive is answered whatever went wrong before, so that the steps after run.
    const std::string done = look::ShownText(100);
    if (receives && !WaitUntil([&] { return AnswerBox(done); }, std::chrono::seconds(30)))
        AddFault(fault, "the drop on the PC list received nothing");
    return fault;
}

// An equipment file dragged with the user's pointer: dropped back on the equipment list it does nothing,
// dropped on the PC list it is received as Send to PC does, byte for byte into the PC folder, also when the
// hand leaves the row in its first move.
std::string DragToPc(CDataLoggerDlg& page, const fs::path& folder, const fs::path& received, const std::string& bytes) {
    ListCtrl equipment = page.Item<ListCtrl>(kEquipmentList);
    const int index = equipment.FindItem(received.stem().wstring());
    if (index < 0) return "no row " + received.stem().string();
    Rect bounds;
    equipment.GetItemRect(index, bounds, LVIR_BOUNDS);
    Point row{bounds.left + 30, (bounds.top + bounds.bottom) / 2};
    equipment.ClientToScreen(row);
    const struct {
        int onto;
        bool sweep;
        const char* png;
    } drops[] = {{kEquipmentList, false, "datalogger_page_drag_back.png"},
                 {kPcList, true, "datalogger_page_drag.png"}};
    for (const auto& drop : drops) {
        const bool receives = drop.onto == kPcList;
        const Point onto = EmptyPartOnScreen(page.Item<ListCtrl>(drop.onto));
        const std::string fault = AsUser<std::string>(
            [&] { return DragWithPointer(page, row, onto, drop.sweep, receives, folder / drop.png); });
        if (!fault.empty()) return fault;
        if (!WaitPumping([&] { return !page.IsBusy(); }, kBound)) return "the receive does not end";
        if (fs::exists(received) != receives) return receives ? "nothing received" : "a drop back received a file";
    }
    return ax::ReadWholeFile(received) == bytes ? "" : "the received file is not the equipment's";
}

// With the user's pointer: a file clicked, ".." double-clicked (the list goes back to its one folder row), then
// that row clicked, which selects it.
std::string ClickAfterGoingUp(CDataLoggerDlg& page) {
    ListCtrl equipment = page.Item<ListCtrl>(kEquipmentList);
    const auto rowOnScreen = [&](int i) {
        Rect row;
        equipment.GetItemRect(i, row, LVIR_BOUNDS);
        Point centre{row.left + 30, (row.top + row.bottom) / 2};
        equipment.ClientToScreen(centre);
        return centre;
    };
    const auto clicked = [&](int i, bool twice) {
        const Point row = rowOnScreen(i);
        return AsUser<bool>([&] { return ClickOn(equipment, row, twice); });
    };
    const auto selects = [&](int i) {
        return WaitPumping([&] { return equipment.GetNextItem(-1, LVNI_SELECTED) == i; }, kBound);
    };
    if (!clicked(2, false) || !selects(2)) return "a click does not select a file";
    if (!clicked(0, true) || !WaitPumping([&] { return equipment.GetItemCount() == 1; }, kBound))
        return "\"..\" does not go back to the folder row";
    if (!clicked(0, false) || !selects(0)) return "a click on the folder row left does not select it";
    return "";
}

// With the user's pointer on a PC file: each click on its name turns its tick over, as does each click on its
// box, on the box's left or right part (the toolkit draws it 16 pixels wide, 5 in from the row's edge).
std::string TicksByClicks(CDataLoggerDlg& page) {
    ListCtrl pc = page.Item<ListCtrl>(kPcList);
    constexpr int kRow = 1;
    const struct {
        int x;
        const char* where;
    } clicks[] = {
        {60, "on its name"}, {60, "again on its name"}, {8, "on its box"}, {18, "on its box's right part"}};
    for (const auto& click : clicks) {
        Rect row;
        pc.GetItemRect(kRow, row, LVIR_BOUNDS);
        Point at{row.left + click.x, (row.top + row.bottom) / 2};
        pc.ClientToScreen(at);
        const bool before = pc.GetCheck(kRow);
        // Kept apart from the click before, so that the two make no double click.
        if (!AsUser<bool>([&] { return SingleClickOn(pc, at); })) return "the list did not see the pointer";
        if (!WaitPumping([&] { return pc.GetCheck(kRow) != before; }, kResultBound))
            return std::string("a click ") + click.where +
                   (before ? " leaves its tick" : " does not tick it");
    }
    return "";
}

// With the user's pointer on the PC file names, none ticked before: the click that ticks the first file offers
// the report kinds ("Generate Report"), the click that unticks the last one takes them away.
std::string ReportFollowsNameClicks(CDataLoggerDlg& page) {
    ListCtrl pc = page.Item<ListCtrl>(kPcList);
    for (int i = 0; i < pc.GetItemCount(); ++i)
        pc.SetCheck(i, false);
    constexpr int kRow = 1;
    for (const bool ticks : {true, false}) {
        Rect row;
        pc.GetItemRect(kRow, row, LVIR_BOUNDS);
        Point name{row.left + 60, (row.top + row.bottom) / 2};
        pc.ClientToScreen(name);
        if (!AsUser<bool>([&] { return SingleClickOn(pc, name); })) return "the list did not see the pointer";
        WaitPumping(
            [&] {
                return pc.GetCheck(kRow) == ticks && page.GetDlgItem(kReportList).IsWindowEnabled() == ticks;
            },
            kResultBound);
        if (pc.GetCheck(kRow) != ticks) return "a click on a file's name does not turn its tick over";
        if (page.GetDlgItem(kReportList).IsWindowEnabled() != ticks)
            return ticks ? "a click on a name ticks the first file, and Generate Report stays greyed"
                         : "a click on a name unticks the last file, and Generate Report stays offered";
    }
    return "";
}

// With the user's pointer on Browse: the folder dialog's title, whose text holds line feeds, comes to the X
// server with a blank for each of them, so that the title bar draws no box in their place.
std::string FolderTitleOnOneLine(CDataLoggerDlg& page) {
    const std::wstring expected =
        L"Default Path : " + page.GetDlgItemText(kFolder) + L"  " + g_pXmlGlobalObj->GetLanguageText(579);
    const Window browse = page.GetDlgItem(kBrowse);
    return AsUser<std::string>([&]() -> std::string {
        if (!ClickOn(browse)) return "the window did not see the pointer over Browse";
        ShownWindow dialog;
        if (!WaitUntil(
                [&] {
                    for (const ShownWindow& window : ShownWindows())
                        if (window.title.rfind("Default Path : ", 0) == 0) dialog = window;
                    return !dialog.id.empty();
                },
                std::chrono::seconds(20)))
            return "Browse showed no folder dialog";
        const std::string& title = dialog.title;
        if (!GiveKeys(dialog.id) || !Xdotool({"key", "Escape"}))
            return "the folder dialog could not be closed";
        return title == ax::WideToUtf8(expected) ? "" : "the folder dialog is titled \"" + title + "\"";
    });
}

std::string Drive(const fs::path& folder, const fs::path& received, const std::string& bytes) {
    CDataLoggerDlg* page = nullptr;
    // The checks with the user's pointer, each from the page as it stands: a fault in one leaves the next
    // ones to run.
    const struct {
        const char* name;
        std::function<std::string()> check;
    } pointerChecks[] = {
        {"the drags to the PC list", [&] { return DragToPc(*page, folder, received, bytes); }},
        {"the click after going up", [&] { return ClickAfterGoingUp(*page); }},
        {"the ticks by clicks", [&] { return TicksByClicks(*page); }},
        {"Generate Report after name clicks", [&] { return ReportFollowsNameClicks(*page); }},
        {"the folder dialog's title", [&] { return FolderTitleOnOneLine(*page); }}};
    // What a page that never shows the equipment's files leaves unchecked.
    const auto unlisted = [&](const std::string& fault) {
        return StoppedAt("", fault, "the pictures, " + NamesFrom(pointerChecks, 0), "\n");
    };
    Dialog harness(kHarnessTemplate);
    RegisterToolsTab(kDataLoggerTab, [] { return std::make_unique<CDataLoggerDlg>(); });
    Ctab tabs;
    if (!harness.Create(kHarnessTemplate, nullptr) || !harness.SubclassDlgItem(host_ids::kTabs, tabs))
        return unlisted("the page does not open");
    tabs.CreatePages(harness);
    page = &static_cast<CDataLoggerDlg&>(tabs.Page(kDataLoggerTab));
    harness.MoveWindow(40, 40, harness.GetWindowRect().Width(), harness.GetWindowRect().Height());
    harness.ShowWindow(SW_SHOW);
    tabs.SetCurSel(kDataLoggerTab);
    tabs.LayOutPages();
    ListCtrl equipment = page->Item<ListCtrl>(kEquipmentList);
    equipment.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    page->OnEquipmentListDblClk(0);
    if (!WaitPumping([&] { return !page->IsBusy(); }, kBound) || equipment.GetItemCount() < 3)
        return unlisted("the equipment's files are not listed");
    if (page->Item<ListCtrl>(kPcList).GetItemCount() < 2) return unlisted("the PC list is empty");
    page->Item<ListCtrl>(kPcList).SetCheck(0, true);
    std::string failure;
    for (const wchar_t* language : {L"English", L"Castellano"}) {
        g_pXmlGlobalObj->LoadLanguage(language);
        ShowNotified(*page, false);
        ShowNotified(*page, true);
        page->OnEquipmentListDblClk(0);
        if (!WaitPumping([&] { return !page->IsBusy(); }, kBound))
            failure += ax::WideToUtf8(language) + ": the listing does not end\n";
        // The longest progress line, that of a main file's second child file.
        page->SetDlgItemText(kProgress, g_pXmlGlobalObj->GetLanguageText(116) + L" FIBRE.xml(2 of 2)");
        // The faults once the toolkit has laid the new line out, or as they stand then.
        std::vector<std::string> faults;
        WaitPumping([&] { return (faults = wx::LayoutFaults(harness)).empty(); }, kResultBound);
        for (const std::string& fault : faults)
            failure += ax::WideToUtf8(language) + ": " + fault + "\n";
        const fs::path png = folder / ("datalogger_page_" + ax::WideToUtf8(language) + ".png");
        if (!PictureShowing(harness, png))
            failure += "no picture " + png.string() + "\n";
        else
            std::printf("loggerpage_look: %s\n", png.c_str());
    }
    const std::string done = look::ShownText(100);
    for (std::size_t i = 0; i < std::size(pointerChecks); ++i) {
        AddFault(failure, pointerChecks[i].check(), "\n");
        // A receive still under way, or its box left open, holds the page from the pointer.
        if ((page->IsBusy() || !VisibleWindowId(done).empty()) && i + 1 < std::size(pointerChecks))
            return StoppedAt(failure, std::string("the page is held after ") + pointerChecks[i].name,
                             NamesFrom(pointerChecks, i + 1), "\n");
    }
    harness.DestroyWindow();
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "loggerpage_look");
    if (!folder) return 2;
    Installation installation;
    const fs::path equipment = installation.temp.path() / "eq";
    for (const char* name : {"ROOF_TER", "DISH_19E"})
        Put(equipment / "FI0A" / name, "data");
    // The file dragged to the PC: bytes of every value, so that any change on the way shows.
    std::string bytes(2000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    Put(equipment / "FI0A" / "BASEMENT", bytes);
    for (const char* name : {"roof_ter.dl", "dish_19e.dl"})
        Put(installation.data / "Files" / name, "data");

    auto instrument = loggerpage_look::ServeTaliskaDouble(equipment);
    loggerpage_look::DetectedOnPty(installation.settings, *instrument);
    if (!StartDisplay(argc, argv, "loggerpage_look")) return 1;
    const std::string failure = Drive(*folder, installation.data / "Files" / "BASEMENT.dl", bytes);
    wx::Stop();
    g_SerialPort.Close();
    instrument->Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "loggerpage_look: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
