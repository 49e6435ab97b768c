// The program under a real window manager (jwm with its tray, started here on the virtual display): the text
// editor opened from the Advanced utilities window's Utilities menu belongs to that window and holds it, so a
// click on the window opens no menu there and brings the editor forward; the tray's Logging > Open opens a
// second editor over the hidden main window meanwhile, and the first editor's File > Exit takes it off the
// screen at once, though the tray's editor still runs. Once both are closed the window takes clicks again.
// First, the editor of its Utilities > Log, minimised, comes back in front with the keys at a click on the
// window's title bar. Then a menu of the window opened with F10 or a click closes at Escape. Then the tray's
// Logging > Open on a log holding a record of 300,000 characters shows it at once and answers a key, and on a log
// holding one over the line limit shows its box over the Advanced utilities window and no editor. Last, with both
// editors open again: keys typed after a click on an editor's strip below its text reach the text, also when that
// click brings the editor forward; the tray's Exit asks about each editor's unsaved text, the one opened last
// first, Cancel keeps the program and both editors as they were, and No to both ends the program.
//   host_editor_look
// Exit code 0 when all of it holds.
#include "app/Ardelux40App.h"
#include "app/Ardelux40Dlg.h"
#include "app/SingleInstance.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/Look.h"
#include "look/MenuKeys.h"
#include "look/Native.h"
#include "look/Pointer.h"
#include "look/Tray.h"
#include "look/WindowManager.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "tools/TextEditor.h"
#include "tools/ToolsHost.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/textctrl.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

constexpr int kEditorTemplate = 224, kAdvancedUtilities = 1069;

// The text editors shown, oldest first.
std::vector<Window> ShownEditors() {
    std::vector<Window> shown;
    for (const Window& w : TopLevelWindows()) {
        std::lock_guard lock(UiLock());
        if (w.GetNode()->templateId == kEditorTemplate && w.IsWindowVisible()) shown.push_back(w);
    }
    return shown;
}

// The X window shown with the window's title, and its place.
XPlace PlaceOnScreen(const Window& window) {
    const std::string id = VisibleWindowId(ax::WideToUtf8(window.GetWindowText()));
    return id.empty() ? XPlace{} : PlaceOf(std::stoul(id));
}

// Opens the first menu of the window's menu bar with a click on its title; false when no menu came up.
bool OpenFirstMenu(const Window& window) {
    const XPlace place = PlaceOnScreen(window);
    return place.width > 0 && ClickOn(window, {place.x + 20, place.y + 10}) &&
           WaitUntil([] { return ShownMenu() != 0; }, std::chrono::seconds(10));
}

// Goes down the open menu to its `entry`th entry and chooses it.
bool ChooseEntry(int entry) {
    for (int step = 0; step < entry; ++step)
        if (!Xdotool({"key", "Down"})) return false;
    return Xdotool({"key", "Return"});
}

// Chooses the `entry`th entry of the editor's File menu, the editor brought to the front first by a click at
// the bottom right of its text, which no other window covers; above the panel along the bottom of the screen,
// where the window manager may have let the editor reach, and where a click on a task button minimises.
bool ChooseFileEntry(const Window& editor, int entry) {
    constexpr int kPanelHeight = 32;
    const XPlace place = PlaceOnScreen(editor);
    const int bottom = std::min(place.y + place.height, GetSystemMetrics(SM_CYSCREEN) - kPanelHeight);
    return place.width > 0 && ClickOn(editor, {place.x + place.width - 30, bottom - 30}) &&
           OpenFirstMenu(editor) && ChooseEntry(entry);
}

// The editor shown besides `others`, once one comes up; invalid when none did.
Window NewEditor(const std::vector<Window>& others) {
    Window found;
    WaitUntil([&] {
        for (const Window& editor : ShownEditors())
            if (std::find(others.begin(), others.end(), editor) == others.end() && ShownOnScreen(editor))
                found = editor;
        return found.IsValid();
    });
    return found;
}

bool Active(const Window& window) {
    const std::string id = VisibleWindowId(ax::WideToUtf8(window.GetWindowText()));
    return !id.empty() && ActiveWindow() == std::stoul(id);
}

// Moves the window to (x, y) and waits until the X server shows it moved and still there.
void PlaceWindow(Window& window, int x, int y) {
    const XPlace before = PlaceOnScreen(window);
    OnUi([&] {
        const Rect r = window.GetWindowRect();
        window.MoveWindow(x, y, r.Width(), r.Height());
    });
    XPlace last = before;
    WaitUntil(
        [&] {
            const XPlace now = PlaceOnScreen(window);
            const bool settled = now.width > 0 && now.x == last.x && now.y == last.y &&
                                 (now.x != before.x || now.y != before.y);
            last = now;
            return settled;
        },
        std::chrono::seconds(10));
}

// The editor of Utilities > Log, minimised by its button on its title bar, leaves the window it holds to the
// window manager, which makes that window active; a press on the window's title bar, which the window manager
// takes, brings the editor back restored and in front (its state and the stacking order read from the X
// server), with the keys: a click that is over before a busy window manager takes it and hands the window the
// focus, and a press held as a hand does.
std::string TitleBarBringsEditorBack(const Window& host, const Child& wm) {
    // Utilities > Log, the third entry.
    if (!OpenFirstMenu(host) || !ChooseEntry(3))
        return "\n  the Utilities menu could not be used for the log (the title bar's clicks not reached)";
    const Window editor = NewEditor({});
    if (!editor.IsValid()) return "\n  Utilities > Log showed no editor";
    const std::string hostTitle = ax::WideToUtf8(host.GetWindowText()),
                      title = ax::WideToUtf8(editor.GetWindowText()), id = VisibleWindowId(title);
    const struct {
        const char* how;
        std::vector<std::vector<std::string>> buttons;
        bool windowManagerBusy;
    } clicks[] = {{"a click over before the busy window manager took it", {{"click", "1"}}, true},
                  {"a press held a moment", {{"mousedown", "1"}, {"mouseup", "1"}}, false}};
    const auto check = [&]() -> std::string {
        for (const auto& click : clicks) {
            // What a failure leaves unchecked.
            std::string left;
            for (const auto* later = &click + 1; later != std::end(clicks); ++later)
                left += std::string(left.empty() ? " (not run: " : "; ") + later->how;
            const std::string unreached = left.empty() ? "" : left + ")";
            // The editor's minimise button, left of its close button (it has no maximise button); the
            // window manager's buttons are as wide as its title bar is high.
            const XPlace editorClient = PlaceOf(std::stoul(id)),
                         editorFrame = PlaceOf(FrameOf(std::stoul(id)));
            const int bar = editorClient.y - editorFrame.y;
            if (!Click({editorFrame.x + editorFrame.width - 2 * bar + 4, editorFrame.y + bar / 2}))
                return "the editor's minimise button could not be clicked" + unreached;
            if (auto failure = LeftMinimised(editor, id, "editor"); !failure.empty()) return failure + unreached;
            if (auto failure = StaysMinimised(editor, id, "editor"); !failure.empty())
                return failure + unreached;
            const unsigned long hostId = AwaitedWindow(hostTitle);
            const XPlace client = PlaceOf(hostId), frame = PlaceOf(FrameOf(hostId));
            if (!MoveTo({frame.x + frame.width / 2, (frame.y + client.y) / 2}))
                return "the pointer could not be moved" + unreached;
            if (click.windowManagerBusy) wm.Signal(SIGSTOP);
            bool clicked = true;
            for (const auto& button : click.buttons)
                clicked = Xdotool(button) && clicked;
            if (click.windowManagerBusy) {
                // The window manager held up a moment longer, as load holds it, with the click over.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                wm.Signal(SIGCONT);
            }
            if (!clicked) return "the window's title bar could not be clicked" + unreached;
            const std::string how = std::string(click.how) + " on the title bar of the window it holds";
            if (!WaitUntil([&] { return ShownOnScreen(editor) && Above(title, hostTitle); },
                           std::chrono::seconds(20)))
                return how + " did not bring the minimised editor back in front" + unreached;
            if (const std::string state = Output("xprop -id " + id + " _NET_WM_STATE");
                state.find("_NET_WM_STATE_HIDDEN") != std::string::npos)
                return "the editor brought back by " + how +
                       " is still minimised for the window manager: " + state + unreached;
            // Ctrl+End takes the caret, put at the start, to the end of the log.
            Edit text = editor.Item<Edit>(text_editor_ids::kEditor);
            text.SetSel(0, 0);
            const int length = int(text.GetWindowText().size());
            int start = 0, end = 0;
            if (!Xdotool({"key", "ctrl+End"})) return "the keys could not be pressed" + unreached;
            if (length == 0 ||
                !WaitUntil([&] { return text.GetSel(start, end), start == length && end == length; },
                           std::chrono::seconds(5)))
                return "the keys pressed after " + how + " did not reach the editor" + unreached;
        }
        return "";
    };
    const std::string failure = check(), line = failure.empty() ? "" : "\n  " + failure;
    // File > Exit, the sixth entry.
    if (!ChooseFileEntry(editor, 6) ||
        !WaitUntil([&] { return !ShownOnScreen(editor); }, std::chrono::seconds(10)))
        return line + "\n  the log's editor did not close";
    return line;
}

// Clicks the editor's strip below its text field, at its middle.
bool ClickStrip(const Window& editor) {
    const XPlace client = PlaceOnScreen(editor);
    const Rect field = editor.GetDlgItem(text_editor_ids::kEditor).GetWindowRect();
    return client.width > 0 &&
           ClickOn(editor, {client.x + client.width / 2, (field.bottom + client.y + client.height) / 2});
}

// Whether the editor's text ends with `typed` within a few seconds.
bool TextEndsWith(const Window& editor, const std::wstring& typed) {
    return WaitUntil([&] { return editor.GetDlgItemText(text_editor_ids::kEditor).ends_with(typed); },
                     std::chrono::seconds(5));
}

// Chooses the tray menu's Logging > Open: Help, News, Logging; into Logging, whose first entry that can be
// chosen is On or Off, and Open below. False when the tray icon's right button opened no menu.
bool ChooseTrayLogOpen() {
    return ChooseFromTrayMenu({"Down", "Down", "Down", "Right", "Down", "Return"});
}

// The box that asks about an editor's text, once it is shown; empty when none came up.
std::string SaveQuestion() {
    std::string box;
    WaitUntil([&] { return !(box = VisibleWindowId(look::ShownText(239))).empty(); },
              std::chrono::seconds(10));
    return box;
}

// Set just before the Exit that is to end the program; the program's end before it is a fault. What went
// wrong before the first Exit is told then too.
std::atomic<bool> g_lastExit{false};
std::string g_failuresBeforeExit;

// Typed after a click on the strip below an editor's text, the keys reach the text; so they do when that click
// brings the other editor forward. Then the tray's Exit asks about the unsaved text of each, the tray's editor
// (opened last) first: Cancel keeps the program running and both editors with their texts; asked again, No to
// both ends it.
std::string StripAndExit(const Window& host, const std::string& before) {
    const std::string unreached = " (the strip clicks and the tray's Exit not reached)";
    // A menu still open is closed by a click on its title.
    if (ShownMenu() != 0) {
        const XPlace place = PlaceOnScreen(host);
        Click({place.x + 20, place.y + 10});
        WaitUntil([] { return ShownMenu() == 0; }, std::chrono::seconds(5));
    }
    if (!OpenFirstMenu(host) || !ChooseEntry(2))
        return before + "\n  the Utilities menu could not be used again" + unreached;
    Window hostEditor = NewEditor({});
    if (!hostEditor.IsValid())
        return before + "\n  Utilities > Text Editor showed no editor again" + unreached;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    PlaceWindow(hostEditor, screenWidth - hostEditor.GetWindowRect().Width(), 0);
    if (!ChooseTrayLogOpen()) return before + "\n  the tray icon's right button opened no menu again" + unreached;
    Window trayEditor = NewEditor({hostEditor});
    if (!trayEditor.IsValid())
        return before + "\n  the tray's Logging > Open showed no editor again" + unreached;
    PlaceWindow(trayEditor, 0, screenHeight - 40 - trayEditor.GetWindowRect().Height());

    std::string failures = before;
    // Each editor is given text with a click into it, the tray's last.
    for (const auto& [editor, typed] : {std::pair{hostEditor, "host "}, {trayEditor, "start "}}) {
        const XPlace place = PlaceOnScreen(editor);
        if (!ClickOn(editor, {place.x + place.width - 30, place.y + place.height - 40}) ||
            !Xdotool({"key", "ctrl+End"}) || !TypeKeys(typed, 40) ||
            !TextEndsWith(editor, ax::Utf8ToWideLossy(typed)))
            return failures + "\n  the keys typed into an editor did not reach its text" + unreached;
    }
    if (!ClickStrip(trayEditor) || !TypeKeys("kept", 40) || !TextEndsWith(trayEditor, L"start kept"))
        failures += "\n  the keys typed after a click on the editor's strip did not reach its text";
    if (!ClickStrip(hostEditor) || !WaitUntil([&] { return Active(hostEditor); }, std::chrono::seconds(10)))
        failures += "\n  a click on the strip of the editor behind did not bring it forward (the keys after it "
                    "not run)";
    else if (!TypeKeys("front", 40) || !TextEndsWith(hostEditor, L"host front"))
        failures += "\n  the keys typed after a click on its strip brought the editor forward did not reach its text";
    const std::wstring hostText = hostEditor.GetDlgItemText(text_editor_ids::kEditor),
                       trayText = trayEditor.GetDlgItemText(text_editor_ids::kEditor);

    g_failuresBeforeExit = failures;
    const std::string exitUnreached = " (the tray's Exit's questions not reached)";
    if (!ChooseTrayExit()) return failures + "\n  the tray menu's Exit could not be chosen" + exitUnreached;
    const std::string box = SaveQuestion();
    if (box.empty())
        return failures + "\n  the tray's Exit asked nothing about the editors' unsaved texts" +
               exitUnreached;
    const std::string trayTitle = ax::WideToUtf8(trayEditor.GetWindowText()),
                      hostTitle = ax::WideToUtf8(hostEditor.GetWindowText());
    if (!WaitUntil([&] { return Above(trayTitle, hostTitle); }, std::chrono::seconds(5)))
        failures += "\n  the first question did not bring the editor opened last forward";
    if (GiveKeys(box)) Xdotool({"key", "Escape"});
    if (!WaitUntil([] { return SaveQuestion().empty(); }, std::chrono::seconds(10)))
        return failures + "\n  Cancel did not close the question (No to both not reached)";
    TimeForWhatMustNotCome(); // a second question, which would follow the first one's close at once
    if (!SaveQuestion().empty()) failures += "\n  the tray's Exit asked on after Cancel";
    for (const auto& [editor, text] : {std::pair{trayEditor, trayText}, {hostEditor, hostText}})
        if (!ShownOnScreen(editor) || editor.GetDlgItemText(text_editor_ids::kEditor) != text)
            failures += "\n  Cancel did not keep an editor open with its text";
    if (!ShownOnScreen(host)) failures += "\n  Cancel did not keep the Advanced utilities window";

    // No to both: the program ends (g_lastExit tells the end that it was asked for; the faults found on the
    // way are told then).
    g_failuresBeforeExit = failures;
    g_lastExit = true;
    if (!ChooseTrayExit()) return failures + "\n  the tray menu's Exit could not be chosen again (No to both not run)";
    for (const char* which : {"first", "second"}) {
        const std::string question = SaveQuestion();
        if (question.empty())
            return failures + "\n  the " + which + " question did not come up (the program's end not checked)";
        if (GiveKeys(question)) Xdotool({"key", "alt+n"});
        WaitUntil([&] { return VisibleWindowId(look::ShownText(239)) != question; },
                  std::chrono::seconds(10));
    }
    AwaitProgramEnd();
    return failures + "\n  the program did not end after No to both questions";
}

// The window's editor (Utilities > Text Editor) holds the window: a click on the window's menu bar opens no
// menu and brings the editor forward; its File > Exit takes it off the screen while the tray's editor
// (Logging > Open) runs on. What went wrong, one line each.
std::string EditorHoldsWindow(const Window& host) {
    // Utilities > Text Editor, the second entry.
    const std::string unreached = " (the editor's hold on the window and its Exit not reached)";
    if (!OpenFirstMenu(host) || !ChooseEntry(2))
        return "\n  the Utilities menu could not be used" + unreached;
    Window hostEditor = NewEditor({});
    if (!hostEditor.IsValid()) return "\n  Utilities > Text Editor showed no editor" + unreached;
    std::string failures;
    if (hostEditor.GetParent() != host)
        failures += "\n  the editor of Utilities > Text Editor is not the window's own";
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    PlaceWindow(hostEditor, screenWidth - hostEditor.GetWindowRect().Width(), 0);

    if (!ChooseTrayLogOpen()) return failures + "\n  the tray icon's right button opened no menu" + unreached;
    Window trayEditor = NewEditor({hostEditor});
    if (!trayEditor.IsValid()) return failures + "\n  the tray's Logging > Open showed no editor" + unreached;
    const Rect trayRect = trayEditor.GetWindowRect();
    PlaceWindow(trayEditor, 0, screenHeight - 40 - trayRect.Height());

    // A click on the window's menu bar: held by its editor, it opens no menu and brings the editor forward.
    // The tray's editor, opened last, is in front: the window's editor comes forward only by the click.
    const XPlace hostPlace = PlaceOnScreen(host);
    if (!WaitUntil([&] { return Active(trayEditor); }, std::chrono::seconds(10)))
        failures += "\n  the tray's editor did not come in front";
    Click({hostPlace.x + 20, hostPlace.y + 10});
    WaitUntil([&] { return ShownMenu() != 0 || Active(hostEditor); }, std::chrono::seconds(20));
    if (ShownMenu()) {
        failures += "\n  a click on the Advanced utilities window opened its menu while its editor ran";
        Xdotool({"key", "Escape"});
        WaitUntil([] { return ShownMenu() == 0; }, std::chrono::seconds(5));
    } else if (!Active(hostEditor)) {
        failures += "\n  a click on the Advanced utilities window did not bring its editor forward";
    }

    // File > Exit, the sixth entry, in the window's editor: it leaves the screen while the tray's one runs.
    if (!ChooseFileEntry(hostEditor, 6))
        failures += "\n  the File menu of the window's editor could not be used (its Exit not run)";
    else if (!WaitUntil([&] { return !ShownOnScreen(hostEditor); }, std::chrono::seconds(10)))
        failures += "\n  the editor ended by its File > Exit stayed on the screen while the tray's editor ran";
    if (!ShownOnScreen(trayEditor)) failures += "\n  the tray's editor left the screen with the other one";

    if (!ChooseFileEntry(trayEditor, 6))
        return failures + "\n  the File menu of the tray's editor could not be used";
    if (!WaitUntil([] { return ShownEditors().empty(); })) failures += "\n  the editors did not close";
    return failures;
}

// The tray's Logging > Open on a day's log holding a record of 300,000 characters (a unit's listing logged
// whole): the editor shows the record at once, read back from the toolkit's field, and answers a key.
std::string LongRecordShown() {
    std::string record = "Listing :";
    while (record.size() < 300000)
        record += "00112233445566778899AABBCCDDEEFF";
    record.resize(300000);
    std::ofstream(ax::ToPath(g_strDataFolder.Get()) / "Log" / "Day.log", std::ios::app | std::ios::binary)
        << "18/12/2026 09:00:00 " << record << "\r\n";
    const std::string unreached = " (the long record not checked)";
    if (!ChooseTrayLogOpen()) return "\n  the tray icon's right button opened no menu" + unreached;
    const Window editor = NewEditor({});
    if (!editor.IsValid()) return "\n  the tray's Logging > Open showed no editor" + unreached;
    Edit text = editor.Item<Edit>(text_editor_ids::kEditor);
    const wxString shown = wxString::FromUTF8(record);
    if (!AnswersWithin(
            [&] {
                return OnUi<bool>([&] {
                    const auto* field = NativeAt<wxTextCtrl>(text);
                    return field && field->GetValue().find(shown) != wxString::npos;
                });
            },
            std::chrono::seconds(20)))
        return "\n  the log's editor did not show the long record within 20 s";
    // Ctrl+End takes the caret, put at the start, to the end of the log.
    const XPlace place = PlaceOnScreen(editor);
    text.SetSel(0, 0);
    const int length = int(text.GetWindowText().size());
    int start = 0, end = 0;
    if (!ClickOn(editor, {place.x + place.width - 30, place.y + place.height - 40}) ||
        !Xdotool({"key", "ctrl+Home", "ctrl+End"}))
        return "\n  the keys could not be pressed in the log's editor";
    if (!AnswersWithin([&] { return text.GetSel(start, end), start == length && end == length; },
                       std::chrono::seconds(10)))
        return "\n  Ctrl+End in the log with the long record did not reach its end within 10 s";
    return "";
}

// The tray's Logging > Open on a day's log holding a record over the editor's line limit, the Advanced
// utilities window moved off the screen's corner: the box stands over that window, the program's window on the
// screen (its place read from the X server), and once answered no editor comes up. The log is written back as
// it was, for the steps after.
std::string OverLongRecordRefused(Window& host) {
    const fs::path log = ax::ToPath(g_strDataFolder.Get()) / "Log" / "Day.log";
    const std::string kept = ax::ReadWholeFile(log).value_or("");
    std::ofstream(log, std::ios::app | std::ios::binary)
        << "18/12/2026 09:00:00 " << std::string(CTextEditor::kMaxLineChars + 1, 'A') << "\r\n";
    const std::string box = look::ShownText(99);
    PlaceWindow(host, 240, 160);
    std::string failure;
    std::string id;
    if (!ChooseTrayLogOpen())
        failure = "\n  the tray icon's right button opened no menu (the over-long record not checked)";
    else if (!WaitUntil([&] { return !(id = VisibleWindowId(box)).empty(); }, std::chrono::seconds(20)))
        failure = "\n  the tray's Logging > Open of a log with an over-long record showed no box";
    if (!id.empty()) {
        const XPlace over = PlaceOnScreen(host), shown = PlaceOf(std::stoul(id));
        const int dx = (shown.x + shown.width / 2) - (over.x + over.width / 2),
                  dy = (shown.y + shown.height / 2) - (over.y + over.height / 2);
        if (std::abs(dx) > 40 || std::abs(dy) > 40)
            failure += "\n  the box of the over-long record stood at " + std::to_string(shown.x) + "," +
                       std::to_string(shown.y) + " (" + std::to_string(shown.width) + "x" +
                       std::to_string(shown.height) + "), not over the Advanced utilities window at " +
                       std::to_string(over.x) + "," + std::to_string(over.y) + " (" + std::to_string(over.width) +
                       "x" + std::to_string(over.height) + ")";
        if (!AnswerBoxWith(box, "Return")) failure += "\n  the box of the over-long record did not close";
        TimeForWhatMustNotCome();
        if (!ShownEditors().empty()) failure += "\n  an editor came up after the over-long record was refused";
    }
    std::ofstream(log, std::ios::trunc | std::ios::binary) << kept;
    PlaceWindow(host, 0, 0);
    return failure;
}

// Gives the window back to the user after a step, whatever it left: an open menu closed, the editors ended
// with their Exit. False when the window does not take the pointer again.
bool GivenBack(const Window& host) {
    if (ShownMenu() != 0) {
        Xdotool({"key", "Escape"});
        WaitUntil([] { return ShownMenu() == 0; }, std::chrono::seconds(5));
    }
    for (const Window& editor : ShownEditors())
        Press(editor, text_editor_ids::kExit);
    const XPlace place = PlaceOnScreen(host);
    return WaitUntil([] { return ShownEditors().empty(); }, std::chrono::seconds(10)) && place.width > 0 &&
           PointAt(host, {place.x + place.width / 2, place.y + place.height / 2});
}

// Plays the user beside the window manager `wm`; what went wrong, one line each. Each step runs whatever the
// one before found, the window given back between them; one that cannot be reached is named.
std::string Drive(const Child& wm) {
    Window main;
    if (!WaitUntil([&] {
            main = FindWindow(L"Ardelux 4");
            return main.IsValid() && ShownOnScreen(main) &&
                   main.GetDlgItem(kAdvancedUtilities).IsWindowEnabled();
        }))
        return "the main window did not come up: no step reached";
    // The main window's button; pressed again while the window, just shown, may still be placed.
    Window host;
    const auto hostShown = [&] {
        host = FindWindow(L"Ardelux 4 - " + g_pXmlGlobalObj->GetLanguageText(503));
        return host.IsValid() && ShownOnScreen(host);
    };
    for (int press = 0; press < 3 && !hostShown(); ++press) {
        ClickOn(main.GetDlgItem(kAdvancedUtilities));
        WaitUntil(hostShown, std::chrono::seconds(15));
    }
    if (!hostShown()) return "the Advanced utilities window did not come up: no step reached";
    PlaceWindow(host, 0, 0);
    const struct {
        const char* name;
        std::function<std::string()> run;
    } steps[] = {{"the log's editor brought back at the title bar",
                  [&] { return TitleBarBringsEditorBack(host, wm); }},
                 {"the window's editor holding it", [&] { return EditorHoldsWindow(host); }},
                 {"the menus closing at Escape", [&] { return MenusCloseAtEscape(host); }},
                 {"the tray's log with a long record", [] { return LongRecordShown(); }},
                 {"the tray's log with an over-long record", [&] { return OverLongRecordRefused(host); }}};
    std::string failures;
    for (size_t step = 0; step < std::size(steps); ++step) {
        failures += steps[step].run();
        if (GivenBack(host)) continue;
        std::string unreached;
        for (size_t later = step + 1; later < std::size(steps); ++later)
            unreached += std::string(steps[later].name) + "; ";
        return failures + "\n  the window was not given back after " + steps[step].name + ": " + unreached +
               "the strip clicks and the tray's Exit not reached";
    }
    return StripAndExit(host, failures);
}

} // namespace

int main(int argc, char** argv) {
    TempFolder temp;
    SetUpEmptyHome(temp.path());
    if (::chdir(ARDELUX_BIN) != 0) return 1;
    std::unique_ptr<Child> wm;
    if (!StartWindowManager(wm, temp.path()))
        return std::fprintf(stderr, "host_editor_look: the window manager did not start\n"), 1;
    EndWith("host_editor_look", wm, temp.path());

    RegisterToolsHost();
    RegisterTextEditor();
    CArdelux40Dlg::SetProcessEnd([](int code) {
        ProgramEnding();
        if (!g_lastExit)
            EndNow(1, g_failuresBeforeExit + "\n  the tray's Exit ended the program without asking about the editors' texts");
        if (!g_failuresBeforeExit.empty()) EndNow(1, g_failuresBeforeExit);
        EndNow(code, "the window's editor holds it and leaves the screen at its Exit; the keys stay with an "
                     "editor's text at a click on its strip; the tray's Exit asks about each unsaved text");
    });
    CArdelux40App app;
    if (!StartDisplay(argc, argv, "host_editor_look")) return 1;
    std::thread user([&] {
        const std::string failure = Drive(*wm);
        EndNow(1, failure.empty() ? "the program did not end" : failure);
    });
    SingleInstance instance;
    app.InitInstance({}, instance);
    user.join();
    return 1;
}
