/*
 * Acts as the user of windows shown through a headless backend, and reads back what that backend
 * recorded. An action on a window resolves the handle to its node on the calling thread, then
 * passes a closure to Run, which executes it on the ui thread and returns when it has finished.
 * StartModal gives the ui thread role to a new thread while a dialog runs, so the test thread can
 * keep acting on it. Answers for boxes, common dialogs and menus are queued in the backend's
 * script and must be queued before the dialog that is to take them appears.
 */
#include "ui/headless/Driver.h"

#include "ui/Controls.h"
#include "ui/Input.h"

#include <stdexcept>

namespace ax::ui::headless {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Throws on the calling thread for an empty handle or a destroyed window, before anything is
// posted. The shared pointer it returns keeps the node alive inside a closure, even if the action
// destroys the window.
input::NodePtr NodeOf(const Window& w) {
    if (!w.IsValid()) throw std::invalid_argument("driver: no such window");
    return w.GetNodePtr();
}

// Climbs the parents under the ui lock and stops at the first top-level node, or at the last node
// that has no parent.
input::NodePtr TopOf(const Window& w) {
    Lock lock(UiLock());
    detail::Node* n = NodeOf(w).get();
    while (!n->topLevel && n->parent)
        n = n->parent;
    return Window::SharedFromNode(n);
}

} // namespace

Driver::Driver() : backend_(std::make_shared<HeadlessBackend>()) {
    SetBackend(backend_);
}

// Modal threads use the backend and the caller's dialog, so they are joined before the backend is
// uninstalled. The join blocks while a dialog is still running, so a test has to end its dialogs
// first.
Driver::~Driver() {
    for (auto& t : modalThreads_)
        if (t.joinable()) t.join();
    SetBackend(nullptr);
}

// The dialog is captured by reference and must outlive its run. The id of the calling thread is
// captured here, before the new thread starts, so that the ui thread role can go back to it.
std::future<int> Driver::StartModal(Dialog& dialog) {
    auto task =
        std::make_shared<std::packaged_task<int()>>([this, &dialog, owner = std::this_thread::get_id()] {
            backend_->SetOwnerThread(std::this_thread::get_id());
            const int result = dialog.DoModal();
            // The role returns before the task finishes, so by the time the future is ready the
            // calling thread counts as the ui thread again.
            backend_->SetOwnerThread(owner);
            return result;
        });
    std::future<int> result = task->get_future();
    modalThreads_.emplace_back([task] { (*task)(); });
    WaitFor([&] {
        // A dialog that ends at once may never be seen on the modal stack, so a finished run also
        // ends the wait.
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return true;
        return backend_->WithScript([&](HeadlessBackend::Script& s) {
            Lock lock(UiLock());
            // The stack is searched for the node whose handler is this very dialog, so another
            // modal window already running does not count as this one being shown.
            for (auto& w : s.modalStack)
                if (auto n = w.lock(); n && n->handler == &dialog) return true;
            return false;
        });
    });
    return result;
}

void Driver::Run(const std::function<void()>& fn) {
    // Posting from the ui thread and then waiting would block the thread that has to run the
    // closure, so it is called directly.
    if (backend_->IsUiThread()) {
        fn();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    backend_->Post([fn, done] {
        try {
            fn();
            done->set_value();
        } catch (...) {
            // An exception on the ui thread is stored in the promise and rethrown to the caller by
            // the final get.
            done->set_exception(std::current_exception());
        }
    });
    // When the loop that would run it has ended meanwhile, this thread is the ui thread again and runs it.
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        if (backend_->IsUiThread()) backend_->Pump();
    finished.get();
}

void Driver::Pump() {
    if (backend_->IsUiThread()) backend_->Pump();
}

// The condition is tested before the deadline, so it is tested at least once even with a zero
// timeout, and a change during the last sleep still counts. It runs on the calling thread and must
// do its own locking.
bool Driver::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (backend_->IsUiThread()) backend_->Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

Window Driver::FindDialog(int templateId) const {
    Window found;
    for (const Window& w : TopLevelWindows()) {
        Lock lock(UiLock());
        // A later match replaces an earlier one, so with two windows of the same template the one
        // further along the list is returned.
        if (w.GetNode()->templateId == templateId) found = w;
    }
    return found;
}

void Driver::Click(const Window& control) {
    auto n = NodeOf(control);
    Run([n] { input::Click(n); });
}

void Driver::DoubleClick(const Window& control) {
    auto n = NodeOf(control);
    Run([n] { input::DoubleClick(n); });
}

void Driver::Type(const Window& edit, std::wstring_view text) {
    auto n = NodeOf(edit);
    std::wstring t(text);
    Run([n, t] { input::TypeText(n, t); });
}

void Driver::Focus(const Window& control) {
    auto n = NodeOf(control);
    Run([n] { input::Focus(n); });
}

void Driver::Select(const Window& list, int index) {
    auto n = NodeOf(list);
    Run([n, index] { input::Select(n, index); });
}

// With duplicate texts the last entry wins: for entries a, b, a the text a gives index 2. The lock
// is released before Select, because Run may wait for a ui thread that needs the same lock.
void Driver::SelectText(const Window& list, std::wstring_view text) {
    int index = -1;
    {
        Lock lock(UiLock());
        auto n = NodeOf(list);
        for (std::size_t i = 0; i < n->entries.size(); ++i)
            if (n->entries[i].text == text) index = int(i);
    }
    if (index < 0) throw std::invalid_argument("driver: no such entry");
    Select(list, index);
}

void Driver::Check(const Window& button, bool checked) {
    int state;
    {
        Lock lock(UiLock());
        state = NodeOf(button)->check;
    }
    // Any nonzero state counts as checked, so a button in state 2 is not clicked when `checked` is
    // true.
    if ((state != 0) != checked) Click(button);
}

void Driver::CheckRow(const Window& listView, int row, bool checked) {
    auto n = NodeOf(listView);
    Run([n, row, checked] { input::CheckRow(n, row, checked); });
}

void Driver::SelectRows(const Window& listView, const std::vector<int>& rows) {
    auto n = NodeOf(listView);
    Run([n, rows] { input::SelectRows(n, rows); });
}

void Driver::SetAddress(const Window& ipControl, int b0, int b1, int b2, int b3) {
    auto n = NodeOf(ipControl);
    Run([n, b0, b1, b2, b3] {
        const int v[4] = {b0, b1, b2, b3};
        for (int i = 0; i < 4; ++i)
            input::SetIpField(n, i, v[i]);
    });
}

// Passes -1 for each field, since 0 is a valid address byte and would not mean empty.
void Driver::ClearAddress(const Window& ipControl) {
    auto n = NodeOf(ipControl);
    Run([n] {
        for (int i = 0; i < 4; ++i)
            input::SetIpField(n, i, -1);
    });
}

void Driver::Scroll(const Window& bar, int pos) {
    auto n = NodeOf(bar);
    Run([n, pos] { input::MoveScroll(n, pos); });
}

// The given window only serves to find its top-level window, which is what the key press is sent
// to.
void Driver::PressKey(const Window& window, int key, bool shift, bool ctrl) {
    auto top = TopOf(window);
    Run([top, key, shift, ctrl] { input::KeyDown(top, key, shift, ctrl); });
}

void Driver::TurnWheel(const Window& control, int notchesDown) {
    auto n = NodeOf(control);
    Run([n, notchesDown] { input::Wheel(n, notchesDown); });
}

void Driver::Close(const Window& window) {
    auto n = NodeOf(window);
    Run([n] { input::Close(n); });
}

void Driver::Minimize(const Window& window) {
    auto n = NodeOf(window);
    Run([n] { input::Minimize(n); });
}

void Driver::ChooseMenu(const Window& window, int command, bool systemMenu) {
    auto n = NodeOf(window);
    Run([n, command, systemMenu] { input::ChooseMenu(n, command, systemMenu); });
}

void Driver::MouseMove(const Window& control, Point p) {
    auto n = NodeOf(control);
    Run([n, p] { input::MouseMove(n, p); });
}

void Driver::MouseLeave(const Window& control) {
    auto n = NodeOf(control);
    Run([n] { input::MouseLeave(n); });
}

void Driver::DropFiles(const Window& control, const std::vector<std::wstring>& paths) {
    auto n = NodeOf(control);
    Run([n, paths] { input::DropFiles(n, paths); });
}

void Driver::DragRows(const Window& list, const std::vector<int>& rows, const Window& target, Point to,
                      bool rightButton) {
    auto n = NodeOf(list);
    if (rows.empty()) throw std::invalid_argument("driver: no rows to drag");
    Point drop = to;
    // Called only for its check: an invalid target throws here, before its coordinates are
    // converted.
    NodeOf(target);
    target.ClientToScreen(drop);
    Run([n, rows, drop, rightButton] {
        ListCtrl view;
        // Makes `view` another handle to the same list, which gives access to the list control's
        // methods.
        static_cast<Window&>(view) = Window::FromNode(n);
        // The press selects the rows; a press that drags is no click, so the list tells none.
        RowSet selected;
        for (int row : rows)
            selected.Set(row, row, true);
        // The row dragged is the first one passed, not the lowest: rows 5, 2 select both and drag
        // from 5.
        input::RowsSelected(n, selected, rows.front(), rows.front());
        // The button goes down in the middle of the first row's label.
        Rect label;
        view.GetItemRect(rows.front(), label, LVIR_LABEL);
        // A label from 20 to 80 across and 0 to 16 down is pressed at 50, 8. This client point
        // goes to BeginDrag, while the pointer position needs the converted screen copy.
        const Point press{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
        Point pressed = press;
        view.ClientToScreen(pressed);
        input::PointerAt(pressed);
        input::BeginDrag(n, rows.front(), press, rightButton);
        // The move comes after BeginDrag, so a handler that captures the mouse when the drag
        // begins gets both the move and the release.
        input::PointerEvent(drop, WM_MOUSEMOVE);
        input::PointerEvent(drop, WM_LBUTTONUP);
    });
}

void Driver::FireTimer(const Window& window, int id) {
    auto n = NodeOf(window);
    Run([n, id] { input::Timer(n, id); });
}

// The end time is fixed at the start: from 1000, advancing 500 gives 1500. The next due timer is
// looked up again after each one fires, so changes a handler makes to the timers are taken into
// account. The clock is set to the end time even when no timer fired.
void Driver::AdvanceTime(std::chrono::milliseconds ms) {
    const long long until = backend_->Now() + ms.count();
    while (auto due = backend_->NextDueTimer(until)) {
        auto [node, id] = *due;
        if (node) Run([node = node, id = id] { input::Timer(node, id); });
    }
    backend_->SetNow(until);
}

std::vector<DrawOp> Driver::Paint(const Window& window, unsigned extraState) {
    auto n = NodeOf(window);
    std::vector<DrawOp> ops;
    // Capturing locals by reference works because Run does not return before the closure has
    // finished.
    Run([&] {
        RecordingDC dc;
        Window handle = Window::FromNode(n);
        dc.SelectFont(handle.GetFont());
        Window* handler;
        {
            Lock lock(UiLock());
            // Only the handler pointer is read under the lock; the drawing calls run without it. A
            // window with no handler gives an empty recording.
            handler = n->handler;
        }
        if (!handler) return;
        handler->OnEraseBkgnd(dc);
        // The button type is a number within the style bits, so it is masked out and compared as a
        // whole rather than tested as a flag.
        if (n->kind == Kind::Button && (n->style & BS_TYPEMASK) == BS_OWNERDRAW) {
            if (const Colour text = handle.GetCtlTextColor(); text != kNoColour) dc.SetTextColor(text);
            DrawItemInfo info{handle.GetDlgCtrlID(), extraState, handle.GetClientRect()};
            // Focus and disabled are added to the caller's extra state, so a test can combine,
            // say, a pressed look with the real focus.
            if (handle.HasFocus()) info.state |= ODS_FOCUS;
            if (!handle.IsWindowEnabled()) info.state |= ODS_DISABLED;
            handler->DrawItem(dc, info);
        } else {
            handler->OnPaint(dc);
        }
        ops = std::move(dc.ops);
    });
    return ops;
}

void Driver::AnswerNextBox(int answer) {
    backend_->WithScript([&](HeadlessBackend::Script& s) { s.boxAnswers.push_back(answer); });
}

void Driver::HoldBoxes(bool hold) {
    backend_->WithScript([&](HeadlessBackend::Script& s) { s.holdBoxes = hold; });
}

bool Driver::WaitForBox(std::chrono::milliseconds timeout) {
    return WaitFor(
        [&] {
            return backend_->WithScript([](HeadlessBackend::Script& s) {
                // Answered boxes stay in the record, so all are searched for one whose answer is
                // still 0, which marks it as waiting.
                for (auto& b : s.boxes)
                    if (b.answer == 0) return true;
                return false;
            });
        },
        timeout);
}

bool Driver::AnswerBox(int answer) {
    return backend_->AnswerWaitingBox(answer);
}

bool Driver::DismissBox() {
    return backend_->DismissWaitingBox();
}

// Returns a copy, so a list fetched earlier does not grow when further boxes appear.
std::vector<BoxRecord> Driver::Boxes() {
    return backend_->WithScript([](HeadlessBackend::Script& s) { return s.boxes; });
}

// Both queues get one entry per call, also for a cancelled dialog, so paths and filter index stay
// paired.
void Driver::AnswerNextFileDialog(std::optional<std::vector<std::wstring>> paths, int filterIndex) {
    backend_->WithScript([&](HeadlessBackend::Script& s) {
        s.fileAnswers.push_back(std::move(paths));
        s.fileFilterIndexes.push_back(filterIndex);
    });
}

void Driver::HoldFileDialogs(bool hold) {
    backend_->WithScript([&](HeadlessBackend::Script& s) { s.holdFileDialogs = hold; });
}

void Driver::AnswerNextFolderDialog(FolderDialogResult result) {
    backend_->WithScript([&](HeadlessBackend::Script& s) { s.folderAnswers.push_back(std::move(result)); });
}

void Driver::AnswerNextPrintDialog(bool ok) {
    backend_->WithScript([&](HeadlessBackend::Script& s) { s.printAnswers.push_back(ok ? IDOK : IDCANCEL); });
}

// Shares the queue of AnswerNextPrintDialog, so the order of calls to the two decides which print
// dialog gets which outcome.
void Driver::OfferNoPrinterNext() {
    backend_->WithScript(
        [](HeadlessBackend::Script& s) { s.printAnswers.push_back(PrintDialog::kNoPrinter); });
}

void Driver::FailPrinting(bool fail) {
    backend_->WithScript([&](HeadlessBackend::Script& s) { s.printingFails = fail; });
}

void Driver::AnswerNextPopupMenu(int command) {
    backend_->WithScript([&](HeadlessBackend::Script& s) { s.menuAnswers.push_back(command); });
}

std::vector<FileDialogRequest> Driver::FileDialogs() {
    return backend_->WithScript([](HeadlessBackend::Script& s) { return s.fileRequests; });
}

std::vector<FolderDialogRequest> Driver::FolderDialogs() {
    return backend_->WithScript([](HeadlessBackend::Script& s) { return s.folderRequests; });
}

std::vector<PrintJob> Driver::Printed() {
    return backend_->WithScript([](HeadlessBackend::Script& s) { return s.printed; });
}

std::vector<std::vector<Menu::Entry>> Driver::PopupMenus() {
    return backend_->WithScript([](HeadlessBackend::Script& s) { return s.menusShown; });
}

TrayState Driver::Tray() {
    return backend_->WithScript([](HeadlessBackend::Script& s) { return s.tray; });
}

int Driver::Beeps() {
    return backend_->WithScript([](HeadlessBackend::Script& s) { return s.beeps; });
}

} // namespace ax::ui::headless
