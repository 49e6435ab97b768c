// The data logger page in real windows, in a harness window of the Advanced utilities window's template as
// its host, laid out over the display area by the window's own tab control: the PC list from a folder made
// here, the equipment list after listing the simulated classic instrument on a pty, the progress line as a
// receive writes it; a picture in English and one in Castellano (not part of the product).
//   loggerpage_look <folder for the PNG files>
// Exit code 0 when both lists are filled, the texts fit their controls and are not cut by the page's edge, the
// pictures are not blank and the pointer still selects in the equipment list after it went back to its folder
// row.
#include "foundation/Globals.h"
#include "link/Serial.h"
#include "loggerpage/DataLoggerDlg.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "tools/HostControls.h"
#include "tools/TabControl.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

using namespace ax::ui;
using namespace datalogger_ids;
using namespace look;
namespace fs = std::filesystem;

namespace {

constexpr int kHarnessTemplate = 261;

bool SettleUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        wx::Settle(100);
    }
    return true;
}

// Two equipment rows dragged over the PC list, as the list's begin-drag notice starts it: their picture
// follows the pointer; the drop back on the equipment list does nothing.
std::string DragPicture(CDataLoggerDlg& page, const Window& harness, const fs::path& folder) {
    ListCtrl equipment = page.Item<ListCtrl>(kEquipmentList);
    for (int row : {1, 2})
        equipment.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    Rect row;
    equipment.GetItemRect(1, row, LVIR_BOUNDS);
    Notify begin;
    begin.id = kEquipmentList;
    begin.code = LVN_BEGINDRAG;
    begin.item = 1;
    begin.point = {row.left + 30, row.top + row.Height() / 2};
    page.SendMessage(WM_NOTIFY, kEquipmentList, reinterpret_cast<LPARAM>(&begin));
    if (GetCapture() != page) return "the drag does not begin";
    const auto pointInPage = [&](int listId, Point client) {
        page.Item<ListCtrl>(listId).ClientToScreen(client);
        page.ScreenToClient(client);
        return MAKELPARAM(client.x, client.y);
    };
    page.SendMessage(WM_MOUSEMOVE, 0, pointInPage(kPcList, {60, 90}));
    wx::Settle(300);
    const fs::path png = folder / "datalogger_page_drag.png";
    if (!wx::SaveScreenshot(harness, png) || wx::PictureLooksBlank(png)) return "no picture " + png.string();
    std::printf("loggerpage_look: %s\n", png.c_str());
    page.SendMessage(WM_LBUTTONUP, 0, pointInPage(kEquipmentList, {60, 150}));
    return GetCapture().IsValid() || page.IsBusy() ? "the drop does not end the drag" : "";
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
    const auto selects = [&](int i) {
        return SettleUntil([&] { return equipment.GetNextItem(-1, LVNI_SELECTED) == i; });
    };
    if (!Click(rowOnScreen(2)) || !selects(2)) return "a click does not select a file";
    if (!Click(rowOnScreen(0), true) || !SettleUntil([&] { return equipment.GetItemCount() == 1; }))
        return "\"..\" does not go back to the folder row";
    wx::Settle(300);
    if (!Click(rowOnScreen(0)) || !selects(0)) return "a click on the folder row left does not select it";
    return "";
}

std::string Drive(const fs::path& folder) {
    Dialog harness(kHarnessTemplate);
    RegisterToolsTab(kDataLoggerTab, [] { return std::make_unique<CDataLoggerDlg>(); });
    Ctab tabs;
    if (!harness.Create(kHarnessTemplate, nullptr) || !harness.SubclassDlgItem(host_ids::kTabs, tabs))
        return "the page does not open";
    tabs.CreatePages(harness);
    auto& page = static_cast<CDataLoggerDlg&>(tabs.Page(kDataLoggerTab));
    harness.MoveWindow(40, 40, harness.GetWindowRect().Width(), harness.GetWindowRect().Height());
    harness.ShowWindow(SW_SHOW);
    tabs.SetCurSel(kDataLoggerTab);
    tabs.LayOutPages();
    ListCtrl equipment = page.Item<ListCtrl>(kEquipmentList);
    equipment.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    page.OnEquipmentListDblClk(0);
    if (!SettleUntil([&] { return !page.IsBusy(); }) || equipment.GetItemCount() < 3)
        return "the equipment's files are not listed";
    if (page.Item<ListCtrl>(kPcList).GetItemCount() < 2) return "the PC list is empty";
    page.Item<ListCtrl>(kPcList).SetCheck(0, true);
    std::string failure;
    for (const wchar_t* language : {L"English", L"Castellano"}) {
        g_pXmlGlobalObj->LoadLanguage(language);
        ShowNotified(page, false);
        ShowNotified(page, true);
        page.OnEquipmentListDblClk(0);
        if (!SettleUntil([&] { return !page.IsBusy(); })) return "the listing does not end";
        // The longest progress line, that of a main file's second child file.
        page.SetDlgItemText(kProgress, g_pXmlGlobalObj->GetLanguageText(116) + L" FIBRE.xml(2 of 2)");
        wx::Settle(500);
        for (const std::string& fault : wx::LayoutFaults(harness))
            failure += ax::WideToUtf8(language) + ": " + fault + "\n";
        const fs::path png = folder / ("datalogger_page_" + ax::WideToUtf8(language) + ".png");
        if (!wx::SaveScreenshot(harness, png) || wx::PictureLooksBlank(png)) return "no picture " + png.string();
        std::printf("loggerpage_look: %s\n", png.c_str());
    }
    if (const std::string fault = DragPicture(page, harness, folder); !fault.empty()) return fault;
    if (const std::string fault = ClickAfterGoingUp(page); !fault.empty()) return fault;
    harness.DestroyWindow();
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "loggerpage_look");
    if (!folder) return 2;
    Installation installation;
    const fs::path equipment = installation.temp.path() / "eq";
    for (const char* name : {"ROOF_TER", "DISH_19E", "BASEMENT"})
        Put(equipment / "FI0A" / name, "data");
    for (const char* name : {"roof_ter.dl", "dish_19e.dl"})
        Put(installation.data / "Files" / name, "data");

    sim::Options options;
    options.profile = sim::Profile::Load(fs::path(ARDELUX_SOURCE_DIR) / "tests/simulator/profiles/taliska.profile");
    options.folder = equipment;
    auto instrument = sim::Simulator::OnPty(options);

    installation.settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_Name = L"TALISKA-HD QSX";
        r.E_FamilyID = L"60";
        r.E_FileFormat = L"BINARY";
        r.CommandType = 0;
        r.BaudRate = 115200;
        r.E_ComPort = ax::AnsiToWide(instrument->SlavePath());
    });
    if (!StartDisplay(argc, argv, "loggerpage_look")) return 1;
    const std::string failure = Drive(*folder);
    wx::Stop();
    g_SerialPort.Close();
    instrument->Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "loggerpage_look: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
