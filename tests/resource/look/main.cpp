// The resource window in real windows with its three lists filled: the SERVER list from the FTP double, the
// PC list from a store built here, the EQUIPMENT list after detecting the simulator on a pty; a picture in
// English and one in Castellano. Then the user's pointer (xdotool) drags a file from the EQUIPMENT list onto
// the PC list and another from the PC list onto the EQUIPMENT list (not part of the product).
//   resource_look <folder for the PNG files>
// Exit code 0 when every list is filled, the pictures are not blank, the dragged rows' picture follows the
// pointer and each drop brought the file's bytes where it went: into the store and into the simulator, the
// captions beside the progress bar show whole in both languages, so does the caption of a receive the
// instrument refuses, and a PC row deleted under its tip leaves no tip behind.
#include "app/Ardelux40Dlg.h"
#include "foundation/Globals.h"
#include "look/Answers.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "platform/Files.h"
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
#include <functional>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

using namespace ax::ui;
using namespace resource_ids;
using namespace look;
namespace fs = std::filesystem;

namespace {

// The centre of a list's row with that text on the screen; nothing when the list has no such row.
std::optional<Point> RowOnScreen(const ListCtrl& list, const std::wstring& text) {
    return OnUi<std::optional<Point>>([&]() -> std::optional<Point> {
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItemText(i, 0) != text) continue;
            Rect row;
            list.GetItemRect(i, row, LVIR_BOUNDS);
            Point centre{row.left + 30, (row.top + row.bottom) / 2};
            list.ClientToScreen(centre);
            return centre;
        }
        return std::nullopt;
    });
}

// A point of a list's empty lower part on the screen.
Point EmptyPartOnScreen(const ListCtrl& list) {
    return OnUi<Point>([&] {
        const Rect area = list.GetClientRect();
        Point p{area.Width() / 2, area.Height() - 40};
        list.ClientToScreen(p);
        return p;
    });
}

// Drags the row `text` of list `from` onto the empty part of list `onto` with the user's pointer and lets go;
// then waits for the transfer the drop started. Fails when the drag shows no picture of the row.
std::string DragRow(Resource_Update& page, int from, const std::wstring& text, int onto, const fs::path& png) {
    ListCtrl source = page.Item<ListCtrl>(from), target = page.Item<ListCtrl>(onto);
    const std::optional<Point> row = RowOnScreen(source, text);
    if (!row) return "no row " + ax::WideToUtf8(text);
    const Point drop = EmptyPartOnScreen(target);
    if (!PointAt(source, *row)) return "the window did not see the pointer over " + ax::WideToUtf8(text);
    if (!PressAndDrag(*row, drop, 1)) return "xdotool could not press";
    if (!WaitUntil([&] { return page.Dragging; }, std::chrono::seconds(5))) {
        Release(1);
        return "dragging " + ax::WideToUtf8(text) + " does not begin a drag";
    }
    const bool pictured = DragPictureAt(drop, png);
    if (!Release(1)) return "xdotool could not let go";
    if (!WaitUntil([&] { return !page.Dragging; }, std::chrono::seconds(5))) return "the release did not end the drag";
    if (!pictured) return "no picture of the dragged row " + ax::WideToUtf8(text) + " at the pointer";
    std::printf("resource_look: %s\n", png.c_str());
    if (!WaitUntil([&] { return page.WorkerRunning(); }, std::chrono::seconds(5)))
        return "the drop of " + ax::WideToUtf8(text) + " started nothing";
    return "";
}

// Waits for the transfer to end, answering the boxes it shows as a user would; how many there were.
int BoxesUntilTheEnd(Resource_Update& page) {
    int boxes = 0;
    WaitUntil([&] {
        for (const int caption : {99, 101})
            if (AnswerBox(ax::WideToUtf8(g_pXmlGlobalObj->GetLanguageText(caption)))) ++boxes;
        return !page.WorkerRunning();
    });
    return boxes;
}

// The PC list's last row (a site archive), rested on with the pointer until its tip shows, is deleted with the
// Delete key and the question answered; the pointer rests where the row was, and no tip naming it comes back,
// not even when the list is entered again from under the question.
std::string DeleteUnderTheTip(Resource_Update& page) {
    ListCtrl pc = page.Item<ListCtrl>(kPcList);
    OnUi([&] {
        page.ResetPcList();
        page.NavigatePcList(L"PC");
        page.NavigatePcList(L"Sat");
    });
    const std::wstring last = OnUi<std::wstring>([&] { return pc.GetItemText(pc.GetItemCount() - 1, 0); });
    const std::optional<Point> row = RowOnScreen(pc, last);
    const std::string name = ax::WideToUtf8(last);
    if (!row || last == L"..") return "the PC list shows no file";
    if (!ClickOn(pc, *row)) return "the PC list could not be clicked";
    bool tip = false;
    for (int step = 0; step < 4 && !tip; ++step) {
        MoveTo({row->x + 1 + step % 2, row->y});
        tip = WaitUntil(TipShown, std::chrono::seconds(5));
    }
    if (!tip) return name + " shows no tip";
    if (!Xdotool({"key", "Delete"})) return "the Delete key could not be pressed";
    const std::string confirm = look::ShownText(74);
    // A box that comes up under the resting pointer and goes from under it enters the list anew, no motion.
    std::string box;
    if (!WaitUntil([&] { return !(box = VisibleWindowId(confirm)).empty(); })) return "the deletion was not asked";
    if (!Xdotool({"windowmove", "--sync", box, std::to_string(row->x - 20), std::to_string(row->y - 20)}))
        return "the question could not be moved under the pointer";
    if (!AnswerBox(confirm)) return "the question could not be answered";
    if (!WaitUntil([&] { return !RowOnScreen(pc, last); }, std::chrono::seconds(10)))
        return name + " is still listed";
    // Time for a tip that must not come: the pointer rests still, and a tip the toolkit still meant to show
    // would show within it.
    for (int wait = 0; wait < 10; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (TipShown()) return "a tip still names the deleted " + name;
    }
    return "";
}

// Opens the EQUIPMENT list's row `row` as a double click does, and waits until the listing shows `shown`.
bool OpenEquipmentRow(Resource_Update& page, const std::wstring& row, const std::wstring& shown) {
    ListCtrl equipment = page.Item<ListCtrl>(kEquipmentList);
    OnUi([&] {
        equipment.SetItemState(-1, 0, LVIS_SELECTED);
        for (int i = 0; i < equipment.GetItemCount(); ++i)
            if (equipment.GetItemText(i, 0) == row)
                equipment.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        page.StartWorker(L"EqListing");
    });
    return WaitUntil([&] { return !page.WorkerRunning() && RowOnScreen(equipment, shown); });
}

class SimulatorPorts : public MainWindowServices {
public:
    void EnumerateEquipmentPorts(CArdelux40Dlg& window) override {
        g_strPortList = port + L"(TALISKA)";
        window.DetectedPortCount = 1;
    }
    std::wstring port;
};

// EQUIPMENT onto PC receives the instrument's data logger file into the store; PC onto EQUIPMENT sends the
// store's own to the instrument.
std::string DragBothWays(Resource_Update& page, const fs::path& folder, const fs::path& store,
                         const fs::path& instrument, const std::string& theirs, const std::string& mine) {
    OnUi([&] {
        page.ResetPcList();
        page.NavigatePcList(L"PC");
        page.NavigatePcList(L"Datalogger");
    });
    if (!OpenEquipmentRow(page, L"Datalogger", L"TOWER.DL")) return "the instrument's data logger files are not listed";
    if (std::string fault = DragRow(page, kEquipmentList, L"TOWER.DL", kPcList, folder / "resource_drag_to_pc.png");
        !fault.empty())
        return fault;
    if (const int boxes = BoxesUntilTheEnd(page); boxes != 0) return std::to_string(boxes) + " boxes on a receive";
    if (!FolderHolds(store / "TALISKA" / "Datalogger", theirs)) return "the received file is not in the store";
    if (std::string fault = DragRow(page, kPcList, L"roof.dl", kEquipmentList, folder / "resource_drag_to_eq.png");
        !fault.empty())
        return fault;
    // One box: the file went to the instrument.
    if (const int boxes = BoxesUntilTheEnd(page); boxes != 1) return std::to_string(boxes) + " boxes on a send";
    if (!FolderHolds(instrument, mine)) return "the sent file did not reach the instrument";
    return "";
}

// "Equipment to PC" pressed on a file the instrument refuses: while the failure's box is up, the caption left of
// the progress bar says that the transfer failed, whole on its line, in both languages.
std::string FailedReceiveCaption(Resource_Update& page, sim::Simulator& instrument, const fs::path& folder) {
    instrument.AddFault(sim::Fault::Parse("nak@cmd=MAST"));
    ListCtrl equipment = page.Item<ListCtrl>(kEquipmentList);
    for (const wchar_t* language : {L"English", L"Castellano"}) {
        g_pXmlGlobalObj->LoadLanguage(language);
        OnUi([&] {
            page.ApplyLanguageTexts();
            page.ResetEquipmentList();
        });
        if (!OpenEquipmentRow(page, L"Equipment", L"Datalogger") || !OpenEquipmentRow(page, L"Datalogger", L"MAST.DL"))
            return "the instrument's data logger files are not listed";
        const std::optional<Point> row = RowOnScreen(equipment, L"MAST.DL");
        if (!row || !ClickOn(equipment, *row) || !ClickOn(page.GetDlgItem(kEquipmentToPc)))
            return "Equipment to PC could not be pressed";
        const std::string box = look::ShownText(99);
        if (!WaitUntil([&] { return !VisibleWindowId(box).empty(); })) return "the refused receive shows no box";
        // The ui thread serves the box meanwhile: the caption is read as it stands, and measured once it is gone.
        const std::wstring caption = page.GetDlgItemText(kProgressCaption);
        AnswerBox(box);
        if (!WaitUntil([&] { return !page.WorkerRunning(); })) return "the refused receive does not end";
        const std::wstring expected =
            g_pXmlGlobalObj->GetLanguageText(58) + L"  " + g_pXmlGlobalObj->GetLanguageText(108);
        if (caption != expected) return "the refused receive's caption reads " + ax::WideToUtf8(caption);
        OnUi([&] { page.SetDlgItemText(kProgressCaption, caption); });
        for (const std::string& fault : OnUi<std::vector<std::string>>([&] { return wx::LayoutFaults(page); }))
            if (fault.find("control " + std::to_string(kProgressCaption)) != std::string::npos)
                return "the refused receive's caption does not fit: " + fault;
        const fs::path png = folder / ("resource_failed_receive_" + ax::WideToUtf8(language) + ".png");
        if (!SavePicture(page, png)) return "no picture " + png.string();
        std::printf("resource_look: %s\n", png.c_str());
    }
    instrument.ClearFaults();
    return "";
}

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
        // Every caption the window puts beside the progress bar shows whole.
        const auto text = [](int number) { return g_pXmlGlobalObj->GetLanguageText(number); };
        for (const std::wstring& caption :
             {text(116) + L" BIG.PNG", text(59) + L" " + text(18), text(107) + L" " + text(117) + L"( 3 )",
              text(121) + L" 9999"}) {
            page.SetDlgItemText(kProgressCaption, caption);
            for (const std::string& fault :
                 OnUi<std::vector<std::string>>([&] { return wx::LayoutFaults(page); }))
                if (fault.find("control " + std::to_string(kProgressCaption)) != std::string::npos)
                    return "a caption does not fit: " + fault;
        }
        // The picture is taken once the toolkit has handled the paints pending.
        page.SetDlgItemText(kProgressCaption, text(116) + L" BIG.PNG");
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
    Put(data / "Resource" / "TALISKA/Sat/my_dish.can", "local");
    Put(data / "Resource" / "TALISKA/Sat/SITE1.zip", "site");

    // Data logger files of the instrument and of the store, to be dragged the other way each.
    std::string theirs(3000, '\0'), mine(1500, '\0');
    for (size_t i = 0; i < theirs.size(); ++i)
        theirs[i] = static_cast<char>(i * 7 + i / 256);
    for (size_t i = 0; i < mine.size(); ++i)
        mine[i] = static_cast<char>(255 - i * 3);
    Put(data / "Resource" / "TALISKA" / "Datalogger" / "roof.dl", mine);
    const fs::path unit = installation.temp.path() / "unit";
    Put(unit / "FI0A" / "TOWER.DL", theirs);
    Put(unit / "FI0A" / "MAST.DL", mine);

    FtpDouble ftp(store, "reader", "s3cret");
    WriteServerXml(program, ftp.Address(), "reader", "s3cret");
    sim::Options options;
    options.profile = sim::Profile::Load(fs::path(ARDELUX_SOURCE_DIR) / "tests/simulator/profiles/taliska.profile");
    options.folder = unit;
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
            const std::pair<const char*, std::function<std::string()>> steps[] = {
                {"the window", [&] { return Drive(page, *folder); }},
                {"the drags", [&] { return DragBothWays(page, *folder, data / "Resource", unit, theirs, mine); }},
                {"the failed receive", [&] { return FailedReceiveCaption(page, *instrument, *folder); }},
                {"the deletion", [&] { return DeleteUnderTheTip(page); }}};
            // Each step runs whatever the one before found.
            failure.clear();
            for (const auto& [name, step] : steps) {
                if (std::string fault = step(); !fault.empty()) {
                    failure += std::string("\n  ") + name + ": " + fault;
                    instrument->ClearFaults();
                }
                BoxesUntilTheEnd(page); // a step that failed half-way may have left a transfer and its box
            }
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
