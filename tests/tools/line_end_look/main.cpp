// Long lines in the text editor in the real window: the widest line of wide letters ("W") the field scrolls to,
// 300,000 of them, and 400,000 lower-case letters (the longest line the editor takes). Each is either refused
// with the box, no editor standing after it, or shown with its end reached by Ctrl+End and the keys typed there
// on the screen (read back from the X server). The widest line the field scrolls to is shown.
//   line_end_look
// Exit code 0 when every line holds.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Ending.h"
#include "look/KeysAtLineEnd.h"
#include "look/Look.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tools/EditorLookHome.h"
#include "tools/TextEditor.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace ax::ui;
using namespace look;
using namespace text_editor_ids;
namespace fs = std::filesystem;

namespace {

// Runs the editor on `path` while `user` plays the user; what went wrong.
std::string Run(CTextEditor& editor, const std::function<std::string()>& user) {
    std::string failure;
    std::thread hand([&] {
        failure = user();
        if (editor.IsWindowVisible()) GetBackend().Post([&] { editor.EndDialog(IDOK); });
    });
    editor.DoModal();
    hand.join();
    return failure;
}

// The number of "W" in the widest line the editor's field scrolls to the end of, measured in its font.
std::size_t WidestLineOfW(ax::ui::Window& owner) {
    CTextEditor editor(&owner, L"");
    std::size_t count = 0;
    Run(editor, [&] {
        WaitUntil([&] { return editor.IsWindowVisible(); });
        const Edit field = editor.Item<Edit>(kEditor);
        constexpr std::size_t kSample = 1000;
        const long long sample = OnUi<long long>([&] { return field.WidestLine(std::wstring(kSample, L'W')); });
        count = std::size_t(GetBackend().WidestEditLine() * (long long)kSample / sample) - kSample / 100;
        return std::string();
    });
    return count;
}

// The editor opened on a file of one line: refused with the box and no editor after it, or shown with the
// keys typed at the line's end on the screen.
std::string OpenLine(ax::ui::Window& owner, const fs::path& file, const std::string& line, bool mustShow) {
    std::ofstream(file, std::ios::binary) << line;
    const std::string box = ShownText(99), title = ax::WideToUtf8(ax::FromPath(file));
    CTextEditor editor(&owner, ax::FromPath(file));
    return Run(editor, [&]() -> std::string {
        if (!WaitUntil([&] { return editor.IsWindowVisible() || !VisibleWindowId(box).empty(); }))
            return "neither the editor nor the box came up";
        if (!editor.IsWindowVisible()) {
            if (mustShow) return "refused, though the field scrolls to its end";
            if (!AnswerBox(box)) return "its box could not be answered";
            // The ui thread may have left the editor's run: only the X server is asked.
            WaitUntil([&] { return VisibleWindowId(box).empty(); }, std::chrono::seconds(10));
            std::this_thread::sleep_for(std::chrono::seconds(1));
            return editor.IsWindowVisible() || !VisibleWindowId(ax::WideToUtf8(editor.GetWindowText())).empty()
                       ? "an editor stood after the box"
                       : "";
        }
        const KeysAtLineEnd keys = TypeAtLineEnd(editor.Item<Edit>(kEditor), title, 5);
        if (!keys.reached) return "shown, but Ctrl+End did not take the caret to its end";
        if (keys.keySeconds == 0) return "shown, but the keys typed at its end did not reach the text";
        if (!keys.shown)
            return "shown, but the keys typed at its end did not come onto the screen (" +
                   std::to_string(keys.changedPixels) + " pixels changed)";
        return "";
    });
}

} // namespace

int main(int argc, char** argv) {
    EditorLookHome home;
    home.settings.LoadLanguage(L"English");
    if (!StartDisplay(argc, argv, "line_end_look")) return 1;
    EndWith("line_end_look", home.path());
    // The editor runs over a shown window, as over the main window when the tray opens it.
    Dialog owner;
    owner.Create(300, nullptr);
    owner.ShowWindow(SW_SHOW);
    std::string lowerCase;
    while (lowerCase.size() < std::size_t(CTextEditor::kMaxLineChars))
        lowerCase += "thequickbrownfoxjumpsoverthelazydog";
    lowerCase.resize(std::size_t(CTextEditor::kMaxLineChars));
    const std::size_t widest = WidestLineOfW(owner);
    const struct {
        std::string name, line;
        bool mustShow;
    } lines[] = {
        {"the widest line of " + std::to_string(widest) + " \"W\" the field scrolls to", std::string(widest, 'W'),
         true},
        {"a line of 300,000 \"W\"", std::string(300000, 'W'), false},
        {"a line of 400,000 lower-case letters", lowerCase, false},
    };
    std::string failures;
    for (const auto& line : lines) {
        Entering(line.name);
        if (const std::string failure = OpenLine(owner, home.path() / "line.txt", line.line, line.mustShow);
            !failure.empty())
            failures += "\n  " + line.name + ": " + failure;
    }
    if (!failures.empty()) EndNow(1, failures);
    EndNow(0, "each long line is refused with the box or shown with the keys typed at its end on the screen");
}
