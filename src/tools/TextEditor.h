#pragma once
// The text editor (template 224): reads the daily log or edits any plain-text file, with a File menu (New,
// Open, Save, Save As, Print, Exit) and an Edit menu (Undo, Cut, Copy, Paste). A file that starts with a UTF-16
// byte-order mark is read and saved as UTF-16 (with its mark, in its byte order), one that is valid UTF-8 as
// UTF-8, any other as 8-bit text in the code page (the program's log, the instrument's files), and a new text
// in the code page when that holds it, else in UTF-8; no character is lost unasked, and nothing adds a
// byte-order mark. A NUL is shown as a symbol and saved back as the NUL. It holds at most kMaxChars
// characters, room for a day's log of several MB, in lines of at most kMaxLineChars and no wider than the
// field can scroll to; a longer file or line, a line of letters too wide to reach its end, or a file that
// could not be saved back as it was read (broken UTF-16, a NUL beside that symbol), is refused.
#include "platform/Text.h"
#include "ui/Dialog.h"
#include "ui/Menu.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The text field and the menu commands.
namespace text_editor_ids {
enum {
    kEditor = 1104,
    kNew = 33269,
    kOpen = 33270,
    kSave = 33271,
    kSaveAs = 33272,
    kPrint = 33273,
    kExit = 33274,
    kUndo = 33275,
    kCut = 33276,
    kCopy = 33277,
    kPaste = 33278
};
} // namespace text_editor_ids

class CTextEditor : public ax::ui::Dialog {
public:
    static constexpr int kMaxChars = 8 * 1024 * 1024;
    // The toolkit lays a line out whole, and again at each key typed into it: a line of 300,000 characters
    // (an exported XML without line breaks) shows at once, but one of a million would hold the window for
    // tens of seconds, and past about two million characters its width overflows the toolkit's measures.
    static constexpr int kMaxLineChars = 400000;
    // How a file holds its text; UTF-16 files start with the byte-order mark of theirs.
    enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };

    // An empty path opens an untitled document.
    CTextEditor(ax::ui::Window* parent, std::wstring path);

    bool IsModified() const { return m_modified; }
    const std::wstring& Path() const { return m_path; }

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override;
    void OnTimer(int id) override;

private:
    void SetUpMenu();
    void Enable(int command, bool enabled);
    void OnTextChanged();
    // Offers to save a modified text; false when the user cancelled (or the save did not happen).
    bool AskToSave();
    // The program's end: the editor comes forward and asks as its close box does; false when the user cancelled.
    bool SettleBeforeEnd() override;
    void OnNew();
    void OnOpen();
    bool OnSave();
    bool OnSaveAs();
    void OnPrint();
    void OnExit();
    void OnCut(bool cut);
    void OnPaste();
    // Loading and writing report their failure in a box; false then.
    enum class LoadResult { Loaded, Unreadable, TooBig, Unshowable };
    LoadResult Load(const std::wstring& path);
    bool Write(const std::wstring& path);
    // The encoding the text is saved in: its file's. An untitled text goes into the code page when that holds
    // it whole, else into UTF-8; a code-page file whose text it cannot hold asks whether to save it in UTF-8
    // or to lose those characters. Nothing when the user cancelled.
    std::optional<Encoding> EncodingToSave(const std::wstring& text, bool untitled);
    void BecomeUntitled();

    std::wstring m_path;
    Encoding m_encoding = Encoding::Ansi; // that of the file read or last written
    bool m_nulsShown = false; // the file read holds NULs, shown as a symbol that is saved back as them
    bool m_crLf = false; // the file read ends its lines in CR LF: so do the lines typed into it when saved
    // The text as the file was read or last saved, and its lone LFs that were saved as CR LF: the line ends
    // the file has stay as they are.
    std::wstring m_read;
    std::vector<std::size_t> m_readTypedLineEnds;
    bool m_modified = false;
    std::unique_ptr<ax::ui::Menu> m_menu;
};

// Makes the tray's Logging > Open run this editor over the main window.
void RegisterTextEditor();
