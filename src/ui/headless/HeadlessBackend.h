#pragma once
// The backend of the tests: no display, deterministic. Text is measured with fixed metrics (a character of a
// font of height h is (|h| + 1) / 2 pixels wide and |h| + 2 high, so the dialog font of 8 points at 96 dpi
// gives base units 6 and 13). Timers fire only when the driver advances time; boxes and common dialogs take
// the driver's scripted answers. Use it through Driver.
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/Menu.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace ax::ui::headless {

struct BoxRecord {
    std::wstring owner; // the owner's window text
    std::wstring text, caption;
    unsigned flags = 0;
    int answer = 0; // 0 while it waits
};

struct TrayState {
    bool shown = false;
    int icon = 0;
    std::wstring tip;
    unsigned message = 0;
    Window window;
};

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();

    // The thread that plays the ui thread while no loop runs (the creating thread by default).
    void SetOwnerThread(std::thread::id id);
    std::thread::id OwnerThread() const;

    bool IsUiThread() const override;
    void Post(std::function<void()> task) override;
    void RunLoopUntil(const std::function<bool()>& done) override;
    void Wake() override;
    // Runs the queued tasks (on the calling thread); returns how many ran.
    int Pump();
    bool LoopRunning() const;

    void Created(const std::shared_ptr<detail::Node>&) override {}
    void Changed(const std::shared_ptr<detail::Node>&, Aspect) override {}
    void Destroying(const std::shared_ptr<detail::Node>& node) override;
    void Modal(const std::shared_ptr<detail::Node>& node, bool on) override;
    void SetTimer(const std::shared_ptr<detail::Node>& node, int id, int periodMs) override;
    void KillTimer(const std::shared_ptr<detail::Node>& node, int id) override;

    Size MeasureText(const Font& font, std::wstring_view text) override;
    TextMetrics FontMetrics(const Font& font) override;
    Rect AdjustWindowRect(const Rect& client, std::uint32_t style, std::uint32_t exStyle, bool menu) override;

    int MessageBox(const Window* owner, const std::wstring& text, const std::wstring& caption,
                   unsigned flags) override;
    std::optional<std::vector<std::wstring>> FileDialog(const Window* owner,
                                                        const FileDialogRequest& request) override;
    FolderDialogResult FolderDialog(const Window* owner, const FolderDialogRequest& request) override;
    int PrintDialog(const Window* owner, std::wstring& printerName) override;
    bool Print(const PrintJob& job) override;
    int TrackPopupMenu(const Menu& menu, Point screen, const Window* owner) override;
    void TrayChanged(TrayIcon& tray, bool removed) override;
    bool TrayAvailable() override { return trayAvailable_; }
    void Beep() override;
    // A screen of 1280 by 1024 pixels.
    Size ScreenSize() override { return {1280, 1024}; }
    // Read from the header of a BMP or PNG file.
    std::optional<Size> ImageFileSize(const std::filesystem::path& file) override;

    // Scripted answers and recorded requests (read through Driver).
    struct Script {
        std::deque<int> boxAnswers;
        bool holdBoxes = false;
        std::deque<std::optional<std::vector<std::wstring>>> fileAnswers;
        std::deque<int> fileFilterIndexes; // beside each answer
        bool holdFileDialogs = false;      // one with an extension waits for its answer
        std::deque<FolderDialogResult> folderAnswers;
        std::deque<int> printAnswers; // IDOK, IDCANCEL or PrintDialog::kNoPrinter
        bool printingFails = false;
        std::deque<int> menuAnswers;
        std::vector<BoxRecord> boxes;
        std::vector<FileDialogRequest> fileRequests;
        std::vector<FolderDialogRequest> folderRequests;
        std::vector<PrintJob> printed;
        std::vector<std::vector<Menu::Entry>> menusShown;
        TrayState tray;
        int beeps = 0;
        std::vector<std::weak_ptr<detail::Node>> modalStack;
    };
    // Runs `fn` with the script under its lock.
    template <class F> auto WithScript(F&& fn) {
        std::lock_guard lock(scriptMutex_);
        return fn(script_);
    }
    // Answers the oldest waiting box; false when none waits.
    bool AnswerWaitingBox(int answer);
    // Escape or the close button on the oldest waiting box (DismissedBoxAnswer); false when none waits or it
    // cannot be dismissed, and then waits on.
    bool DismissWaitingBox();
    void SetTrayAvailable(bool available) { trayAvailable_ = available; }

    // Virtual time of the timers, in milliseconds.
    long long Now() const;
    // The earliest timer due at or before `until`: moves the clock to it and schedules its next run.
    std::optional<std::pair<std::shared_ptr<detail::Node>, int>> NextDueTimer(long long until);
    void SetNow(long long now);

private:
    struct TimerEntry {
        std::weak_ptr<detail::Node> node;
        int id = 0;
        int period = 0;
        long long due = 0;
    };

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::thread::id owner_;
    std::thread::id loopThread_;
    int loopDepth_ = 0;
    bool woken_ = false;

    std::mutex scriptMutex_;
    std::condition_variable boxCv_;
    Script script_;
    bool trayAvailable_ = true;

    mutable std::mutex timerMutex_;
    std::vector<TimerEntry> timers_;
    long long now_ = 0;
};

} // namespace ax::ui::headless
