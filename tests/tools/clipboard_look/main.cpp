// Two text editors open at once in real windows, each over a window of its own, as the tray's and the
// Advanced utilities window's can be: a word typed into one, copied with Ctrl+C and pasted into the other
// with Ctrl+V, arrives whole, round after round and both ways, while both editors look at the clipboard to
// offer Paste, at the same moment after the program was busy.
//   clipboard_look
// Exit code 0 when every round came through and both editors saved and closed; a toolkit assertion ends the
// program with its text.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Ending.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tools/EditorLookHome.h"
#include "tools/TextEditor.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace ax::ui;
using namespace look;
using namespace text_editor_ids;
namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 8;

struct ShownEditor {
    std::wstring path;
    Window window;
    Edit field;
};

std::string WaitForEditor(ShownEditor& editor) {
    if (!WaitUntil([&] {
            editor.window = FindWindow(editor.path);
            return editor.window.IsValid() && editor.window.IsWindowVisible();
        }))
        return "the editor on " + ax::WideToUtf8(editor.path) + " did not come up";
    static_cast<Window&>(editor.field) = editor.window.GetDlgItem(kEditor);
    return "";
}

// Gives the editor's window the keyboard, as a click on its title bar does, with the caret in its text.
bool Focus(ShownEditor& editor) {
    if (!FocusWindow(ax::WideToUtf8(editor.path))) return false;
    OnUi([&] { editor.field.SetFocus(); });
    return true;
}

// One round: `word` typed into `from` in place of its text, copied with Ctrl+C and pasted with Ctrl+V into `to`
// in place of its text. The program is first busy for a moment (as while it loads a long log), so that both
// editors look at the clipboard at once as soon as it is free again.
std::string CopyAndPaste(ShownEditor& from, ShownEditor& to, const std::string& word) {
    // Not a wait for anything: the busy moment itself, longer than the editors' half-second look.
    OnUi([] { std::this_thread::sleep_for(std::chrono::milliseconds(600)); });
    if (!Focus(from) || !Xdotool({"key", "ctrl+a"}) || !TypeKeys(word, 20)) return "xdotool could not type";
    const std::wstring wide = ax::Utf8ToWideLossy(word);
    if (!WaitUntil([&] { return from.field.GetWindowText() == wide; }, std::chrono::seconds(10)))
        return "the first editor shows \"" + ax::WideToUtf8(from.field.GetWindowText()) + "\" after \"" + word +
               "\" was typed";
    if (!Xdotool({"key", "ctrl+a"}) || !Xdotool({"key", "ctrl+c"})) return "xdotool could not press Ctrl+C";
    if (!Focus(to) || !Xdotool({"key", "ctrl+a"}) || !Xdotool({"key", "ctrl+v"}))
        return "xdotool could not press Ctrl+V";
    if (!WaitUntil([&] { return to.field.GetWindowText() == wide; }, std::chrono::seconds(10)))
        return "the second editor holds \"" + ax::WideToUtf8(to.field.GetWindowText()) + "\" after \"" + word +
               "\" was pasted";
    return "";
}

bool Shown(ShownEditor& editor) {
    return editor.window.IsValid() && editor.window.IsWindowVisible();
}

std::string Save(ShownEditor& editor) {
    const std::string text = ax::WideToUtf8(editor.field.GetWindowText());
    Press(editor.window, kSave);
    if (!WaitUntil([&] { return ax::ReadWholeFile(ax::ToPath(editor.path)) == text; }))
        return ax::WideToUtf8(editor.path) + " was not saved";
    return "";
}

std::string Close(ShownEditor& editor) {
    Press(editor.window, kExit);
    if (!WaitUntil([&] { return !Shown(editor); }))
        return "the editor on " + ax::WideToUtf8(editor.path) + " did not close";
    return "";
}

// The checks from round `first` on, named where a step they need failed.
std::string ChecksFrom(int first) {
    std::string names;
    for (int round = first; round <= kRounds; ++round)
        AddFault(names, "round " + std::to_string(round), ", ");
    AddFault(names, "saving and closing the editors", ", ");
    return names;
}

// The second editor opens while the first one runs, over a window the first one does not hold; the words go
// from one to the other and back, each round whatever the one before found.
std::string Session(ShownEditor& first, ShownEditor& second, CTextEditor& secondEditor) {
    RunOnUiThread([&] { secondEditor.DoModal(); });
    for (ShownEditor* editor : {&first, &second})
        if (std::string failure = WaitForEditor(*editor); !failure.empty())
            return StoppedAt("", failure, ChecksFrom(1));
    std::string failures;
    for (int round = 1; round <= kRounds; ++round) {
        const bool forth = round % 2 == 1;
        const std::string failure =
            CopyAndPaste(forth ? first : second, forth ? second : first, "word" + std::to_string(round));
        if (failure.empty()) continue;
        AddFault(failures, "round " + std::to_string(round) + ": " + failure, "\n");
        if (!Shown(first) || !Shown(second))
            return StoppedAt(failures, "an editor is gone", ChecksFrom(round + 1), "\n");
    }
    // Each editor saves its text; an Exit with a text not saved would ask about it and hold the editor.
    std::string notSaved;
    for (ShownEditor* editor : {&second, &first})
        AddFault(notSaved, Save(*editor));
    if (!notSaved.empty()) return StoppedAt(failures, notSaved, "closing the editors", "\n");
    // The second editor's modal run is inside the first one's: the first cannot end before it.
    if (std::string failure = Close(second); !failure.empty())
        return StoppedAt(failures, failure, "closing " + ax::WideToUtf8(first.path), "\n");
    AddFault(failures, Close(first), "\n");
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    EditorLookHome home;
    home.settings.LoadLanguage(L"English");
    ShownEditor first{ax::FromPath(home.path() / "first.txt"), {}, {}},
        second{ax::FromPath(home.path() / "second.txt"), {}, {}};
    for (const ShownEditor* editor : {&first, &second})
        std::ofstream(ax::ToPath(editor->path)) << "text\n";
    if (!StartDisplay(argc, argv, "clipboard_look")) return 1;
    EndWith("clipboard_look", home.path());
    Dialog firstOwner, secondOwner;
    for (Dialog* owner : {&firstOwner, &secondOwner}) {
        owner->Create(300, nullptr);
        owner->ShowWindow(SW_SHOW);
    }
    CTextEditor firstEditor(&firstOwner, first.path), secondEditor(&secondOwner, second.path);
    std::thread hand([&] {
        // A window left open would keep the modal run waiting until the test's time runs out: the faults are
        // told and the program ends at once.
        if (const std::string failure = Session(first, second, secondEditor); !failure.empty())
            EndNow(1, failure);
    });
    firstEditor.DoModal();
    hand.join();
    ax::ui::wx::Stop();
    std::printf("clipboard_look: %d rounds of copy and paste between two editors\n", kRounds);
    return 0;
}
