#pragma once
// What the firmware update pages share: their lookup titles and the move between windows, the controls the
// script engine writes while a page runs a script, the stop question, the messages for the engine's result
// codes, and the threads each page starts (a stop request each checks at its waits and between its steps).
#include "app/CaptionSkin.h"
#include "foundation/Settings.h"
#include "platform/Inet.h"
#include "script/PageStatus.h"
#include "script/QsxInterpreter.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ax::update {

inline constexpr wchar_t kMainTitle[] = L"Ardelux 4";
inline constexpr wchar_t kAutomaticTitle[] = L"Automatic";
inline constexpr wchar_t kManualTitle[] = L"Manual";
inline constexpr wchar_t kProfileTitle[] = L"Profile";
inline constexpr wchar_t kBootTitle[] = L"Boot";
inline constexpr wchar_t kResourceTitle[] = L"Resource";
inline constexpr wchar_t kToolsTitle[] = L"Advanced utilities";

// Language text n of the current language.
std::wstring Text(int n);
// The equipment record as detection left it.
EquipmentRecord Record();
// The text in upper case.
std::wstring UpperCase(const std::wstring& text);
// The log entry of a move to the Advanced utilities window.
void LogToolsStarted();

// The move between windows: the page takes its lookup title back, saves its position when asked, hides, and
// the window of the target title is shown (its show handler moves it to the saved position).
void Navigate(ax::ui::Window& page, const wchar_t* ownTitle, const std::wstring& target, bool savePosition);

// The question while a script runs; Yes clears g_bRun (the engine then ends the run with result 10) and gives
// true. The caller holds a StopQuestion open from its look at g_bRun until the answer.
bool AskStopScript(ax::ui::Window& page);

// The run bracket around the script engine, each half at a step of the worker (see StopQuestion): g_bRun and
// g_strMode set for the engine, unless `stopped` says the worker ends there (false then, nothing set); and both
// cleared when the engine has returned.
bool EnterScriptRun(const wchar_t* mode, const std::function<bool()>& stopped = {});
void LeaveScriptRun();

// Boxes of the pages: errors titled with text 99, information with text 101.
void ErrorBox(const ax::ui::Window& page, const std::wstring& text);
void InformationBox(const ax::ui::Window& page, const std::wstring& text);
bool AskYesNo(const ax::ui::Window& page, const std::wstring& text, const std::wstring& caption);
// The error text for a name from the server that cannot stand as a file or folder name on the PC: the
// server's answer is of no use, and the name it gave.
std::wstring RefusedNameText(const std::wstring& name);
// What went wrong with a failed download, as the transfer tells it ("HTTP response code said error"); "No
// message available." when it tells nothing.
std::wstring DownloadFailureDescription(const ax::DownloadResult& result);

// The language text of the box for a downloaded firmware archive that does not unpack.
inline constexpr int kUnzipFailedText = 627;
// The folder a downloaded firmware archive unpacks into: beside it, named as the archive without its
// four-character extension.
std::wstring UnpackedFolder(const std::wstring& archive);
// Unpacks a downloaded firmware archive into its folder: with the program's own extractor on "WINXP", else as
// the shell would. An archive that does not unpack is deleted, with the folder when it is left empty, so that
// neither is offered for an update.
bool UnpackFirmwareArchive(const std::wstring& archive);

// What a page does with a result code of the script engine.
struct RunOutcome {
    int text = 0;             // language text of the error box; 0 for none (9 shows the page's success box)
    bool leave = false;       // back to the main window
    bool redetect = false;    // the main window forgets the equipment when it is next shown
    bool afterLeave = false;  // the box comes after the return to the main window
    bool unknown = false;     // the catch-all: its log line too
};
RunOutcome OutcomeOf(qsx::UpdatePage page, qsx::ScriptResult code);

// What a page shows after a run: `success` for 9, `stopped` for 10, else the error box (and `unknownLine` in the
// log for the catch-all). `finish` (the page's reset or return) comes after the box, except for 473, whose box
// comes after it.
void ReportRun(const ui::Window& page, const RunOutcome& outcome, qsx::ScriptResult code,
               const std::function<void()>& success, const std::function<void()>& stopped,
               const wchar_t* unknownLine, const std::function<void()>& finish);

// The controls of the pages that the script engine writes while g_strMode names their page.
void BindEngineControls(qsx::UpdatePage page, ax::ui::Dialog& dialog, int bar, int status, int progress);
void UnbindEngineControls(qsx::UpdatePage page);

// The style of the engine's labels: "Arial" bold in blue on light grey.
void StyleEngineLabel(ax::ui::Label label, int height);
// A caption label: "Arial" at the height, transparent, in the colour.
void StyleCaption(ax::ui::Label label, int height, ax::ui::Colour colour, int weight = 700);

// A thread of a page with a stop request. The page joins it when it goes away.
class PageThread {
public:
    PageThread() = default;
    PageThread(const PageThread&) = delete;
    PageThread& operator=(const PageThread&) = delete;
    ~PageThread() { Join(); }

    // Starts `routine` unless one runs; false when refused.
    bool Start(std::function<void()> routine);
    bool IsRunning() const { return m_running.load(); }
    // Asks the routine to stop, without waiting.
    void RequestStop() { m_stop = true; }
    bool StopRequested() const { return m_stop.load(); }
    // Waits up to `ms` unless a stop is asked; true when it was.
    bool Sleep(int ms) const;
    // Asks the routine to stop and waits for it, keeping the windows alive when called on the ui thread.
    void Join();

private:
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
};

// What every update page shares: the caption skin of its template, the show handler, the system menu's About
// entry ignored, the moves to the other windows under its lookup title, and its texts and tool tips.
class PageWindow : public ui::Dialog {
protected:
    PageWindow(int templateId, const wchar_t* templateName, const wchar_t* lookupTitle, bool sharesPosition,
               ui::Window* parent);

    bool OnInitDialog() override;
    void OnSysCommand(unsigned id, ui::LPARAM lParam) override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    // Runs each time the page is shown or hidden, after it moved to the shared position (pages that use it).
    virtual void OnShow(bool shown) = 0;
    // The picture control that shows the customer logo; 0 for a page without one.
    virtual int LogoPicture() const { return 0; }

    // The move to the window of that title.
    void Go(const std::wstring& target, bool savePosition = true);
    void SetTexts(const std::vector<std::pair<int, int>>& texts);
    void SetTooltips(const std::vector<std::pair<int, std::wstring>>& tips);
    // The page's buttons drawn as the program's flat buttons.
    void SubclassButtons(const std::vector<int>& ids);

    const wchar_t* const m_lookupTitle;

private:
    app::CaptionSkin m_skin;
    const wchar_t* const m_templateName;
    const bool m_sharesPosition;
    std::unique_ptr<ui::ToolTipCtrl> m_toolTips;
    std::deque<ui::CXPButton> m_buttons;
};

} // namespace ax::update
