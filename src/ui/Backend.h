#pragma once
// What a backend does for the ui layer: run the ui thread, show windows, measure text, show boxes and common
// dialogs. The headless backend (tests) and the wx backend (the program) implement it; dialog code never sees
// it.
#include "ui/Cursor.h"
#include "ui/DC.h"
#include "ui/Types.h"
#include "ui/Window.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ax::ui {

class Dialog;
class Menu;
class TrayIcon;
class PrintJob;
struct DragPicture;

struct FileDialogRequest {
    bool open = true;
    std::wstring title, defaultExt, fileName, filter, initialFolder;
    bool multiSelect = false;
    // The filter entry shown first and, once chosen, the one chosen, counting from 1. A save's question
    // before it replaces a file is the layer's (FileDialog), about the name it really writes.
    int* filterIndex = nullptr;
    // Created, hidden, before the request: the backend shows it under the file dialog's own controls.
    Dialog* extension = nullptr;
};

struct FolderDialogRequest {
    std::wstring title, initialFolder;
    unsigned flags = 0;
};

// A folder browser's answer: chosen = false when cancelled; path empty when the item has no file system path.
struct FolderDialogResult {
    bool chosen = false;
    std::wstring path;
};

class Backend {
public:
    virtual ~Backend() = default;

    // The ui thread.
    virtual bool IsUiThread() const = 0;
    virtual void Post(std::function<void()> task) = 0;
    // Runs the ui loop (on the ui thread) until done() is true; done is checked after each task and each
    // Wake.
    virtual void RunLoopUntil(const std::function<bool()>& done) = 0;
    virtual void Wake() = 0;

    // Windows: a whole tree was created, a window changed, a window is about to go.
    virtual void Created(const std::shared_ptr<detail::Node>& node) = 0;
    virtual void Changed(const std::shared_ptr<detail::Node>& node, Aspect aspect) = 0;
    virtual void Destroying(const std::shared_ptr<detail::Node>& node) = 0;
    // A modal run of this dialog starts (on) or ends (told at EndDialog and again as its loop returns): its
    // owners take no input meanwhile.
    virtual void Modal(const std::shared_ptr<detail::Node>& node, bool on) = 0;
    virtual void SetTimer(const std::shared_ptr<detail::Node>& node, int id, int periodMs) = 0;
    virtual void KillTimer(const std::shared_ptr<detail::Node>& node, int id) = 0;

    // Text measurement and frame metrics.
    virtual Size MeasureText(const Font& font, std::wstring_view text) = 0;
    virtual TextMetrics FontMetrics(const Font& font) = 0;
    // The widest line, in pixels, whose end a multi-line edit that scrolls sideways can show.
    virtual long long WidestEditLine() const { return std::numeric_limits<long long>::max(); }
    // The window rectangle for a client rectangle of a window with these styles.
    virtual Rect AdjustWindowRect(const Rect& client, std::uint32_t style, std::uint32_t exStyle,
                                  bool menu) = 0;

    // Boxes and common dialogs; may be called from any thread and block that thread until answered. A box
    // stands over BoxOwner(owner), looked up when it is shown.
    virtual int MessageBox(const Window* owner, const std::wstring& text, const std::wstring& caption,
                           unsigned flags) = 0;
    virtual std::optional<std::vector<std::wstring>> FileDialog(const Window* owner,
                                                                const FileDialogRequest& request) = 0;
    virtual FolderDialogResult FolderDialog(const Window* owner, const FolderDialogRequest& request) = 0;
    // IDOK (the chosen printer's name in `printerName`), IDCANCEL or PrintDialog::kNoPrinter.
    virtual int PrintDialog(const Window* owner, std::wstring& printerName) = 0;
    // Draws a print job's pages; false when printing failed.
    virtual bool Print(const PrintJob& job) = 0;
    // Shows a pop-up menu and returns the chosen command (0 = none).
    virtual int TrackPopupMenu(const Menu& menu, Point screen, const Window* owner) = 0;
    virtual void TrayChanged(TrayIcon& tray, bool removed) = 0;
    virtual bool TrayAvailable() = 0;
    virtual void Beep() = 0;
    // The screen's size in pixels.
    virtual Size ScreenSize() = 0;
    // The size of the picture in an image file (BMP, PNG, JPEG); nothing when it cannot be read.
    virtual std::optional<Size> ImageFileSize(const std::filesystem::path& file) = 0;
    // The clipboard's text (nothing: it cannot be opened). The base keeps it within the program.
    virtual std::optional<std::wstring> GetClipboardText();
    virtual void SetClipboardText(const std::wstring& text);
    // The mouse capture moved to `node` (none: released).
    virtual void CaptureChanged(const std::shared_ptr<detail::Node>&) {}
    // The topmost shown top-level window whose client area holds a screen point, and the point in its client
    // coordinates; the base finds it from the windows' rectangles, the one made last on top.
    virtual std::shared_ptr<detail::Node> TopLevelAt(Point screen, Point& client);
    // Where the backend shows a list row (its rectangle in the list's client coordinates); false leaves the
    // rows to the layer's own geometry.
    virtual bool ListRowPlace(const std::shared_ptr<detail::Node>&, int, Rect&) { return false; }
    // Which rows the backend's list shows: its first and how many fit wholly; false leaves them to the layer.
    virtual bool ListPage(const std::shared_ptr<detail::Node>&, int&, int&) { return false; }
    // Where the backend shows a row's check box (list's client coordinates); false leaves it to the layer.
    virtual bool ListCheckBoxPlace(const std::shared_ptr<detail::Node>&, int, Rect&) { return false; }
    // Where the pointer is on the screen, when the backend can ask the system (the base cannot).
    virtual std::optional<Point> PointerPosition() { return std::nullopt; }
    // A drag image was shown, moved or hidden (`picture`), or ended (none); `key` names it until it ends.
    virtual void DragImageChanged(const void*, const DragPicture*) {}
    // The pointer's shape over the program's windows; the base only records it (any thread).
    virtual void SetCursor(Cursor cursor);
    Cursor CurrentCursor() const;

private:
    std::atomic<Cursor> cursor_ = Cursor::Arrow;
    std::mutex clipboardMutex_;
    std::wstring clipboard_;
};

// The backend in use; set once at start by the program (wx) or by each test (headless).
Backend& GetBackend();
void SetBackend(std::shared_ptr<Backend> backend);
bool HasBackend();

// The window a box stands over: its owner, or, given none, the shown window the user came to last (none
// when nothing is shown).
Window BoxOwner(const Window* owner);

// Runs `task` on the ui thread: at once when called there, else queued.
void RunOnUiThread(std::function<void()> task);
// Waits until `done` is true or the time-out passes; on the ui thread the loop keeps running meanwhile, so
// the windows stay alive while workers write them. Returns done().
bool WaitPumping(const std::function<bool()>& done, std::chrono::milliseconds timeout);

} // namespace ax::ui
