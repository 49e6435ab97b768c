// The text editor and the CSV viewer in real windows: the editor takes typed text, copies a selection to the
// display's clipboard, saves the file and offers no pattern as a name to save under; the viewer shows a file of
// many lines; a picture of each, in English and in Castellano (not part of the product).
//   editor_look <folder for the PNG files>
// Exit code 0 when every step came through in both languages and the pictures are not blank.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "tools/CsvViewer.h"
#include "tools/TextEditor.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/Input.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace ax::ui;
using namespace look;
using namespace text_editor_ids;
namespace fs = std::filesystem;

namespace {

std::string EditorSession(const std::wstring& path, const fs::path& png) {
    Window editor;
    if (!WaitUntil([&] {
            editor = FindWindow(path);
            return editor.IsValid() && editor.IsWindowVisible();
        }))
        return "the editor did not come up";
    Edit field;
    static_cast<Window&>(field) = editor.GetDlgItem(kEditor);
    RunOnUiThread([&] { input::TypeText(field.GetNodePtr(), L"typed in a real window"); });
    field.SetSel(0, 5);
    Press(editor, kCopy);
    if (!WaitUntil([] { return GetClipboardText() == L"typed"; })) return "the selection did not reach the clipboard";
    Press(editor, kSave);
    if (!WaitUntil([&] { return ax::ReadWholeFile(ax::ToPath(path)) == "typed in a real window"; }))
        return "the text was not saved";
    // "Save As" with Enter pressed at once: the "*.txt" the editor asks for is no name to save under.
    const fs::path pattern = fs::current_path() / "*.txt";
    fs::remove(pattern);
    Press(editor, kSaveAs);
    if (!WaitUntil([] { return Xdotool({"search", "--onlyvisible", "--name", "^Save As$"}); }))
        return "no Save As dialog";
    Xdotool({"key", "Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const bool savedUnderPattern = fs::exists(pattern);
    Xdotool({"key", "Escape"});
    if (savedUnderPattern) {
        Press(editor, kExit);
        return "Enter in Save As saved a file named \"*.txt\"";
    }
    if (!WaitUntil([] { return !Xdotool({"search", "--onlyvisible", "--name", "^Save As$"}); }))
        return "the Save As dialog did not close";
    const bool saved = SavePicture(editor, png);
    Press(editor, kExit);
    if (!WaitUntil([&] { return !editor.IsValid() || !editor.IsWindowVisible(); })) return "the editor did not close";
    return saved ? "" : "no picture of the editor";
}

std::string ViewerSession(CCSVEditor& viewer, const std::wstring& csv, const fs::path& png) {
    if (!WaitUntil([&] { return viewer.IsValid() && viewer.IsWindowVisible(); })) return "the viewer did not come up";
    std::atomic<bool> loaded{false};
    RunOnUiThread([&] { loaded = viewer.Load(csv, ','); });
    ListCtrl grid;
    static_cast<Window&>(grid) = viewer.GetDlgItem(1034);
    if (!WaitUntil([&] { return loaded && grid.GetItemCount() == 20000; })) return "the file's lines are not shown";
    const bool saved = SavePicture(viewer, png);
    Press(viewer, 2);
    if (!WaitUntil([&] { return !viewer.IsValid() || !viewer.IsWindowVisible(); })) return "the viewer did not close";
    return saved ? "" : "no picture of the viewer";
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "editor_look");
    if (!folder) return 2;
    TempFolder temp;
    fs::create_directories(temp.path() / "data" / "Log");
    setenv("HOME", temp.path().c_str(), 1);
    g_strProgramFolder = ax::FromPath(fs::path(ARDELUX_SOURCE_DIR) / "data");
    g_strDataFolder = ax::FromPath(temp.path() / "data");
    g_bLogOn = true;
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    const fs::path csv = temp.path() / "levels.csv";
    {
        std::ofstream out(csv, std::ios::binary);
        for (int line = 0; line < 20000; ++line)
            out << line << ",474.000,DVB-T,52.3,31.5,2.1E-05,OK\r\n";
    }
    if (!StartDisplay(argc, argv, "editor_look")) return 1;
    std::string failure;
    for (const wchar_t* language : {L"English", L"Castellano"}) {
        settings.LoadLanguage(language);
        const std::string name = ax::WideToUtf8(language);
        const std::wstring path = ax::FromPath(temp.path() / ("notes_" + name + ".txt"));
        std::ofstream(ax::ToPath(path)) << "first line\n";
        std::thread user([&] { failure = EditorSession(path, *folder / ("text_editor_" + name + ".png")); });
        CTextEditor editor(nullptr, path);
        editor.DoModal();
        user.join();
        if (!failure.empty()) break;
        CCSVEditor viewer;
        std::thread viewerUser(
            [&] { failure = ViewerSession(viewer, ax::FromPath(csv), *folder / ("csv_viewer_" + name + ".png")); });
        viewer.DoModal();
        viewerUser.join();
        if (!failure.empty()) break;
    }
    ax::ui::wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "editor_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("editor_look: pictures in %s\n", folder->c_str());
    return 0;
}
