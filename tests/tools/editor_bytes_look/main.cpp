// The text editor in a real window on files the native field cannot take as they are, driven with the keys
// (xdotool): opened on a UTF-16 file, then through File > Open on a file holding NULs, each shows its whole
// text, and a key typed and saved with File > Save leaves the file holding every byte it held plus the key
// (in the file's own encoding). A broken UTF-16 file chosen in File > Open is refused with a box and stays as
// it was. Then File > Open on one line of 300,000 characters without a blank or a line end (a unit's
// hexadecimal listing): it shows and answers a key at once, and saved it is the line plus the key. Last, a file
// whose first line ends in CR LF and whose other lines end in a lone LF: a line typed at its end with Return ends
// in CR LF, and every line end it had stays as it was. A picture of the NULs shown and of the box, in English and
// in Castellano (not part of the product).
//   editor_bytes_look <folder for the PNG files>
// Exit code 0 when all of it holds in both languages.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/FileDialog.h"
#include "look/Look.h"
#include "look/MenuKeys.h"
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
#include <string>
#include <thread>

using namespace ax::ui;
using namespace look;
using namespace text_editor_ids;
namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& file) {
    return ax::ReadWholeFile(file).value_or("<missing>");
}

// The File menu's commands.
constexpr int kOpenEntry = 2, kSaveEntry = 3, kExitEntry = 6;

// "Señal" and a line end in UTF-16LE; a line holding a NUL; UTF-16 with half a unit at its end.
const std::string kUtf16Bytes("\xff\xfeS\0" "e\0\xf1\0" "a\0l\0\r\0\n\0", 16), kNulBytes("first\0second line\n", 18),
    kBrokenBytes("\xff\xfe" "a\0b", 5), kMixedBytes("head\r\nunit a\nunit b\nmid\r\nlast");

// One line of a unit's memory listed in hexadecimal, without a place to break it.
std::string LongLine() {
    constexpr std::string_view record = "00112233445566778899AABBCCDDEEFF";
    std::string line;
    while (line.size() < 300000)
        line += record;
    line.resize(300000);
    return line;
}

struct Files {
    fs::path utf16, nul, broken, longLine, mixed;
};

// The editor titled `title` shows `shown`; "x" typed at its end (after Return when `newLine`) and saved
// leaves `file` holding `saved`.
std::string TypeAndSave(const Window& editor, const std::wstring& title, const std::wstring& shown,
                        const fs::path& file, const std::string& saved, bool newLine = false) {
    const auto text = [&] { return editor.GetDlgItemText(kEditor); };
    if (!WaitUntil([&] { return text() == shown; }, std::chrono::seconds(20)))
        return "the editor shows \"" + ax::WideToUtf8(text()) + "\" of " + file.filename().string();
    if (!FocusWindow(ax::WideToUtf8(title))) return "the editor cannot be focused";
    OnUi([&] { editor.GetDlgItem(kEditor).SetFocus(); });
    if (!Xdotool({"key", "ctrl+End"}) || (newLine && !Xdotool({"key", "Return"})) || !TypeKeys("x", 40))
        return "xdotool could not type";
    if (!WaitUntil([&] { return text() == shown + (newLine ? L"\nx" : L"x"); }))
        return "the editor shows \"" + ax::WideToUtf8(text()) + "\" after x was typed";
    if (!ChooseMenuCommand(title, kSaveEntry)) return "File > Save could not be chosen";
    if (!WaitUntil([&] { return Bytes(file) == saved; }, std::chrono::seconds(20)))
        return file.filename().string() + " was saved as \"" + Bytes(file) + "\"";
    return "";
}

// The files' sessions in one editor, opened on the UTF-16 file; a fault, or empty. Each session goes on from
// where the one before left the editor: a fault names the sessions it leaves.
std::string Drive(const Files& files, const fs::path& pictures, const std::string& language) {
    const std::wstring path = ax::FromPath(files.utf16);
    Window shown;
    if (!WaitUntil([&] {
            shown = FindWindow(path);
            return shown.IsValid() && shown.IsWindowVisible();
        }))
        return "the editor did not come up (no file's session run)";
    if (std::string failure = TypeAndSave(shown, path, L"Se\u00f1al\r\n", files.utf16, kUtf16Bytes + std::string("x\0", 2));
        !failure.empty())
        return failure + " (the NUL file and the broken file not run)";
    const std::string nulUnreached = " (the NUL file's typing and the broken file not run)";
    if (!ChooseMenuCommand(path, kOpenEntry) || !ChooseFile("Open", files.nul))
        return "File > Open could not be used" + nulUnreached;
    const std::wstring nulTitle = ax::FromPath(files.nul.filename());
    if (!WaitUntil([&] { return shown.GetWindowText() == nulTitle; }))
        return "File > Open did not open " + files.nul.string() + nulUnreached;
    const bool pictured = SteadyPicture([&](const fs::path& to) { return SavePicture(shown, to); },
                                        pictures / ("text_editor_nul_" + language + ".png"));
    if (std::string failure = TypeAndSave(shown, nulTitle, L"first\u2400second line\n", files.nul, kNulBytes + "x");
        !failure.empty())
        return failure + " (the broken file not run)";
    // The broken file: a box, and the text and the file as they were.
    if (!ChooseMenuCommand(nulTitle, kOpenEntry) || !ChooseFile("Open", files.broken))
        return "File > Open could not be used (the broken file not run)";
    const std::string caption = look::ShownText(99);
    std::string box;
    if (!WaitUntil([&] { return !(box = VisibleWindowId(caption)).empty(); }, std::chrono::seconds(20)))
        return "the broken UTF-16 file was opened without a box: the editor shows \"" +
               ax::WideToUtf8(shown.GetDlgItemText(kEditor)) + "\"";
    const bool boxPictured = SteadyPictureOf(box, pictures / ("text_editor_refused_" + language + ".png"));
    if (!AnswerBox(caption)) return "the box could not be answered";
    if (shown.GetDlgItemText(kEditor) != L"first\u2400second line\nx" || shown.GetWindowText() != nulTitle)
        return "the refused file replaced the text or its name";
    if (Bytes(files.broken) != kBrokenBytes) return "the refused file was changed";
    // The long line: the toolkit must lay it out as fast as it reads it, or no key is answered.
    if (!ChooseMenuCommand(nulTitle, kOpenEntry) || !ChooseFile("Open", files.longLine))
        return "File > Open could not be used for the long line";
    const std::wstring longTitle = ax::FromPath(files.longLine.filename());
    if (!WaitUntil([&] { return shown.GetWindowText() == longTitle; }))
        return "File > Open did not open the long line";
    const std::string line = LongLine();
    if (std::string failure = TypeAndSave(shown, longTitle, ax::AnsiToWide(line), files.longLine, line + "x");
        !failure.empty())
        return failure.substr(0, 200) + " (the long line)";
    // The mixed line ends: the line typed ends as the first line does, the others keep their own.
    if (!ChooseMenuCommand(longTitle, kOpenEntry) || !ChooseFile("Open", files.mixed))
        return "File > Open could not be used (the mixed line ends not run)";
    const std::wstring mixedTitle = ax::FromPath(files.mixed.filename());
    if (!WaitUntil([&] { return shown.GetWindowText() == mixedTitle; }))
        return "File > Open did not open " + files.mixed.string();
    if (std::string failure =
            TypeAndSave(shown, mixedTitle, std::wstring(kMixedBytes.begin(), kMixedBytes.end()), files.mixed,
                        kMixedBytes + "\r\nx", true);
        !failure.empty())
        return failure;
    if (!ChooseMenuCommand(mixedTitle, kExitEntry) ||
        !WaitUntil([&] { return !shown.IsValid() || !shown.IsWindowVisible(); }))
        return "File > Exit did not close the editor";
    return pictured && boxPictured ? "" : "no picture of the editor or of the box";
}

// One language's run. A step that failed leaves the editor open, and its modal loop would wait for it until the
// test's time runs out: the failure is told and the program ends at once.
void Session(const fs::path& folder, const fs::path& pictures, const std::string& language) {
    const Files files{folder / ("utf16_" + language + ".txt"), folder / ("nul_" + language + ".txt"),
                      folder / ("broken_" + language + ".txt"), folder / ("long_" + language + ".txt"),
                      folder / ("mixed_" + language + ".txt")};
    ax::ReplaceFile(files.utf16, kUtf16Bytes);
    ax::ReplaceFile(files.nul, kNulBytes);
    ax::ReplaceFile(files.broken, kBrokenBytes);
    ax::ReplaceFile(files.longLine, LongLine());
    ax::ReplaceFile(files.mixed, kMixedBytes);
    CTextEditor editor(nullptr, ax::FromPath(files.utf16));
    std::thread user([&] {
        const std::string failure = Drive(files, pictures, language);
        if (failure.empty()) return;
        EndNow(1, language + ": " + failure + (language == "English" ? " (Castellano not run)" : ""));
    });
    editor.DoModal();
    user.join();
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> pictures = PictureFolder(argc, argv, "editor_bytes_look");
    if (!pictures) return 2;
    EditorLookHome home;
    if (!StartDisplay(argc, argv, "editor_bytes_look")) return 1;
    EndWith("editor_bytes_look", home.path());
    for (const wchar_t* language : {L"English", L"Castellano"}) {
        home.settings.LoadLanguage(language);
        Session(home.path(), *pictures, ax::WideToUtf8(language));
    }
    ax::ui::wx::Stop();
    std::printf("editor_bytes_look: pictures in %s\n", pictures->c_str());
    return 0;
}
