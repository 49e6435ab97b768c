#pragma once
// Message boxes, the tray icon, and the file and print dialogs. Each may be called from any thread; a box
// shown from a worker blocks that worker until it is answered.
#include "ui/Window.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ax::ui {

// Returns IDOK, IDYES, IDNO, IDCANCEL... An empty caption shows the application title (SetAppTitle).
int MessageBox(const Window* owner, std::wstring_view text, std::wstring_view caption = {},
               unsigned flags = MB_OK);
// What Escape or a box's close button answers: Cancel where the box offers it, OK for a box of OK alone.
// Nothing for a box without either (Yes/No, Abort/Retry/Ignore): it cannot be dismissed, so that no answer
// the user did not give, such as a No that drops work, comes from a key or a click beside its buttons.
std::optional<int> DismissedBoxAnswer(unsigned flags);
// The toolkit's bell.
void MessageBeep();

class Dialog;

// The open and save dialogs. Filter: "Text files (*.txt)|*.txt|All files (*.*)|*.*||". A file's name matches
// the filter without regard to case. Without a folder (none set, no folder in the file name) the dialog opens
// in the user's data folder. A save asks before it replaces a file under the name it really writes, its
// extension added; No opens the dialog again where it was, with the name as typed.
class FileDialog {
public:
    FileDialog(bool open, std::wstring_view defaultExt = {}, std::wstring_view fileName = {},
               std::wstring_view filter = {}, const Window* parent = nullptr, bool multiSelect = false);
    int DoModal(); // IDOK or IDCANCEL
    void SetTitle(std::wstring_view title) { title_ = title; }
    void SetInitialFolder(std::wstring_view folder) { folder_ = folder; }
    std::wstring GetPathName() const { return paths_.empty() ? std::wstring() : paths_.front(); }
    std::wstring GetFileName() const;
    std::wstring GetFileExt() const;
    std::wstring GetFolderPath() const;
    const std::vector<std::wstring>& GetPathNames() const { return paths_; }
    // The filter entry chosen, counting from 1.
    int GetFilterIndex() const { return filterIndex_; }
    // A dialog whose template the file dialog shows under its own controls: created when the file dialog
    // opens, destroyed when it closes.
    void SetExtension(Dialog* panel) { extension_ = panel; }
    // The files a save writes for the path chosen, when the caller gives them their own extensions: each that
    // exists is asked about in place of the path.
    void SetWrittenFiles(std::function<std::vector<std::wstring>(const std::wstring& chosen)> written) {
        written_ = std::move(written);
    }
    // Whether a save may write `path`, a name made of the one chosen after the dialog closed (an extension or
    // a shorter name of the caller's): true for a name the dialog asked about or that no file has, else the
    // user's answer to the dialog's own question. A save writes only a name this agreed to.
    bool AgreedToWrite(const std::wstring& path) const;

private:
    bool open_;
    std::wstring defaultExt_, fileName_, filter_, title_, folder_;
    const Window* parent_;
    bool multiSelect_;
    int filterIndex_ = 1;
    std::vector<std::wstring> paths_;
    Dialog* extension_ = nullptr;
    std::function<std::vector<std::wstring>(const std::wstring&)> written_;

    bool ReplaceAgreed() const;
};

// The patterns of each entry of a file dialog's filter ("Text (*.txt)|*.txt;*.log||" gives {{"*.txt", "*.log"}}),
// each written so that a glob matches it without regard to case ("*.[tT][xX][tT]"); a pattern that brings
// its own brackets stays as it is.
std::vector<std::vector<std::wstring>> CaseBlindFilterPatterns(std::wstring_view filter);

// A document to print: pages of plain text lines in a font (what the program prints is formatted text).
class PrintJob {
public:
    std::wstring name;
    Font font{L"Courier New", -12, 400, false};
    std::vector<std::vector<std::wstring>> pages;
};

class PrintDialog {
public:
    static constexpr int kNoPrinter = -1;
    explicit PrintDialog(const Window* parent = nullptr) : parent_(parent) {}
    // The system's print dialog, which offers no page range, no selection and no printing to a file: IDOK or
    // IDCANCEL; kNoPrinter, without a dialog, when the system offers no printer.
    int DoModal();
    std::wstring GetDeviceName() const { return printer_; }
    // Prints the job on the chosen printer; false when printing failed.
    bool Print(const PrintJob& job);

private:
    const Window* parent_;
    std::wstring printer_;
};

// The clipboard's text; nothing when the clipboard cannot be opened, empty when it holds no text.
std::optional<std::wstring> GetClipboardText();
void SetClipboardText(std::wstring_view text);

// The notification-area icon: an icon, a tip and a callback message sent to its window (lParam = the mouse
// message: WM_LBUTTONDBLCLK, WM_RBUTTONUP...).
class TrayIcon {
public:
    TrayIcon() = default;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() { Remove(); }
    bool Add(const Window& window, unsigned callbackMessage, int iconId, std::wstring_view tip);
    void SetTip(std::wstring_view tip);
    void SetIcon(int iconId);
    void Remove();
    bool IsShown() const { return shown_; }
    std::wstring GetTip() const { return tip_; }
    int GetIcon() const { return icon_; }
    const Window& GetWindow() const { return window_; }
    unsigned GetCallbackMessage() const { return message_; }
    // The desktop shows notification-area icons.
    static bool Available();

private:
    Window window_;
    unsigned message_ = 0;
    int icon_ = 0;
    std::wstring tip_;
    bool shown_ = false;
};

} // namespace ax::ui
