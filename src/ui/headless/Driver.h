#pragma once
// The test driver: installs the headless backend and acts as the user. Every action runs on the ui thread and
// returns when it has been handled, so a test reads the result right after it.
//
//   ui::headless::Driver drv;                      // one per test
//   TelnetDlg dlg(nullptr);
//   auto run = drv.StartModal(dlg);                // DoModal on its own ui thread
//   drv.Type(dlg.GetDlgItem(3855), L"2222");
//   drv.Click(dlg.GetDlgItem(3858));
//   EXPECT_EQ(run.get(), ui::IDCANCEL);
//
// Boxes get their default button unless answers are scripted (AnswerNextBox) or held (HoldBoxes + AnswerBox).
#include "ui/Dialog.h"
#include "ui/headless/HeadlessBackend.h"
#include "ui/headless/RecordingDC.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace ax::ui::headless {

class Driver {
public:
    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    HeadlessBackend& Backend() { return *backend_; }

    // Runs dialog.DoModal() on a thread of its own, which is the ui thread while it runs; returns when the
    // dialog is shown (or already ended).
    std::future<int> StartModal(Dialog& dialog);
    // Runs `fn` on the ui thread and waits for it.
    void Run(const std::function<void()>& fn);
    // Runs what was posted for the ui thread (when no modal loop runs on another thread).
    void Pump();
    // Waits (pumping when this is the ui thread) until `done` is true; false on time-out.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The top-level window of that template shown most recently; invalid when none.
    Window FindDialog(int templateId) const;

    // The user's actions.
    void Click(const Window& control);
    void DoubleClick(const Window& control);
    void Type(const Window& edit, std::wstring_view text);
    void Focus(const Window& control);
    void Select(const Window& list, int index);
    void SelectText(const Window& list, std::wstring_view text); // the entry of that text
    void Check(const Window& button, bool checked);              // clicks when the state differs
    void CheckRow(const Window& listView, int row, bool checked);
    void SelectRows(const Window& listView, const std::vector<int>& rows);
    void SetAddress(const Window& ipControl, int b0, int b1, int b2, int b3);
    void ClearAddress(const Window& ipControl);
    void Scroll(const Window& bar, int pos);
    // On the focused control of the window's top-level window; `shift` and `ctrl` held down with it.
    void PressKey(const Window& window, int key, bool shift = false, bool ctrl = false);
    void Close(const Window& window);             // the title bar's close button
    void Minimize(const Window& window);          // the title bar's minimise button
    void ChooseMenu(const Window& window, int command, bool systemMenu = false);
    void MouseMove(const Window& control, Point p);
    // The wheel over the control turned `notchesDown` notches towards the user (negative: away).
    void TurnWheel(const Window& control, int notchesDown);
    void MouseLeave(const Window& control);
    void DropFiles(const Window& control, const std::vector<std::wstring>& paths);
    // The user presses the left (or right) button on row `rows.front()` of `list` with `rows` selected, drags
    // to the client point `to` of `target` and releases the LEFT button there. Sends LVN_BEGINDRAG /
    // LVN_BEGINRDRAG to the list's parent, then WM_MOUSEMOVE and WM_LBUTTONUP to the window that holds the
    // capture (in its client coordinates), or to the window under the point when none does; updates
    // GetCursorPos().
    void DragRows(const Window& list, const std::vector<int>& rows, const Window& target, Point to,
                  bool rightButton = false);
    void FireTimer(const Window& window, int id);
    // Advances the virtual clock, firing every timer that falls due, in time order.
    void AdvanceTime(std::chrono::milliseconds ms);
    // Paints the window into a recording (erase background, then paint; owner-drawn buttons draw their item).
    std::vector<DrawOp> Paint(const Window& window, unsigned extraState = 0);

    // Message boxes.
    void AnswerNextBox(int answer);
    void HoldBoxes(bool hold);
    bool WaitForBox(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool AnswerBox(int answer);
    // Escape or the close button on the waiting box: false when none waits or it cannot be dismissed.
    bool DismissBox();
    std::vector<BoxRecord> Boxes();
    // Common dialogs: the next one gets this answer (nothing = cancelled).
    // `filterIndex`: the filter entry the user picked, counting from 1.
    void AnswerNextFileDialog(std::optional<std::vector<std::wstring>> paths, int filterIndex = 1);
    // A file dialog with an extension stays open (its extension shown and working) until it gets an answer.
    void HoldFileDialogs(bool hold);
    void AnswerNextFolderDialog(FolderDialogResult result);
    void AnswerNextPrintDialog(bool ok);
    // The next print dialog finds no printer to offer.
    void OfferNoPrinterNext();
    // The printer refuses every job from now on (or takes them again); a refused job is not in Printed().
    void FailPrinting(bool fail);
    void AnswerNextPopupMenu(int command);
    std::vector<FileDialogRequest> FileDialogs();
    std::vector<FolderDialogRequest> FolderDialogs();
    std::vector<PrintJob> Printed();
    std::vector<std::vector<Menu::Entry>> PopupMenus();
    TrayState Tray();
    int Beeps();

private:
    std::shared_ptr<HeadlessBackend> backend_;
    std::vector<std::thread> modalThreads_;
};

} // namespace ax::ui::headless
