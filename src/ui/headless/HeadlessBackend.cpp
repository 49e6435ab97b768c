/*
 * Stands in for a desktop: tasks, timers, boxes and common dialogs run from queues and scripted
 * answers instead of a display. Posted work goes into one queue that either RunLoopUntil or Pump
 * drains on its calling thread. Timers live on a virtual clock that moves only through
 * NextDueTimer and SetNow. Requests are recorded in the script, from which their answers are taken
 * too. Three locks split this state: mutex_ for the queue and loop, scriptMutex_ for the script,
 * timerMutex_ for timers and clock. MessageBox takes mutex_ (through IsUiThread) while holding
 * scriptMutex_, so the opposite nesting could deadlock.
 */
#include "ui/headless/HeadlessBackend.h"

#include "ui/Dialog.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstdlib>

namespace ax::ui::headless {

HeadlessBackend::HeadlessBackend() : owner_(std::this_thread::get_id()) {}

void HeadlessBackend::SetOwnerThread(std::thread::id id) {
    std::lock_guard lock(mutex_);
    owner_ = id;
}

std::thread::id HeadlessBackend::OwnerThread() const {
    std::lock_guard lock(mutex_);
    return owner_;
}

bool HeadlessBackend::IsUiThread() const {
    std::lock_guard lock(mutex_);
    // While a loop runs, its thread alone counts as the ui thread; the owner thread gets false
    // then unless it runs the loop itself.
    return std::this_thread::get_id() == (loopDepth_ > 0 ? loopThread_ : owner_);
}

bool HeadlessBackend::LoopRunning() const {
    std::lock_guard lock(mutex_);
    return loopDepth_ > 0;
}

void HeadlessBackend::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    cv_.notify_all();
}

void HeadlessBackend::Wake() {
    {
        std::lock_guard lock(mutex_);
        // The flag outlives the notification, so a Wake that comes just before the loop starts
        // waiting still ends that wait at once.
        woken_ = true;
    }
    cv_.notify_all();
}

// Takes one task at a time and runs it without the lock, since a task may itself call Post. Tasks
// posted meanwhile run in the same call, so it returns only once the queue is found empty.
int HeadlessBackend::Pump() {
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return ran;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
        ++ran;
    }
}

void HeadlessBackend::RunLoopUntil(const std::function<bool()>& done) {
    std::thread::id previous;
    {
        std::lock_guard lock(mutex_);
        // Loops nest: a task may run a loop of its own, so the thread before is kept and put back
        // when this one ends.
        previous = loopThread_;
        loopThread_ = std::this_thread::get_id();
        ++loopDepth_;
    }
    while (!done()) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // The time limit makes done() be asked again about every 20 ms, even when its
            // condition changes without a Post or Wake.
            cv_.wait_for(lock, std::chrono::milliseconds(20), [&] { return !queue_.empty() || woken_; });
            woken_ = false;
            if (!queue_.empty()) {
                task = std::move(queue_.front());
                queue_.pop_front();
            }
        }
        // Empty after a timeout or a bare Wake. At most one task runs between two checks of
        // done(), so tasks still queued when it turns true stay for a later loop or Pump.
        if (task) task();
    }
    std::lock_guard lock(mutex_);
    --loopDepth_;
    loopThread_ = previous;
}

void HeadlessBackend::Destroying(const std::shared_ptr<detail::Node>& node) {
    std::lock_guard lock(timerMutex_);
    std::erase_if(timers_, [&](const TimerEntry& t) {
        auto n = t.node.lock();
        return !n || n == node;
    });
}

void HeadlessBackend::Modal(const std::shared_ptr<detail::Node>& node, bool on) {
    std::lock_guard lock(scriptMutex_);
    auto& stack = script_.modalStack;
    if (on)
        stack.push_back(node);
    else
        std::erase_if(stack,
                      [&](const std::weak_ptr<detail::Node>& w) { return w.lock() == node || w.expired(); });
}

void HeadlessBackend::SetTimer(const std::shared_ptr<detail::Node>& node, int id, int periodMs) {
    std::lock_guard lock(timerMutex_);
    // Setting a timer again under the same id replaces it and starts its period anew.
    std::erase_if(timers_, [&](const TimerEntry& t) { return t.node.lock() == node && t.id == id; });
    // A period is at least 1: with 0, NextDueTimer would hand out the same timer forever without
    // the clock moving. At time 100 a period of 0 is first due at 101.
    timers_.push_back({node, id, std::max(1, periodMs), now_ + std::max(1, periodMs)});
}

void HeadlessBackend::KillTimer(const std::shared_ptr<detail::Node>& node, int id) {
    std::lock_guard lock(timerMutex_);
    std::erase_if(timers_, [&](const TimerEntry& t) { return t.node.lock() == node && t.id == id; });
}

long long HeadlessBackend::Now() const {
    std::lock_guard lock(timerMutex_);
    return now_;
}

void HeadlessBackend::SetNow(long long now) {
    std::lock_guard lock(timerMutex_);
    // The clock never runs backwards; an earlier time is ignored.
    now_ = std::max(now_, now);
}

// Meant to be called until it gives nothing. A timer of period 30 set at 0 comes out at 30, 60 and
// 90 for an `until` of 100; the next call finds 120, returns nullopt and leaves the clock at 90,
// so SetNow must take it on to 100. Of timers due together, the one set first comes first.
std::optional<std::pair<std::shared_ptr<detail::Node>, int>> HeadlessBackend::NextDueTimer(long long until) {
    std::lock_guard lock(timerMutex_);
    std::erase_if(timers_, [](const TimerEntry& t) { return t.node.expired(); });
    auto it = std::min_element(timers_.begin(), timers_.end(),
                               [](const TimerEntry& a, const TimerEntry& b) { return a.due < b.due; });
    if (it == timers_.end() || it->due > until) return std::nullopt;
    now_ = std::max(now_, it->due);
    it->due += it->period;
    return std::make_pair(it->node.lock(), it->id);
}

// Width follows the longest line, height the number of lines. With a font height of -11,
// "ab\nabcd" is 4 * 6 = 24 wide and 2 * 13 = 26 high. Empty text is 0 wide but still one line
// high.
Size HeadlessBackend::MeasureText(const Font& font, std::wstring_view text) {
    const int h = std::abs(font.height);
    int widest = 0, lines = 1, run = 0;
    for (wchar_t c : text) {
        if (c == L'\n') {
            ++lines, run = 0;
            continue;
        }
        widest = std::max(widest, ++run);
    }
    return {widest * ((h + 1) / 2), lines * (h + 2)};
}

TextMetrics HeadlessBackend::FontMetrics(const Font& font) {
    const int h = std::abs(font.height);
    return {h + 2, h, (h + 1) / 2};
}

Rect HeadlessBackend::AdjustWindowRect(const Rect& client, std::uint32_t style, std::uint32_t, bool menu) {
    Rect r = client;
    int border = 0;
    if (style & WS_THICKFRAME)
        border = 4;
    else if ((style & WS_DLGFRAME) || (style & DS_MODALFRAME))
        border = 3;
    else if (style & WS_BORDER)
        border = 1;
    // A negative deflation widens the rectangle on all sides.
    r.Deflate(-border, -border);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, hence the comparison with the whole mask.
    // A captioned window without a thick frame has border 3, so a client top of 0 becomes -23, or
    // -43 with a menu.
    if ((style & WS_CAPTION) == WS_CAPTION) r.top -= 20;
    if (menu) r.top -= 20;
    return r;
}

namespace {
// The tables are indexed by the box type, and types past the last count as MB_RETRYCANCEL.
// MB_YESNO with MB_DEFBUTTON2 gives second[4], IDNO. Where a box has fewer buttons than the flag
// asks for, its last one answers.
int DefaultAnswer(unsigned flags) {
    static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
    static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
    const unsigned type = std::min(flags & MB_TYPEMASK, 5u);
    if (flags & MB_DEFBUTTON3) return third[type];
    if (flags & MB_DEFBUTTON2) return second[type];
    return first[type];
}
} // namespace

int HeadlessBackend::MessageBox(const Window* owner, const std::wstring& text, const std::wstring& caption,
                                unsigned flags) {
    std::unique_lock lock(scriptMutex_);
    BoxRecord box{BoxOwner(owner).GetWindowText(), text, caption, flags, 0};
    // A scripted answer goes before holdBoxes: a box is held only when none is queued.
    if (!script_.boxAnswers.empty()) {
        box.answer = script_.boxAnswers.front();
        script_.boxAnswers.pop_front();
    } else if (!script_.holdBoxes) {
        box.answer = DefaultAnswer(flags);
    }
    script_.boxes.push_back(box);
    // Kept as an index, since a task run by Pump below may show another box and make the vector
    // move its records.
    const std::size_t index = script_.boxes.size() - 1;
    boxCv_.notify_all();
    // A held box waits for the driver's answer; on the ui thread the loop keeps running meanwhile.
    while (script_.boxes[index].answer == 0) {
        if (IsUiThread()) {
            // Pumped tasks and the driver both need the script, so its lock is free while they
            // run. A box shown by such a task must return before this one can, even if this one is
            // answered first.
            lock.unlock();
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            lock.lock();
        } else {
            boxCv_.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    return script_.boxes[index].answer;
}

bool HeadlessBackend::AnswerWaitingBox(int answer) {
    std::lock_guard lock(scriptMutex_);
    for (BoxRecord& b : script_.boxes)
        if (b.answer == 0) {
            b.answer = answer;
            boxCv_.notify_all();
            return true;
        }
    return false;
}

bool HeadlessBackend::DismissWaitingBox() {
    std::lock_guard lock(scriptMutex_);
    for (BoxRecord& b : script_.boxes)
        if (b.answer == 0) {
            const std::optional<int> answer = DismissedBoxAnswer(b.flags);
            // Only the oldest waiting box is tried; newer ones are not dismissed in its place.
            if (!answer) return false;
            b.answer = *answer;
            boxCv_.notify_all();
            return true;
        }
    return false;
}

std::optional<std::vector<std::wstring>> HeadlessBackend::FileDialog(const Window*,
                                                                     const FileDialogRequest& r) {
    std::unique_lock lock(scriptMutex_);
    script_.fileRequests.push_back(r);
    if (r.extension) {
        // The lock is not recursive, so it is let go before showing the extension and pumping
        // tasks, which may come back to the script.
        lock.unlock();
        r.extension->ShowWindow(SW_SHOW);
        lock.lock();
        // A held dialog stays open, its extension working, until the driver answers it.
        while (script_.holdFileDialogs && script_.fileAnswers.empty()) {
            lock.unlock();
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            lock.lock();
        }
    }
    // Without a queued answer the dialog counts as cancelled.
    if (script_.fileAnswers.empty()) return std::nullopt;
    auto answer = script_.fileAnswers.front();
    script_.fileAnswers.pop_front();
    // Each file answer, a cancelled one included, needs an index queued beside it: both queues are
    // popped together.
    if (r.filterIndex) *r.filterIndex = script_.fileFilterIndexes.front();
    script_.fileFilterIndexes.pop_front();
    return answer;
}

FolderDialogResult HeadlessBackend::FolderDialog(const Window*, const FolderDialogRequest& r) {
    std::lock_guard lock(scriptMutex_);
    script_.folderRequests.push_back(r);
    if (script_.folderAnswers.empty()) return {};
    auto answer = script_.folderAnswers.front();
    script_.folderAnswers.pop_front();
    return answer;
}

int HeadlessBackend::PrintDialog(const Window*, std::wstring& printerName) {
    std::lock_guard lock(scriptMutex_);
    if (script_.printAnswers.empty()) return IDCANCEL;
    const int answer = script_.printAnswers.front();
    script_.printAnswers.pop_front();
    if (answer == IDOK) printerName = L"Headless printer";
    return answer;
}

bool HeadlessBackend::Print(const PrintJob& job) {
    std::lock_guard lock(scriptMutex_);
    if (script_.printingFails) return false;
    script_.printed.push_back(job);
    return true;
}

int HeadlessBackend::TrackPopupMenu(const Menu& menu, Point, const Window*) {
    std::lock_guard lock(scriptMutex_);
    script_.menusShown.push_back(menu.GetEntries());
    if (script_.menuAnswers.empty()) return 0;
    const int answer = script_.menuAnswers.front();
    script_.menuAnswers.pop_front();
    return answer;
}

void HeadlessBackend::TrayChanged(TrayIcon& tray, bool removed) {
    std::lock_guard lock(scriptMutex_);
    // The whole state is replaced; after a removal the icon's last picture and tip can still be
    // read, with `shown` false.
    script_.tray = {!removed, tray.GetIcon(), tray.GetTip(), tray.GetCallbackMessage(), tray.GetWindow()};
}

std::optional<Size> HeadlessBackend::ImageFileSize(const std::filesystem::path& file) {
    const auto bytes = ReadWholeFile(file);
    // 26 bytes reach the end of a BMP's height field (22 to 25), the furthest one read here.
    if (!bytes || bytes->size() < 26) return std::nullopt;
    const auto at = [&](std::size_t offset, int count, bool bigEndian) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 8) | std::uint8_t((*bytes)[offset + std::size_t(bigEndian ? i : count - 1 - i)]);
        return std::int32_t(v);
    };
    Size size;
    if (bytes->compare(0, 2, "BM") == 0)
        size = {at(18, 4, false), std::abs(at(22, 4, false))};
    else if (bytes->compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && bytes->compare(12, 4, "IHDR") == 0)
        size = {at(16, 4, true), at(20, 4, true)};
    if (size.cx <= 0 || size.cy <= 0) return std::nullopt;
    return size;
}

void HeadlessBackend::Beep() {
    std::lock_guard lock(scriptMutex_);
    ++script_.beeps;
}

} // namespace ax::ui::headless
