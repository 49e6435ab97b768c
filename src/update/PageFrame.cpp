/*
 * Holds what the update pages share: navigation, message boxes, script run state, archive
 * unpacking, result codes, engine progress, worker threads and the page base class. Pages find
 * each other by window title, so a page takes its lookup title back before it hides. A script run
 * is bracketed by EnterScriptRun and LeaveScriptRun; its code then goes through OutcomeOf to
 * ReportRun, which shows the message and calls the page's finish step. Meanwhile the engine
 * reports through one status object that looks up the page's bound controls under a lock.
 */
#include "update/PageFrame.h"

#include "app/WindowPosition.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StopQuestion.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "server/Servlets.h"
#include "server/Unzipper.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"

#include <array>
#include <cwctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

using namespace ax::ui;

namespace ax::update {

std::wstring Text(int n) {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->GetLanguageText(n) : std::wstring();
}

// Needs g_pXmlGlobalObj to be set already, whereas Text can be called earlier and then gives an
// empty string.
EquipmentRecord Record() {
    return g_pXmlGlobalObj->Equipment();
}

std::wstring UpperCase(const std::wstring& text) {
    std::wstring upper;
    for (wchar_t c : text)
        upper += static_cast<wchar_t>(std::towupper(c));
    return upper;
}

void LogToolsStarted() {
    WriteLog(L"----------------------------------------------- \n             Advanced utilities started\n"
             L"------------------------------------------------");
}

// Handle and strings are copied into the lambda, so it does not depend on the caller's arguments.
// The order matters: the lookup title comes back first so that the page can be found again, and
// the position is saved before the target is shown, because a page that shares positions moves to
// the saved one as it appears.
void Navigate(Window& page, const wchar_t* ownTitle, const std::wstring& target, bool savePosition) {
    Window handle = page;
    const std::wstring title = ownTitle;
    RunOnUiThread([handle, title, target, savePosition]() mutable {
        handle.SetWindowText(title);
        if (savePosition) SaveWindowPosition(handle);
        handle.ShowWindow(SW_HIDE);
        if (Window shown = FindWindow(target)) ShowWindowNotified(shown);
    });
}

// A Yes only clears g_bRun; nothing is ended here, so the running script has to notice the flag
// itself. Any other answer leaves the run untouched and returns false.
bool AskStopScript(Window& page) {
    if (MessageBox(&page, Text(125) + L"\n" + Text(180), Text(101), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    g_bRun = false;
    return true;
}

bool EnterScriptRun(const wchar_t* mode, const std::function<bool()>& stopped) {
    return AtStopStep([&] {
        // The stop test and the setting of g_bRun share one step, so a stop that was already
        // requested is seen and not overwritten by the true below. In that case mode and flag keep
        // their values. An empty `stopped` skips the test.
        if (stopped && stopped()) return false;
        g_bRun = true;
        g_strMode = mode;
        return true;
    });
}

void LeaveScriptRun() {
    AtStopStep([] {
        g_strMode = L"";
        g_bRun = false;
        return true;
    });
}

void ErrorBox(const Window& page, const std::wstring& text) {
    MessageBox(&page, text, Text(99), MB_OK | MB_ICONERROR);
}

std::wstring RefusedNameText(const std::wstring& name) {
    return Text(kUnknownReplyText) + L"\n\n" + Text(626) + L" \"" + name + L"\"";
}

std::wstring DownloadFailureDescription(const ax::DownloadResult& result) {
    return result.text.empty() ? L"No message available." : ax::AnsiToWide(result.text);
}

// Cuts the last four characters, so "D:/fw/a.zip" becomes "D:/fw/a"; the extension must therefore
// be a dot and three letters. A name shorter than four characters gives an empty string.
std::wstring UnpackedFolder(const std::wstring& archive) {
    return archive.substr(0, archive.size() >= 4 ? archive.size() - 4 : 0);
}

// Unpacks into the folder named after the archive. The shell route needs that folder to exist
// first, so it is created before the call. On failure the archive is deleted too, and a new
// attempt has to fetch it again.
bool UnpackFirmwareArchive(const std::wstring& archive) {
    const std::wstring folder = UnpackedFolder(archive);
    bool unpacked;
    if (g_strOsName.Get() == L"WINXP") {
        CUnzipper unzipper;
        unpacked = unzipper.OpenFresh(archive) && unzipper.UnzipToBaseFolder();
    } else {
        CUnzipper::CreateFolder(folder);
        unpacked = ShellUnzip(archive, folder);
    }
    if (!unpacked) {
        // The overloads taking an error code do not throw for a file that cannot be deleted, so
        // the caller still gets a plain false.
        std::error_code ignored;
        std::filesystem::remove(ax::ToPath(archive), ignored);
        std::filesystem::remove(ax::ToPath(folder), ignored); // only when empty
    }
    return unpacked;
}

void InformationBox(const Window& page, const std::wstring& text) {
    MessageBox(&page, text, Text(101), MB_OK | MB_ICONINFORMATION);
}

bool AskYesNo(const Window& page, const std::wstring& text, const std::wstring& caption) {
    return MessageBox(&page, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

namespace {

// The error text of each code the pages name; the boot page differs for 4 and 286.
std::optional<int> CodeText(qsx::UpdatePage page, qsx::ScriptResult code) {
    static const std::map<int, int> texts = {{4, 12},    {5, 3},     {6, 2},     {7, 1},     {111, 10},
                                             {112, 11},  {115, 14},  {116, 15},  {243, 142}, {280, 179},
                                             {283, 182}, {284, 183}, {285, 184}, {286, 185}, {450, 349},
                                             {473, 63}};
    // The boot page shows text 184 for code 4, where the others show 12. For 286 it has no text,
    // so OutcomeOf treats that code as unknown there.
    if (page == qsx::UpdatePage::Bootmode) {
        if (code == 4) return 184;
        if (code == 286) return std::nullopt;
    }
    const auto it = texts.find(code);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

// True when the user remains on the page after this code. Codes 9 and 10 are in no list, so
// success and a user stop both leave the page.
bool Stays(qsx::UpdatePage page, qsx::ScriptResult code) {
    switch (page) {
    case qsx::UpdatePage::Automatic:
        for (int c : {111, 112, 115, 116, 243, 280, 283, 284, 285, 286, 450})
            if (code == c) return true;
        return false;
    case qsx::UpdatePage::Manual:
        for (int c : {111, 112, 115, 116, 243, 280, 283, 450})
            if (code == c) return true;
        return false;
    case qsx::UpdatePage::Profile:
        return code == 112;
    case qsx::UpdatePage::Bootmode:
        return false;
    }
    return false;
}

} // namespace

// Turns a code into what the page does next. Code 112 on the manual page gives text 11 and stays.
// Code 285 on the automatic page gives text 184 and stays, but still asks for a new detection. A
// code without a text gets 347 and is marked unknown.
RunOutcome OutcomeOf(qsx::UpdatePage page, qsx::ScriptResult code) {
    RunOutcome outcome;
    outcome.leave = !Stays(page, code);
    // The automatic page has the main window forget the equipment also where it stays after a transfer
    // went wrong; the other pages do it with every return.
    outcome.redetect = outcome.leave || (page == qsx::UpdatePage::Automatic && (code == 285 || code == 286));
    // Success (9) and user stop (10) need no error text, since ReportRun answers them with the
    // caller's callbacks.
    if (code == 9 || code == 10) return outcome;
    if (const auto text = CodeText(page, code)) {
        outcome.text = *text;
        outcome.afterLeave = code == 473;
    } else {
        outcome.text = 347;
        outcome.unknown = true;
    }
    return outcome;
}

// Calls exactly one of success, stopped or the error box before finish, except for code 473: its
// box waits until finish has run. The page must therefore still exist after finish returns.
void ReportRun(const Window& page, const RunOutcome& outcome, qsx::ScriptResult code,
               const std::function<void()>& success, const std::function<void()>& stopped,
               const wchar_t* unknownLine, const std::function<void()>& finish) {
    if (code == 9) {
        success();
    } else if (code == 10) {
        stopped();
    } else if (!outcome.afterLeave) {
        ErrorBox(page, Text(outcome.text));
        if (outcome.unknown) WriteLog(std::wstring(unknownLine));
    }
    finish();
    if (outcome.afterLeave) ErrorBox(page, Text(outcome.text));
}

namespace {

struct EngineControls {
    ProgressCtrl bar;
    Label status, progress;
    Window owner;
};

// The pages' controls for the script engine, registered with it once.
class EngineStatus : public qsx::UpdatePageStatus {
public:
    // Created at the first call and kept until the program ends, so the pointer given to the
    // engine in Bind stays valid while pages come and go.
    static EngineStatus& Instance() {
        static EngineStatus status;
        return status;
    }
    void Bind(qsx::UpdatePage page, EngineControls controls) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_controls[Index(page)] = std::move(controls);
        qsx::SetUpdatePageStatus(this);
    }
    void Unbind(qsx::UpdatePage page) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_controls[Index(page)].reset();
    }
    void SetStatusText(qsx::UpdatePage page, const std::wstring& text) override {
        if (auto c = Of(page)) c->status.SetWindowText(text);
    }
    void SetProgressText(qsx::UpdatePage page, const std::wstring& text) override {
        if (auto c = Of(page)) c->progress.SetWindowText(text);
    }
    void SetProgressRange(qsx::UpdatePage page, int upper) override {
        if (auto c = Of(page)) c->bar.SetRange(0, upper);
    }
    void SetProgressPosition(qsx::UpdatePage page, int position) override {
        if (auto c = Of(page)) c->bar.SetPos(position);
    }
    // With no owner given, or an owner page that is not bound, the box opens without a parent.
    void WaitForOk(std::optional<qsx::UpdatePage> owner, const std::wstring& message,
                   const std::wstring& caption) override {
        std::optional<EngineControls> c;
        if (owner) c = Of(*owner);
        MessageBox(c ? &c->owner : nullptr, message, caption, MB_OK);
    }
    void Beep(int, int) override { MessageBeep(); }

private:
    // The enumerator is used directly as an array index, so the page values must stay within 0 to
    // 3; a further page needs a larger m_controls.
    static size_t Index(qsx::UpdatePage page) { return static_cast<size_t>(page); }
    // Returns a copy, so the lock is released before the control is used. A box left open in
    // WaitForOk thus does not block Bind or Unbind. An unbound page gives an empty result, and the
    // setters then drop the report.
    std::optional<EngineControls> Of(qsx::UpdatePage page) {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_controls[Index(page)];
    }
    std::mutex m_lock;
    std::array<std::optional<EngineControls>, 4> m_controls;
};

} // namespace

void BindEngineControls(qsx::UpdatePage page, Dialog& dialog, int bar, int status, int progress) {
    EngineStatus::Instance().Bind(page, {dialog.Item<ProgressCtrl>(bar), dialog.Item<Label>(status),
                                         dialog.Item<Label>(progress), dialog});
}

void UnbindEngineControls(qsx::UpdatePage page) {
    EngineStatus::Instance().Unbind(page);
}

void StyleEngineLabel(Label label, int height) {
    label.SetFont(L"Arial", height, 700);
    label.SetTextColor(RGB(0, 0, 255));
    label.SetBkColor(RGB(231, 231, 231), RGB(231, 231, 231));
    label.SetTransparent(false);
}

void StyleCaption(Label label, int height, Colour colour, int weight) {
    label.SetFont(L"Arial", height, weight);
    label.SetTextColor(colour);
    label.SetTransparent();
}

bool PageThread::Start(std::function<void()> routine) {
    // The exchange tests and claims in one step: of two simultaneous calls only one gets through,
    // and the other returns false without running its routine.
    if (m_running.exchange(true)) return false;
    // A routine that has ended still leaves a joinable thread, and assigning over one would
    // terminate the program. The stop flag is reset only after this join, so an old routine never
    // sees its stop request withdrawn.
    if (m_thread.joinable()) m_thread.join();
    m_stop = false;
    m_thread = std::thread([this, routine = std::move(routine)] {
        routine();
        m_running = false;
    });
    return true;
}

// Returns true when stopped and false when the full time has passed. It sleeps in slices of at
// most 10 ms, so 25 ms becomes about 10, 10 and 5, and a stop request is noticed after roughly one
// slice.
bool PageThread::Sleep(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stop.load()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now,
                                                                                  std::chrono::milliseconds(10)));
    }
    return true;
}

void PageThread::Join() {
    m_stop = true;
    if (!m_thread.joinable()) return;
    // A thread cannot join itself, so a call from inside the routine detaches it instead. The
    // object must then outlive the routine, which still clears m_running at its end.
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
        return;
    }
    // On the UI thread messages are pumped while waiting, so a routine that needs that thread for
    // its last steps can finish. A plain join would block both sides.
    if (HasBackend() && GetBackend().IsUiThread())
        WaitPumping([this] { return !m_running.load(); }, std::chrono::hours(1));
    m_thread.join();
}

namespace {
constexpr int kAboutCommand = 16;
}

PageWindow::PageWindow(int templateId, const wchar_t* templateName, const wchar_t* lookupTitle,
                       bool sharesPosition, Window* parent)
    : Dialog(templateId, parent), m_lookupTitle(lookupTitle), m_skin(*this, app::SkinVariant::Full),
      m_templateName(templateName), m_sharesPosition(sharesPosition) {}

bool PageWindow::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(GetTemplateId(), m_templateName, LogoPicture());
    // The message comes for showing and hiding alike. A page that shares its position is moved
    // before OnShow runs.
    HandleMessage(WM_SHOWWINDOW, [this](WPARAM shown, LPARAM) {
        if (m_sharesPosition) MoveToSavedPosition(*this);
        OnShow(shown != 0);
        return LRESULT(0);
    });
    if (m_sharesPosition)
        HandleMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) {
            SaveWindowPosition(*this);
            return LRESULT(0);
        });
    return true;
}

void PageWindow::OnSysCommand(unsigned id, LPARAM lParam) {
    // Windows uses the low four bits of a system command internally, so they are masked off first:
    // 0x0012 becomes 0x0010, which is 16, and is swallowed. Other commands go on to the base
    // class.
    if ((id & 0xFFF0) == kAboutCommand) return;
    Dialog::OnSysCommand(id, lParam);
}

bool PageWindow::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

void PageWindow::Go(const std::wstring& target, bool savePosition) {
    Navigate(*this, m_lookupTitle, target, savePosition);
}

void PageWindow::SetTexts(const std::vector<std::pair<int, int>>& texts) {
    for (auto [id, text] : texts)
        SetDlgItemText(id, Text(text));
}

void PageWindow::SubclassButtons(const std::vector<int>& ids) {
    for (int id : ids)
        SubclassDlgItem(id, m_buttons.emplace_back());
}

// Each call replaces the previous tooltip control and its tips, so the list passed must be
// complete, not just the changes.
void PageWindow::SetTooltips(const std::vector<std::pair<int, std::wstring>>& tips) {
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    for (const auto& [id, tip] : tips) {
        m_toolTips->AddTool(GetDlgItem(id), tip);
        GetDlgItem(id).SetTipText(tip);
    }
    m_toolTips->Activate(true);
}

} // namespace ax::update
