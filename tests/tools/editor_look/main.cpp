// The text editor and the CSV viewer in real windows: the editor, run over a window of its own, takes lines
// typed with the keys, each broken by Return, keypad Enter, Shift+Return or Ctrl+Return, copies a selection
// to the display's clipboard, saves the file and offers no pattern as a name to save under; the viewer shows
// a file of many lines; a code-page file given a character the code page cannot hold asks before it is saved
// (Yes: in UTF-8); a picture of each, and of the question, in English and in Castellano. Then the editor shows
// a 2 MB log whole, saves keys typed into a UTF-8 and a code-page file each in its own encoding and lines typed
// into a CR LF and an LF file each with its own line ends, saves a new text beyond the code page in UTF-8 and
// reads it back whole, and one viewer opens four files in turn through its file dialog, one with a cell and a
// line of 300,000 characters, each answering the wheel and End (not part of the product).
//   editor_look <folder for the PNG files>
// Exit code 0 when every step came through in both languages and the pictures are not blank.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Ending.h"
#include "look/FileDialog.h"
#include "look/Look.h"
#include "look/Native.h"
#include "look/Pointer.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "tools/CsvViewer.h"
#include "tools/EditorLookHome.h"
#include "tools/TextEditor.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/Input.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <wx/listctrl.h>

using namespace ax::ui;
using namespace look;
using namespace text_editor_ids;
namespace fs = std::filesystem;

namespace {

Window ShownEditor(const std::wstring& path);
std::string CloseEditor(Window& editor);

std::string EditorSession(const std::wstring& path, const fs::path& png) {
    Window editor;
    if (!WaitUntil([&] {
            editor = FindWindow(path);
            return editor.IsValid() && editor.IsWindowVisible();
        }))
        return "the editor did not come up";
    Edit field;
    static_cast<Window&>(field) = editor.GetDlgItem(kEditor);
    // The file's text is replaced by lines typed with the keys, each broken by another kind of Return.
    if (!FocusWindow(ax::WideToUtf8(path))) return "the editor cannot be focused";
    OnUi([&] { field.SetFocus(); });
    if (!Xdotool({"key", "ctrl+a"}) || !TypeKeys("line one", 40)) return "xdotool could not type";
    for (const auto& [enter, line] : {std::pair{"Return", "line two"},
                                      {"KP_Enter", "three"},
                                      {"shift+Return", "four"},
                                      {"ctrl+Return", "five"}})
        if (!Xdotool({"key", enter}) || !TypeKeys(line, 40)) return "xdotool could not type";
    const std::string typed = "line one\nline two\nthree\nfour\nfive";
    if (!WaitUntil([&] { return field.GetWindowText() == ax::Utf8ToWideLossy(typed); },
                   std::chrono::seconds(10)))
        return "the editor shows \"" + ax::WideToUtf8(field.GetWindowText()) +
               "\" after the lines were typed";
    field.SetSel(0, 4);
    Press(editor, kCopy);
    if (!WaitUntil([] { return GetClipboardText() == L"line"; }))
        return "the selection did not reach the clipboard";
    Press(editor, kSave);
    if (!WaitUntil([&] { return ax::ReadWholeFile(ax::ToPath(path)) == typed; }))
        return "the file saved is \"" + ax::ReadWholeFile(ax::ToPath(path)).value_or("") + "\"";
    // "Save As" with Enter pressed at once: the "*.txt" the editor asks for is no name to save under.
    const fs::path pattern = fs::current_path() / "*.txt";
    fs::remove(pattern);
    Press(editor, kSaveAs);
    if (!FocusWindow("Save As")) return "no Save As dialog";
    // Escape after Return: once the dialog is gone, the editor has handled the Return and any save it made.
    Xdotool({"key", "Return"});
    Xdotool({"key", "Escape"});
    if (!WaitUntil([] { return VisibleWindowId("Save As").empty(); }))
        return "the Save As dialog did not close";
    OnUi([] {});
    if (fs::exists(pattern)) {
        Press(editor, kExit);
        return "Enter in Save As saved a file named \"*.txt\"";
    }
    const bool saved = SavePicture(editor, png);
    Press(editor, kExit);
    if (!WaitUntil([&] { return !editor.IsValid() || !editor.IsWindowVisible(); })) return "the editor did not close";
    return saved ? "" : "no picture of the editor";
}

// A code-page file that gains a character the code page cannot hold: Save asks first (the box pictured), and
// Yes saves the whole text in UTF-8.
std::string CodePageSession(const std::wstring& path, const fs::path& png) {
    Window editor = ShownEditor(path);
    if (!editor.IsValid()) return "the editor did not come up on " + ax::WideToUtf8(path);
    Edit field;
    static_cast<Window&>(field) = editor.GetDlgItem(kEditor);
    if (!FocusWindow(ax::WideToUtf8(path))) return "the editor cannot be focused";
    OnUi([&] { field.SetFocus(); });
    if (!Xdotool({"key", "ctrl+End"}) || !TypeKeys("\xce\xa9", 40)) return "xdotool could not type";
    if (!WaitUntil([&] { return field.GetWindowText().ends_with(L"\u03a9"); })) return "the key did not reach the text";
    Press(editor, kSave);
    const std::string caption = look::ShownText(239);
    std::string box;
    if (!WaitUntil([&] { return !(box = VisibleWindowId(caption)).empty(); }, std::chrono::seconds(10))) {
        CloseEditor(editor);
        return "Save wrote the code page over a character it cannot hold without asking: the file holds \"" +
               ax::ReadWholeFile(ax::ToPath(path)).value_or("") + "\"";
    }
    const bool pictured = SteadyPictureOf(box, png);
    if (!AnswerBox(caption)) return "the box could not be answered";
    if (!WaitUntil([&] { return ax::ReadWholeFile(ax::ToPath(path)) == "first line\n\xce\xa9"; }))
        return "Yes saved \"" + ax::ReadWholeFile(ax::ToPath(path)).value_or("") + "\", not the text in UTF-8";
    if (std::string failure = CloseEditor(editor); !failure.empty()) return failure;
    return pictured ? "" : "no picture of the box";
}

// Three notches of the wheel down with the pointer over the grid's rows, then three over its column header,
// each scroll the grid by three rows.
std::string WheelOverGrid(const ListCtrl& grid) {
    Rect first, second;
    if (!grid.GetItemRect(0, first, LVIR_BOUNDS) || !grid.GetItemRect(1, second, LVIR_BOUNDS))
        return "no place of the grid's rows";
    const Rect shown = grid.GetWindowRect();
    const int pitch = second.top - first.top;
    int notches = 0;
    for (const auto& [where, y] : {std::pair{"rows", second.bottom + 40}, {"column header", first.top / 2}}) {
        if (!PointAt(grid, {shown.left + 80, shown.top + y}))
            return std::string("the grid did not see the pointer over its ") + where;
        if (!Xdotool({"click", "--repeat", "3", "--delay", "150", "5"})) return "xdotool failed";
        notches += 3;
        const int wanted = first.top - 3 * notches * pitch;
        Rect now;
        if (!WaitUntil([&] { return grid.GetItemRect(0, now, LVIR_BOUNDS) && now.top == wanted; },
                       std::chrono::seconds(20)))
            return std::string("three notches of the wheel over the viewer's ") + where +
                   " left its first row at " + std::to_string(now.top) + ", not at " + std::to_string(wanted);
    }
    return "";
}

std::string ViewerSession(CCSVEditor& viewer, const std::wstring& csv, const fs::path& png) {
    if (!WaitUntil([&] { return viewer.IsValid() && viewer.IsWindowVisible(); })) return "the viewer did not come up";
    std::atomic<bool> loaded{false};
    RunOnUiThread([&] { loaded = viewer.Load(csv, ','); });
    ListCtrl grid;
    static_cast<Window&>(grid) = viewer.GetDlgItem(1034);
    if (!WaitUntil([&] { return loaded && grid.GetItemCount() == 20000; })) return "the file's lines are not shown";
    const bool saved = SavePicture(viewer, png);
    if (std::string fault = WheelOverGrid(grid); !fault.empty()) return fault;
    Press(viewer, 2);
    if (!WaitUntil([&] { return !viewer.IsValid() || !viewer.IsWindowVisible(); })) return "the viewer did not close";
    return saved ? "" : "no picture of the viewer";
}

// Opens the editor on `path` and waits for it; an invalid window when it did not come up.
Window ShownEditor(const std::wstring& path) {
    Window editor;
    WaitUntil([&] {
        editor = FindWindow(path);
        return editor.IsValid() && editor.IsWindowVisible();
    });
    return editor;
}

std::string CloseEditor(Window& editor) {
    Press(editor, kExit);
    return WaitUntil([&] { return !editor.IsValid() || !editor.IsWindowVisible(); }) ? "" : "the editor did not close";
}

// The editor on a file: the whole text is shown; with `typed`, that text typed with the keys at the end of
// it (its line breaks with Return) is saved, and the file then holds `saved`.
std::string KeysSession(const std::wstring& path, std::size_t shownLength, const std::string& typed,
                        const std::string& saved) {
    Window editor = ShownEditor(path);
    if (!editor.IsValid()) return "the editor did not come up on " + ax::WideToUtf8(path);
    Edit field;
    static_cast<Window&>(field) = editor.GetDlgItem(kEditor);
    if (field.GetWindowText().size() != shownLength)
        return "the editor shows " + std::to_string(field.GetWindowText().size()) + " characters of " +
               ax::WideToUtf8(path);
    if (!typed.empty()) {
        if (!FocusWindow(ax::WideToUtf8(path))) return "the editor cannot be focused";
        OnUi([&] { field.SetFocus(); });
        if (!Xdotool({"key", "ctrl+End"})) return "xdotool could not type";
        // Each line break of `typed` with the Return key.
        for (std::size_t start = 0, end; start <= typed.size(); start = end + 1) {
            end = std::min(typed.find('\n', start), typed.size());
            if ((start > 0 && !Xdotool({"key", "Return"})) || !TypeKeys(typed.substr(start, end - start), 40))
                return "xdotool could not type";
        }
        // Save is pressed by a message of its own, which would overtake keys still on their way.
        const std::wstring keys = ax::Utf8ToWideLossy(typed);
        if (!WaitUntil([&] { return field.GetWindowText().ends_with(keys); }))
            return "the editor shows \"" + ax::WideToUtf8(field.GetWindowText().substr(shownLength)) +
                   "\" after what was typed";
        Press(editor, kSave);
        if (!WaitUntil([&] { return ax::ReadWholeFile(ax::ToPath(path)) == saved; }))
            return "the file saved is \"" + ax::ReadWholeFile(ax::ToPath(path)).value_or("") + "\"";
    }
    return CloseEditor(editor);
}

// A file for the viewer: its lines, the last one "last"; a cell too long to draw whole, the third of its first
// row and the whole second line.
struct CsvFile {
    fs::path path;
    int lines;
    std::wstring longCell = {};
};

// Opens each file with "Open" and its file dialog, as a user does, one after the other in the one viewer:
// each shows at once and answers the wheel and End. A cell too long to draw whole shows its beginning in
// the toolkit's grid, and the viewer keeps it whole.
std::string OpenEach(CCSVEditor& viewer, const std::vector<CsvFile>& files) {
    if (!WaitUntil([&] { return viewer.IsValid() && viewer.IsWindowVisible(); })) return "the viewer did not come up";
    ListCtrl grid;
    static_cast<Window&>(grid) = viewer.GetDlgItem(1034);
    // How far the toolkit's grid is scrolled sideways, its cell's text and its row selected.
    const auto sideways = [&] {
        return OnUi<int>([&] { return NativeAt<wxListCtrl>(grid)->GetScrollPos(wxHORIZONTAL); });
    };
    const auto nativeCell = [&](int row, int column) {
        return OnUi<std::wstring>([&] { return NativeAt<wxListCtrl>(grid)->GetItemText(row, column).ToStdWstring(); });
    };
    const auto nativeSelected = [&] {
        return OnUi<long>([&] {
            return NativeAt<wxListCtrl>(grid)->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        });
    };
    for (const CsvFile& file : files) {
        const std::string name = file.path.filename().string();
        Press(viewer, 1);
        if (!ChooseFile("Open", file.path)) return "no file dialog for " + name;
        // Shown: the grid holds the file and the toolkit's grid answers with its first row.
        if (!AnswersWithin([&] { return grid.GetItemCount() == file.lines && grid.GetItemText(file.lines - 1, 0) == L"last" &&
                                        !nativeCell(0, 0).empty(); },
                           std::chrono::seconds(20)))
            return name + " is not shown whole within 20 s";
        for (const auto& [row, column] : {std::pair{0, 2}, {1, 0}}) {
            if (file.longCell.empty()) break;
            const std::wstring drawn = nativeCell(row, column);
            if (drawn.empty() || !file.longCell.starts_with(drawn))
                return "the grid draws \"" + ax::WideToUtf8(drawn.substr(0, 40)) + "\" for a long cell of " + name;
            if (grid.GetItemText(row, column) != file.longCell)
                return "the viewer does not keep a long cell of " + name + " whole";
        }
        // Each file opens at its first column, wherever the user had scrolled the file before it.
        if (!WaitUntil([&] { return sideways() == 0; }, std::chrono::seconds(5)))
            return name + " opens scrolled sideways";
        const Rect shown = grid.GetWindowRect();
        if (!MoveTo({shown.left + 80, shown.top + 60}) || !Xdotool({"click", "--repeat", "3", "--delay", "150", "7"}))
            return "xdotool failed";
        if (!AnswersWithin([&] { return sideways() > 0; }, std::chrono::seconds(10)))
            return "the wheel did not scroll the grid of " + name + " sideways within 10 s";
        // A click on the first row, then End: the last row is chosen in the toolkit's grid.
        Rect first;
        if (!grid.GetItemRect(0, first, LVIR_BOUNDS)) return "no place of the first row of " + name;
        Point at{shown.left + 40, shown.top + (first.top + first.bottom) / 2};
        if (!SingleClickOn(grid, at) || !Xdotool({"key", "End"})) return "xdotool failed";
        if (!AnswersWithin([&] { return nativeSelected() == file.lines - 1; }, std::chrono::seconds(10)))
            return "End did not choose the last row of " + name + " within 10 s";
    }
    Press(viewer, 2);
    return WaitUntil([&] { return !viewer.IsValid() || !viewer.IsWindowVisible(); }) ? ""
                                                                                     : "the viewer did not close";
}

// A step that failed leaves its window open, and the modal loop would wait for it until the test's time runs
// out: the failure is told and the program ends at once, its later steps not run.
void EndOnFailure(const std::string& failure) {
    if (failure.empty()) return;
    EndNow(1, failure + " (the steps after it not run)");
}

// Runs the modal `window`, the session named `session`, while `user` drives it.
template <class W>
void Drive(W& window, const std::string& session, const std::function<std::string()>& user) {
    Entering(session);
    std::thread hand([&] { EndOnFailure(user()); });
    window.DoModal();
    hand.join();
}

// A new text that the code page cannot hold, typed with the keys and saved under a name given in Save As, goes
// into UTF-8 whole (the file read with iconv) and comes back whole in the editor.
std::string NewTextSession(const fs::path& file) {
    const std::string typed = "\xce\xa9mega \xc5\x81\xc3\xb3" "d\xc5\xba";
    {
        CTextEditor editor(nullptr, L"");
        Drive(editor, "the untitled editor", [&] {
            const std::wstring untitled = L"Korvan - " + g_pXmlGlobalObj->GetLanguageText(239);
            Window shown = ShownEditor(untitled);
            if (!shown.IsValid()) return std::string("the untitled editor did not come up");
            Edit field;
            static_cast<Window&>(field) = shown.GetDlgItem(kEditor);
            if (!FocusWindow(ax::WideToUtf8(untitled))) return std::string("the editor cannot be focused");
            OnUi([&] { field.SetFocus(); });
            if (!TypeKeys(typed, 40)) return std::string("xdotool could not type");
            if (!WaitUntil([&] { return field.GetWindowText() == ax::Utf8ToWideLossy(typed); }))
                return "the editor shows \"" + ax::WideToUtf8(field.GetWindowText()) + "\" after the keys";
            Press(shown, kSave);
            if (!ChooseFile("Save As", file)) return std::string("no Save As dialog");
            if (!WaitUntil([&] { return fs::exists(file); })) return std::string("nothing was saved");
            return CloseEditor(shown);
        });
    }
    const std::string saved = ax::ReadWholeFile(file).value_or("");
    if (saved != typed) return "the new text was saved as \"" + saved + "\"";
    if (Output("iconv -f UTF-8 -t UTF-16LE '" + file.string() + "' 2>/dev/null | od -An -tx2 | tr -s ' \n' ' '") !=
        " 03a9 006d 0065 0067 0061 0020 0141 00f3 0064 017a ")
        return "iconv does not read the saved file as the text typed";
    CTextEditor reread(nullptr, ax::FromPath(file));
    std::wstring shown;
    Drive(reread, "the editor on " + file.filename().string(), [&] {
        Window editor = ShownEditor(ax::FromPath(file));
        if (!editor.IsValid()) return std::string("the saved file did not open");
        shown = editor.GetDlgItemText(kEditor);
        return CloseEditor(editor);
    });
    return shown == ax::Utf8ToWideLossy(typed) ? "" : "the saved file reads back as \"" + ax::WideToUtf8(shown) + "\"";
}

// The program's log of a long day (8-bit, several MB), UTF-8 and code-page text kept in their encodings,
// lines typed into a CR LF and an LF file saved with that file's line ends, and four files opened in turn in
// one CSV viewer (a large one and one of long cells between two small ones).
std::string FilesSession(const fs::path& folder) {
    const fs::path log = folder / "Day.log", utf8 = folder / "notes_utf8.txt",
                   codePage = folder / "notes_cp.txt", crLf = folder / "notes_crlf.txt",
                   lf = folder / "notes_lf.txt";
    {
        std::ofstream out(log, std::ios::binary);
        for (int line = 0; out.tellp() < 2'000'000; ++line)
            out << "15/12/2026 09:" << line % 60 << " Equipment detected on /dev/ttyUSB0 : r\xe9ponse OK\r\n";
    }
    std::ofstream(utf8, std::ios::binary) << "Calle Mayor 12, Le\xc3\xb3n\n";
    std::ofstream(codePage, std::ios::binary) << "Calle Mayor 12, Le\xf3n\n";
    std::ofstream(crLf, std::ios::binary) << "Planta 1\r\nPlanta 2\r\n";
    std::ofstream(lf, std::ios::binary) << "Planta 1\n";
    const std::size_t logSize = fs::file_size(log);
    const struct {
        fs::path path;
        std::size_t shown;
        std::string typed, saved;
    } files[] = {{log, logSize, "", ""},
                 {utf8, 21,
                  "Espa\xc3\xb1"
                  "a",
                  "Calle Mayor 12, Le\xc3\xb3n\nEspa\xc3\xb1"
                  "a"},
                 {codePage, 21,
                  "Espa\xc3\xb1"
                  "a",
                  "Calle Mayor 12, Le\xf3n\nEspa\xf1"
                  "a"},
                 // Lines broken with Return end as the file's own lines do.
                 {crLf, 20, "Planta 3\nPlanta 4", "Planta 1\r\nPlanta 2\r\nPlanta 3\r\nPlanta 4"},
                 {lf, 9, "Planta 2\nPlanta 3", "Planta 1\nPlanta 2\nPlanta 3"}};
    for (const auto& file : files) {
        CTextEditor editor(nullptr, ax::FromPath(file.path));
        const std::wstring path = ax::FromPath(file.path);
        Drive(editor, "the editor on " + file.path.filename().string(),
              [&] { return KeysSession(path, file.shown, file.typed, file.saved); });
    }
    if (Output("iconv -f UTF-8 -t UTF-8 '" + utf8.string() + "' >/dev/null 2>&1 && echo valid") != "valid\n")
        return "the UTF-8 file is no longer valid UTF-8";
    if (std::string failure = NewTextSession(folder / "lodz.txt"); !failure.empty()) return failure;
    std::vector<CsvFile> csvFiles;
    for (const auto& [name, lines] : {std::pair{"first.csv", 3}, {"large.csv", 60000}, {"third.csv", 5}}) {
        std::ofstream out(folder / name, std::ios::binary);
        for (int line = 1; line < lines; ++line)
            out << line << ",474.000,DVB-T,52.3,31.5,2.1E-05,OK\r\n";
        out << "last\r\n";
        csvFiles.push_back({folder / name, lines});
    }
    // A unit's memory listed in hexadecimal in one cell of a line, then alone on a line.
    {
        std::string cell;
        while (cell.size() < 300000)
            cell += "00112233445566778899AABBCCDDEEFF";
        cell.resize(300000);
        std::ofstream out(folder / "listing.csv", std::ios::binary);
        out << "1,474.000," << cell << ",OK\r\n" << cell << "\r\nlast\r\n";
        csvFiles.insert(csvFiles.begin() + 1, {folder / "listing.csv", 3, ax::AnsiToWide(cell)});
    }
    CCSVEditor viewer;
    Drive(viewer, "the viewer opening four files", [&] { return OpenEach(viewer, csvFiles); });
    return "";
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "editor_look");
    if (!folder) return 2;
    EditorLookHome home;
    g_bLogOn = true;
    const fs::path csv = home.path() / "levels.csv";
    {
        std::ofstream out(csv, std::ios::binary);
        for (int line = 0; line < 20000; ++line)
            out << line << ",474.000,DVB-T,52.3,31.5,2.1E-05,OK\r\n";
    }
    if (!StartDisplay(argc, argv, "editor_look")) return 1;
    EndWith("editor_look", home.path());
    // The editor runs over a shown window with a default button, as over the main window when the tray opens
    // it: the keys it leaves to its edit must not press the owner's button.
    Dialog owner;
    owner.Create(300, nullptr);
    owner.ShowWindow(SW_SHOW);
    for (const wchar_t* language : {L"English", L"Castellano"}) {
        home.settings.LoadLanguage(language);
        const std::string name = ax::WideToUtf8(language);
        const std::wstring path = ax::FromPath(home.path() / ("notes_" + name + ".txt"));
        std::ofstream(ax::ToPath(path)) << "first line\n";
        CTextEditor editor(&owner, path);
        Drive(editor, "the editor in " + name,
              [&] { return EditorSession(path, *folder / ("text_editor_" + name + ".png")); });
        CCSVEditor viewer;
        Drive(viewer, "the viewer in " + name, [&] {
            return ViewerSession(viewer, ax::FromPath(csv), *folder / ("csv_viewer_" + name + ".png"));
        });
        const std::wstring codePage = ax::FromPath(home.path() / ("codepage_" + name + ".txt"));
        std::ofstream(ax::ToPath(codePage), std::ios::binary) << "first line\n";
        CTextEditor codePageEditor(&owner, codePage);
        Drive(codePageEditor, "the code-page editor in " + name,
              [&] { return CodePageSession(codePage, *folder / ("text_editor_codepage_" + name + ".png")); });
    }
    home.settings.LoadLanguage(L"English");
    const std::string failure = FilesSession(home.path());
    Entering("the toolkit's end");
    ax::ui::wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "editor_look: %s\n", failure.c_str());
        return 1;
    }
    std::printf("editor_look: pictures in %s\n", folder->c_str());
    return 0;
}
