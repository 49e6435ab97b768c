// The program under a real window manager (jwm with its tray, started here on the virtual display), the
// tray's Exit chosen with the pointer and the keys while work is under way; it asks or waits, and drops
// nothing the user did not give up. One situation a run, named on the command line:
//   information  the report information dialog with a value typed: the tray's Exit asks whether to stay; Yes
//                keeps the program, the dialog and the value; asked again, No ends the program.
//   mail         a log e-mail confirmed and going out to a mail server that answers each step a second late:
//                the tray's Exit waits until the mail reached the server, tells that it was sent, then ends.
//   box          a box of the main window open (OK only): the tray's Exit chosen under it is not lost; the
//                program ends, under the box or once it is answered, and does not run on.
//   question     the same under a question (Yes and No), which the layer runs apart from other boxes.
//   logger       a data logger file being received from the instrument double, which sends it slowly: the
//                tray's Exit tells to wait until the transfer has finished; after OK the program runs on and
//                the receive writes the whole file; the tray's Exit then ends the program.
//   resource     a file sent slowly to the instrument double from the resource window: the tray's Exit asks
//                whether to cancel the operation; Escape leaves the question up, No keeps the program and the
//                send, which brings the whole file; asked during a second send, Yes ends the program.
//   hidden       the main window hidden in the tray while the program's installer downloads: the tray's Exit
//                asks whether to stop the download, and the main window stays hidden under the question,
//                after No and while Yes ends the program.
//   typed        each of the program's dialogs that take typed text, run as the program runs it, with text
//                typed into a field: the tray's Exit asks (the dialog's own question where it has one); Yes
//                keeps the program, the dialog and the text. Then the tray's Exit ends the program.
//   made         a dialog and a worker thread made here, with no code of their own for the program's end: a
//                text typed into the dialog is asked about (Yes stays, with the text), the running worker
//                tells to wait (the program runs on); once it ended, No to the dialog's question ends the
//                program.
//   tray_exit_look <situation>
// Exit code 0 when the situation holds.
#include "app/Ardelux40App.h"
#include "app/Ardelux40Dlg.h"
#include "app/MenuResources.h"
#include "app/SingleInstance.h"
#include "app/WorkerThread.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "loggerpage/DataLoggerDlg.h"
#include "loggerpage/look/TaliskaDouble.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/Gtk.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/Session.h"
#include "look/Tray.h"
#include "look/WindowManager.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "planeditor/ChannelAttributesDialog.h"
#include "planeditor/PlanAttributesDialog.h"
#include "reports/generic/ReportInfoDlg.h"
#include "reports/ict/ObservationDlg.h"
#include "resource/ResourceFolders.h"
#include "resource/ResourceStore.h"
#include "resource/ResourceWindow.h"
#include "server/UserLogin.h"
#include "servers/SmtpDouble.h"
#include "simulator/Simulator.h"
#include "tools/SendEmail.h"
#include "tools/TabControl.h"
#include "tools/ToolsHost.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace look;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// What the program's end must find, set by a situation just before the Exit that may end it: its faults,
// empty when it holds. Unset, the program's end is a fault.
std::mutex g_endLock;
std::function<std::string()> g_endCheck;

void EndMayCome(std::function<std::string()> check) {
    std::lock_guard lock(g_endLock);
    g_endCheck = std::move(check);
}

// The shown question or box titled `title` (UTF-8), awaited up to `bound`; empty when none came up.
std::string ShownBox(const std::string& title, std::chrono::seconds bound = 20s) {
    std::string box;
    WaitUntil([&] { return !(box = VisibleWindowId(title)).empty(); }, bound);
    return box;
}

// Answers the box `box` with `key` once it has the keys, and waits until it went.
bool Answer(const std::string& box, const std::string& title, const char* key) {
    return GiveKeys(box) && Xdotool({"key", key}) &&
           WaitUntil([&] { return VisibleWindowId(title) != box; }, 20s);
}

// --- The report information dialog with a value typed ---

constexpr const char* kTyped = "Shop 7, north mast";

std::string FilledInformation(Window&) {
    // The dialog as the generic report page opens it before its report: no owner.
    GetBackend().Post([] {
        ax::CReportInfoDlg dialog(nullptr);
        dialog.RowCount = ax::CReportInfoDlg::kGenericRows;
        dialog.DoModal();
    });
    Window info;
    if (!WaitUntil([&] {
            info = FindWindow(g_pXmlGlobalObj->GetLanguageText(305));
            return info.IsValid() && ShownOnScreen(info);
        }))
        return "the information dialog did not come up";
    const ListCtrl table = info.Item<ListCtrl>(ax::CReportInfoDlg::kTable);
    const Window editor = info.GetDlgItem(ax::CReportInfoDlg::kEditor);
    Rect cell;
    if (!table.GetSubItemRect(0, 1, cell)) return "the information dialog has no first row";
    Point at{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    table.ClientToScreen(at);
    if (!SingleClickOn(table, at) || !TypeKeys(kTyped, 30))
        return "xdotool could not type into the first row";
    const auto kept = [&] {
        return editor.GetWindowText() == ax::Utf8ToWideLossy(kTyped) ||
               table.GetItemText(0, 1) == ax::Utf8ToWideLossy(kTyped);
    };
    if (!WaitUntil(kept, 10s)) return "the first row does not hold what was typed";

    const std::string question = ShownText(74), stay = ShownText(696);
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen";
    std::string box = ShownBox(question);
    if (box.empty()) return "the tray's Exit asked nothing about the information typed";
    if (const std::string said = MessageBoxText(question); said != stay)
        return "the tray's Exit asked \"" + said + "\", not \"" + stay + "\"";
    if (!Answer(box, question, "alt+y")) return "Yes did not close the question";
    TimeForWhatMustNotCome(); // a second question, which would follow the first one's close at once
    std::string failures;
    if (!VisibleWindowId(question).empty()) AddFault(failures, "the tray's Exit asked on after Yes");
    if (!ShownOnScreen(info) || !kept())
        AddFault(failures, "Yes did not keep the information dialog with the value typed");
    if (!failures.empty()) return failures + "; not run: No ending the program";

    EndMayCome([] { return std::string(); });
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen again";
    if (box = ShownBox(question); box.empty()) return "the tray's second Exit asked nothing";
    if (!Answer(box, question, "alt+n")) return "No did not close the question";
    AwaitProgramEnd();
    return "the program did not end after No";
}

// --- A log e-mail going out ---

constexpr const char* kDescribed = "Unit stops at boot";
// The log e-mail dialog: its template, the address, the description, OK.
constexpr int kEmailTemplate = 321, kAddress = 1020, kDescription = 1084, kOk = 1000;

SmtpDouble* g_mailServer = nullptr;

std::string MailGoingOut(Window& main) {
    const fs::path log = ax::ToPath(g_strDataFolder.Get() + L"/Log/Day.log");
    if (!fs::is_regular_file(log)) std::ofstream(log, std::ios::binary) << "Equipment detected\r\n";
    OnUi([] {
        // No account: the mail goes out without logging in.
        g_pXmlGlobalObj->SetClientValue(L"SendEmail", L"127.0.0.1", L"MailServer");
        SetLogMailPort(g_mailServer->Port());
    });
    Press(main, menu_ids::kEmailLog); // as Help > EMail Log sends it
    Window dialog;
    if (!WaitUntil([&] {
            for (const Window& w : ModalWindows()) {
                bool mail = false;
                {
                    std::lock_guard lock(UiLock());
                    mail = w.GetNode()->templateId == kEmailTemplate;
                }
                if (mail && ShownOnScreen(w)) dialog = w;
            }
            return dialog.IsValid();
        }))
        return "Help > EMail Log showed no e-mail dialog";
    if (!ClickOn(dialog.GetDlgItem(kAddress)) || !TypeKeys("user@shop.test", 30) ||
        !ClickOn(dialog.GetDlgItem(kDescription)) || !TypeKeys(kDescribed, 30) ||
        !ClickOn(dialog.GetDlgItem(kOk)))
        return "xdotool could not fill the e-mail dialog";
    if (!WaitUntil([&] { return !dialog.IsValid() || !dialog.IsWindowVisible(); }))
        return "OK did not end the e-mail dialog";

    // The mail takes seconds to reach the server; the Exit is chosen well before.
    EndMayCome([] {
        return g_mailServer->Message().find(kDescribed) == std::string::npos
                   ? "the program ended before the mail reached the server"
                   : "";
    });
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen";
    if (!g_mailServer->Message().empty())
        return "the mail reached the server before the Exit was chosen: the wait for it was not tried";
    const std::string sent = ShownText(101);
    const std::string box = ShownBox(sent, 60s);
    if (box.empty()) return "no box told the mail was sent";
    if (g_mailServer->Message().find(kDescribed) == std::string::npos)
        return "the box came before the mail reached the server";
    if (!Answer(box, sent, "Return")) return "Return did not close the box that told the mail was sent";
    AwaitProgramEnd();
    return "the program did not end after the mail went out";
}

// --- A box open ---

std::string UnderBox(Window& main, unsigned flags) {
    const std::string title = ShownText(101);
    // As the equipment detection tells that it found nothing.
    GetBackend().Post([main, flags] {
        MessageBox(&main, g_pXmlGlobalObj->GetLanguageText(69), g_pXmlGlobalObj->GetLanguageText(101), flags);
    });
    const std::string box = ShownBox(title);
    if (box.empty()) return "the box did not come up";
    EndMayCome([] { return std::string(); });
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen under the box";
    // The Exit may end the program under the box; else it does once the box is answered.
    if (VisibleWindowId(title) == box && !Answer(box, title, "Return")) return "Return did not answer the box";
    AwaitProgramEnd();
    return std::string("the program ran on after the tray's Exit chosen under a box, with its main window ") +
           (ShownOnScreen(main) ? "shown" : "hidden");
}

std::string UnderOkBox(Window& main) {
    return UnderBox(main, MB_OK | MB_ICONINFORMATION);
}

std::string UnderQuestion(Window& main) {
    return UnderBox(main, MB_YESNO | MB_ICONQUESTION);
}

// --- Transfers with the instrument double ---

fs::path g_temp;
std::unique_ptr<sim::Simulator> g_instrument;

// `size` bytes of every value, so that any change on the way shows; `step` makes two of them differ.
std::string Patterned(std::size_t size, int step) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * step + i / 256);
    return bytes;
}

// Starts the classic instrument double, slowed by the fault `slow`, as the program's detected equipment; the
// folder it keeps its files in.
fs::path ServeSlowInstrument(const std::string& slow) {
    const fs::path unit = g_temp / "unit";
    fs::create_directories(unit / "FI0A");
    sim::Options options;
    options.faults = {sim::Fault::Parse(slow)};
    g_instrument = loggerpage_look::ServeTaliskaDouble(unit, options);
    EndStopping([] { g_instrument->Stop(); });
    OnUi([] { loggerpage_look::DetectedOnPty(*g_pXmlGlobalObj, *g_instrument); });
    return unit;
}

// Clicks the row `text` of `list` with the pointer, once it is listed; false when it did not come to be the
// one selected.
bool ClickRow(const ListCtrl& list, const std::wstring& text) {
    int row = -1;
    if (!WaitUntil([&] { return (row = list.FindItem(text)) >= 0; }, 60s)) return false;
    const Point at = OnUi<Point>([&] {
        Rect bounds;
        list.GetItemRect(row, bounds, LVIR_BOUNDS);
        Point centre{bounds.left + 30, (bounds.top + bounds.bottom) / 2};
        list.ClientToScreen(centre);
        return centre;
    });
    return SingleClickOn(list, at) && WaitUntil([&] { return list.GetNextItem(-1, LVNI_SELECTED) == row; }, 20s);
}

// The program's window titled "Ardelux 4 - " and language text `title`, once the main window's button `opens`
// clicked with the pointer showed it; its handler as `W`, null when it did not show.
template <class W> W* OpenedFromMain(Window& main, int opens, int title) {
    Window shown;
    const auto up = [&] {
        shown = FindWindow(L"Ardelux 4 - " + g_pXmlGlobalObj->GetLanguageText(title));
        return shown.IsValid() && ShownOnScreen(shown);
    };
    if (!WaitUntil([&] { return main.GetDlgItem(opens).IsWindowEnabled(); }) || !ClickOn(main.GetDlgItem(opens)) ||
        !WaitUntil(up))
        return nullptr;
    return dynamic_cast<W*>(shown.GetNode()->handler);
}

// Waits for the box titled `title` that says `text`, and answers it with Return. False when it did not come.
bool AnswerBoxSaying(const std::string& title, const std::string& text, std::chrono::seconds bound = 90s) {
    return WaitUntil([&] { return MessageBoxText(title) == text; }, bound) &&
           Answer(VisibleWindowId(title), title, "Return");
}

// A data logger file received from the instrument, slowly: the tray's Exit tells to wait, OK keeps the
// program and the receive, which writes the whole file; the tray's Exit then ends the program.
std::string LoggerReceiving(Window& main) {
    // At 1200 baud the file takes 30 s to come: the receive is surely under way while the tray's Exit is
    // chosen and its box answered.
    const fs::path unit = ServeSlowInstrument("pace:1200@cmd=*?FL0A");
    const std::string logged = Patterned(3600, 7);
    ax::ReplaceFile(unit / "FI0A" / "ROOFTOP", logged);

    auto* tools = OpenedFromMain<QzToolsGui>(main, main_ids::kAdvancedUtilities, 503);
    if (!tools) return "the Advanced utilities window did not come up";
    Ctab& tabs = tools->Tabs();
    auto& page = static_cast<CDataLoggerDlg&>(tabs.Page(kDataLoggerTab));
    if (!ClickOn(tabs, TabSpot(tabs, kDataLoggerTab)) || !WaitUntil([&] { return ShownOnScreen(page); }))
        return "the Data Logger tab could not be chosen";
    // The instrument's files listed, as a double click on its folder row lists them; the file's row clicked
    // and Send to PC pressed with the pointer.
    ListCtrl equipment = page.Item<ListCtrl>(datalogger_ids::kEquipmentList);
    OnUi([&] {
        equipment.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        page.OnEquipmentListDblClk(0);
    });
    if (!ClickRow(equipment, L"ROOFTOP")) return "the instrument's file could not be clicked";
    if (!ClickOn(page.GetDlgItem(datalogger_ids::kSendToPc)) || !WaitUntil([] { return g_bDataLoggerBusy.load(); }))
        return "Send to PC started no receive";
    const fs::path received = ax::ToPath(page.PcFolder) / "ROOFTOP.dl";
    const auto receivedWhole = [received, logged] {
        const std::string now = ax::ReadWholeFile(received).value_or("");
        return now == logged ? std::string()
                             : received.filename().string() + " holds " + std::to_string(now.size()) +
                                   " bytes, not the " + std::to_string(logged.size()) + " the instrument sent";
    };
    EndMayCome([receivedWhole] {
        const std::string fault = receivedWhole();
        return fault.empty() ? fault : "the tray's Exit ended the program with the receive under way: " + fault;
    });

    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen";
    const std::string title = ShownText(101), wait = ShownText(345);
    const std::string box = ShownBox(title);
    if (box.empty()) return "the tray's Exit during the receive showed no box";
    if (const std::string said = MessageBoxText(title); said != wait)
        return "the tray's Exit during the receive said \"" + said + "\", not \"" + wait + "\"";
    if (!g_bDataLoggerBusy) return "the receive had ended before the box came: the Exit during it was not tried";
    if (!Answer(box, title, "Return")) return "Return did not close the box";
    std::string failures;
    if (!g_bDataLoggerBusy) AddFault(failures, "the receive ended with the box");
    if (!AnswerBoxSaying(ShownText(100), ShownText(293)))
        return StoppedAt(failures, "the receive did not tell its end", "the last Exit");
    AddFault(failures, receivedWhole());
    if (!failures.empty()) return failures + "; not run: the last Exit";

    EndMayCome([] { return std::string(); });
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen after the receive";
    AwaitProgramEnd();
    return "the program did not end at the tray's Exit after the receive";
}

// A file of the PC list sent to the instrument, slowly, from the resource window: the tray's Exit asks
// whether to cancel it; Escape leaves the question up, No keeps the program and the transfer, which brings
// the whole file; the tray's Exit during a second send, answered Yes, ends the program.
std::string ResourceSending(Window& main) {
    // Each 50-byte frame waits about half a second for the instrument's answers at 30 baud: the 3000 bytes
    // take 30 s, so the send is surely under way while the tray's Exit is chosen and its question answered.
    const fs::path unit = ServeSlowInstrument("pace:30@cmd=*FL");
    const std::string roof = Patterned(3000, 7), cellar = Patterned(3000, 3);
    auto* page = OpenedFromMain<Resource_Update>(main, main_ids::kResourceUpdate, 90);
    if (!page) return "the resource window did not come up";
    const fs::path datalogger = ax::ToPath(ax::resource::GetResourceRoot()) / "TALISKA" / "Datalogger";
    Put(datalogger / "roof.dl", roof);
    Put(datalogger / "cellar.dl", cellar);
    OnUi([&] {
        for (const wchar_t* folder : {L"PC", L"TALISKA", L"Datalogger"})
            page->NavigatePcList(folder);
    });
    const ListCtrl pc = page->Item<ListCtrl>(resource_ids::kPcList);
    // Sends the PC list's `name` with the pointer; false when no transfer began.
    const auto send = [&](const wchar_t* name) {
        return ClickRow(pc, name) && ClickOn(page->GetDlgItem(resource_ids::kPcToEquipment)) &&
               WaitUntil([&] { return g_instrument->GetTranscript().FromPc().find("*FL") != std::string::npos; });
    };
    if (!send(L"roof.dl")) return "PC to Equipment sent nothing";
    EndMayCome([] { return std::string("the tray's Exit ended the program with the send under way, unasked"); });

    const std::string title = ShownText(74), question = ShownText(188);
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen";
    const std::string box = ShownBox(title);
    if (box.empty()) return "the tray's Exit during the send asked nothing";
    if (const std::string said = MessageBoxText(title); said != question)
        return "the tray's Exit during the send asked \"" + said + "\", not \"" + question + "\"";
    if (!GiveKeys(box) || !Xdotool({"key", "Escape"})) return "xdotool could not press Escape";
    TimeForWhatMustNotComeUnderBox();
    if (VisibleWindowId(title) != box) return "Escape put the question away unanswered";
    if (!page->TransferRunning) return "the send had ended before the question was answered: No was not tried";
    if (!Answer(box, title, "alt+n")) return "No did not close the question";
    TimeForWhatMustNotCome(); // the program's end, which would follow at once
    std::string failures;
    if (!page->TransferRunning) AddFault(failures, "No did not keep the send going");
    if (!AnswerBoxSaying(ShownText(101), ShownText(67)))
        return StoppedAt(failures, "the send did not tell its end", "Yes");
    if (!FolderHolds(unit, roof)) AddFault(failures, "roof.dl did not reach the instrument whole");
    if (!failures.empty()) return failures + "; not run: Yes";

    g_instrument->GetTranscript().Clear();
    if (!send(L"cellar.dl")) return "PC to Equipment sent nothing the second time";
    EndMayCome([] { return std::string(); });
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen again";
    const std::string again = ShownBox(title);
    if (again.empty()) return "the tray's Exit during the second send asked nothing";
    if (!Answer(again, title, "alt+y")) return "Yes did not close the question";
    AwaitProgramEnd();
    return "the program did not end after Yes";
}

// --- A question while the main window is hidden in the tray ---

std::string HiddenOwner(Window& main) {
    const std::string id = VisibleWindowId("Ardelux 4");
    if (id.empty() || !Xdotool({"windowminimize", id})) return "xdotool could not minimise the main window";
    if (!WaitUntil([&] { return g_bHiddenInTray == 1 && !ShownOnScreen(main); }))
        return "the main window did not hide in the tray";
    g_bSoftwareDownloadRunning = true; // as the download of the program's installer sets it
    const std::string title = ShownText(101), question = ShownText(427);
    const auto stillHidden = [&] { return !ShownOnScreen(main) && !main.IsWindowVisible(); };
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen";
    std::string box = ShownBox(title);
    if (box.empty()) return "the tray's Exit during the download asked nothing";
    if (const std::string said = MessageBoxText(title); said != question)
        return "the tray's Exit during the download asked \"" + said + "\", not \"" + question + "\"";
    TimeForWhatMustNotComeUnderBox(); // the owner's coming up, which would follow the box at once
    if (!stillHidden()) return "the question showed the main window hidden in the tray";
    if (!Answer(box, title, "alt+n")) return "No did not close the question";
    TimeForWhatMustNotCome();
    if (!stillHidden()) return "No left the main window shown, which was hidden in the tray";

    EndMayCome([&] {
        return ShownOnScreen(main) ? std::string("the main window came up before the program ended") : "";
    });
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen again";
    if (box = ShownBox(title); box.empty()) return "the tray's second Exit asked nothing";
    if (!Answer(box, title, "alt+y")) return "Yes did not close the question";
    AwaitProgramEnd();
    return "the program did not end after Yes";
}

// --- The program's dialogs with typed text ---

// The modal dialog of template `templateId` once it is shown; invalid when it did not come up.
Window ShownModal(int templateId) {
    Window shown;
    WaitUntil([&] {
        for (const Window& w : ModalWindows())
            if (OnUi<bool>([&] { return w.GetNode()->templateId == templateId; }) && ShownOnScreen(w)) shown = w;
        return shown.IsValid();
    });
    return shown;
}

std::string TypedIntoDialogs(Window& main) {
    struct Row {
        const char* name;
        std::function<std::unique_ptr<Dialog>(Window&)> make; // as the program makes it
        int field, question, caption;
    };
    const Row rows[] = {
        {"the ICT report's observations", [](Window& owner) { return std::make_unique<ax::CObservationDlg>(&owner); },
         ax::CObservationDlg::kText, 696, 74},
        {"a plan's attributes", [](Window& owner) { return std::make_unique<ChannelPlan_NewPlan>(&owner); },
         ChannelPlan_NewPlan::kName, 696, 74},
        {"a channel's attributes", [](Window& owner) { return std::make_unique<ChannelPLan_NewChannel>(&owner); },
         ChannelPLan_NewChannel::kNameEdit, 696, 74},
        {"the technician login", [](Window& owner) { return std::make_unique<UserLogin>(&owner); }, 1020, 696, 74},
        {"the log e-mail", [](Window& owner) { return std::make_unique<Send_Email>(&owner); }, kAddress, 695, 101},
    };
    for (const Row& row : rows) {
        const std::string prefix = std::string(row.name) + ": ";
        std::unique_ptr<Dialog> dialog = OnUi<std::unique_ptr<Dialog>>([&] { return row.make(main); });
        Dialog* run = dialog.get();
        GetBackend().Post([run] { run->DoModal(); });
        const Window shown = ShownModal(run->GetTemplateId());
        if (!shown.IsValid()) return prefix + "the dialog did not come up";
        const Window field = shown.GetDlgItem(row.field);
        const std::string written = "Typed 7";
        if (!ClickAndType(field, written, 30)) return prefix + "xdotool could not type into the dialog";
        const auto kept = [&] { return field.GetWindowText().find(L"Typed 7") != std::wstring::npos; };
        if (!WaitUntil(kept, 10s)) return prefix + "the field does not hold what was typed";
        const std::string title = ShownText(row.caption), question = ShownText(row.question);
        if (!ChooseTrayExit()) return prefix + "the tray menu's Exit could not be chosen";
        const std::string box = ShownBox(title);
        if (box.empty()) return prefix + "the tray's Exit asked nothing about the text typed";
        if (const std::string said = MessageBoxText(title); said != question)
            return prefix + "the tray's Exit asked \"" + said + "\", not \"" + question + "\"";
        if (!Answer(box, title, "alt+y")) return prefix + "Yes did not close the question";
        TimeForWhatMustNotCome(); // the program's end, which would follow at once
        if (!ShownOnScreen(shown) || !kept()) return prefix + "Yes did not keep the dialog with the text typed";
        OnUi([&] { run->EndDialog(IDCANCEL); });
        if (!WaitUntil([&] { return !shown.IsValid(); })) return prefix + "the dialog did not go";
        OnUi([&] { dialog.reset(); });
    }
    EndMayCome([] { return std::string(); });
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen at last";
    AwaitProgramEnd();
    return "the program did not end with no text typed left";
}

// --- A dialog and a worker made here ---

std::string MadeHere(Window&) {
    constexpr int kTemplate = 383, kField = 1020; // a template with a field, and nothing of the dialog's code
    constexpr const char* kWritten = "Rooftop west";
    GetBackend().Post([] {
        Dialog dialog(kTemplate);
        dialog.DoModal();
    });
    const Window dialog = ShownModal(kTemplate);
    if (!dialog.IsValid()) return "the dialog made here did not come up";
    const Window field = dialog.GetDlgItem(kField);
    if (!ClickAndType(field, kWritten, 30)) return "xdotool could not type into the dialog made here";
    const auto kept = [&] { return field.GetWindowText() == ax::Utf8ToWideLossy(kWritten); };
    if (!WaitUntil(kept, 10s)) return "the dialog's field does not hold what was typed";

    const std::string confirm = ShownText(74), question = ShownText(696);
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen";
    std::string box = ShownBox(confirm);
    if (box.empty()) return "the tray's Exit asked nothing about the text typed into the dialog made here";
    if (const std::string said = MessageBoxText(confirm); said != question)
        return "the tray's Exit asked \"" + said + "\", not \"" + question + "\"";
    if (!Answer(box, confirm, "alt+y")) return "Yes did not close the question";
    TimeForWhatMustNotCome(); // the program's end, which would follow at once
    if (!ShownOnScreen(dialog) || !kept()) return "Yes to stay did not keep the dialog with the text typed";

    std::atomic<bool> release{false};
    WorkerThread worker;
    worker.Start([&] {
        while (!release)
            std::this_thread::sleep_for(50ms);
    });
    const std::string information = ShownText(101), wait = ShownText(345);
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen with the worker running";
    box = ShownBox(information);
    if (box.empty()) return "the tray's Exit with the worker made here running showed no box";
    if (const std::string said = MessageBoxText(information); said != wait)
        return "the tray's Exit with the worker running said \"" + said + "\", not \"" + wait + "\"";
    if (!Answer(box, information, "Return")) return "Return did not close the box";
    TimeForWhatMustNotCome();
    if (!VisibleWindowId(confirm).empty()) return "the tray's Exit asked on after the box that told to wait";
    release = true;
    if (!WaitUntil([&] { return !worker.IsRunning(); }, 20s)) return "the worker made here did not end";

    EndMayCome([] { return std::string(); });
    if (!ChooseTrayExit()) return "the tray menu's Exit could not be chosen after the worker ended";
    if (box = ShownBox(confirm); box.empty()) return "the tray's last Exit asked nothing about the dialog";
    if (!Answer(box, confirm, "alt+n")) return "No did not close the question";
    AwaitProgramEnd();
    return "the program did not end after No";
}

struct Situation {
    std::string_view name;
    std::string (*drive)(Window& main);
};
constexpr Situation kSituations[] = {
    {"information", FilledInformation}, {"mail", MailGoingOut}, {"box", UnderOkBox}, {"question", UnderQuestion},
    {"logger", LoggerReceiving}, {"resource", ResourceSending}, {"hidden", HiddenOwner},
    {"typed", TypedIntoDialogs}, {"made", MadeHere}};

// Plays the user in `situation`; what went wrong.
std::string Drive(const Situation& situation) {
    Window main;
    if (!WaitUntil([&] {
            main = FindWindow(L"Ardelux 4");
            return main.IsValid() && ShownOnScreen(main) &&
                   main.GetDlgItem(main_ids::kDetect).IsWindowEnabled();
        }))
        return "the main window did not come up";
    return situation.drive(main);
}

} // namespace

int main(int argc, char** argv) {
    const Situation* situation = nullptr;
    for (const Situation& s : kSituations)
        if (argc > 1 && s.name == argv[1]) situation = &s;
    if (!situation) return std::fprintf(stderr, "usage: tray_exit_look information|mail|box|question|logger|resource|hidden|typed|made\n"), 2;
    TempFolder temp;
    SetUpEmptyHome(temp.path());
    g_temp = temp.path();
    if (::chdir(ARDELUX_BIN) != 0) return 1;
    std::unique_ptr<Child> wm;
    if (!StartWindowManager(wm, temp.path()))
        return std::fprintf(stderr, "tray_exit_look: the window manager did not start\n"), 1;
    EndWith("tray_exit_look", wm, temp.path());
    fs::create_directories(temp.path() / "mail");
    SmtpDouble mailServer(temp.path() / "mail", "slow-replies");
    g_mailServer = &mailServer;
    EndStopping([&] { mailServer.Stop(); });

    RegisterToolsHost();
    RegisterLogMail();
    RegisterDataLoggerPage();
    RegisterResourceWindow();
    CArdelux40Dlg::SetProcessEnd([](int code) {
        ProgramEnding();
        std::function<std::string()> check;
        {
            std::lock_guard lock(g_endLock);
            check = g_endCheck;
        }
        if (!check) EndNow(1, "the tray's Exit ended the program at once");
        if (const std::string failures = check(); !failures.empty()) EndNow(1, failures);
        EndNow(code, "the tray's Exit asked or waited and dropped nothing");
    });
    CArdelux40App app;
    if (!StartDisplay(argc, argv, "tray_exit_look")) return 1;
    std::thread user([&] {
        Entering(std::string(situation->name));
        const std::string failure = Drive(*situation);
        EndNow(1,
               std::string(situation->name) + ": " + (failure.empty() ? "the program did not end" : failure));
    });
    SingleInstance instance;
    app.InitInstance({}, instance);
    user.join();
    return 1;
}
