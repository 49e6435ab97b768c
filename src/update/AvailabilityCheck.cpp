/*
 * Runs the server query behind the button and turns its single answer into a page change, a
 * blinking text or a box. Start launches the blinker and the thread that executes Run; Run
 * disables the page, waits for the answer, silences the blinker and acts on the result. A stop
 * request is looked at after the query and again at the end, so a run that was stopped does not
 * give the controls back.
 */
#include "update/AvailabilityCheck.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "server/ServerChecks.h"
#include "server/Servlets.h"
#include "ui/CommonDialogs.h"

using namespace ax::ui;

namespace ax::update {

void AvailabilityCheck::Start() {
    WriteLog(std::wstring(m_page.logLine));
    if (g_pXmlGlobalObj->Equipment().E_FamilyName.empty()) {
        ErrorBox(m_page.page, Text(142));
        WriteLog(L"Wrong family ID found");
        return;
    }
    m_blinker.Start(m_page.page.Item<Label>(m_page.statusLabel), Text(189));
    m_check.Start([this] { Run(); });
}

void AvailabilityCheck::Stop() {
    m_blinker.Stop();
    m_check.RequestStop();
}

// Each round shows the text for 500 ms and blanks it for 500 ms, so times = 10 lasts about ten
// seconds. A wait cut short ends the loop early, but the label still gets its blue 16-point style
// back.
void AvailabilityCheck::BlinkRed(const std::wstring& text, int times) {
    Label status = m_page.page.Item<Label>(m_page.statusLabel);
    status.SetTextColor(RGB(255, 0, 0));
    status.SetFont(L"Arial", 18, 700);
    for (int i = 0; i < times; ++i) {
        status.SetWindowText(text);
        if (m_check.Sleep(500)) break;
        status.SetWindowText(L"");
        if (m_check.Sleep(500)) break;
    }
    status.SetWindowText(L"");
    status.SetTextColor(RGB(0, 0, 255));
    status.SetFont(L"Arial", 16, 700);
}

void AvailabilityCheck::Run() {
    Dialog& page = m_page.page;
    m_page.enable(false);
    page.GetDlgItem(m_page.exitButton).EnableWindow(false);
    const std::wstring answer = CheckWrongFamilyId();
    if (m_check.StopRequested()) return;
    // The blinker writes to the same label as BlinkRed, so it has to be stopped before the answer
    // is shown.
    m_blinker.Stop();
    if (answer == L"WRONG_FAMILYID") {
        // The server does not know the family: say so rather than leave the page disabled.
        ErrorBox(page, Text(142));
    } else {
        switch (ReadFirmwareAnswer(answer)) {
        case FirmwareAnswer::Available:
            // Set before Navigate, because the automatic page takes the answer from g_strMode.
            g_strMode = L"Manual" + answer;
            WriteLog(L" Automatic Update start : " + answer);
            Navigate(page, m_page.ownTitle, kAutomaticTitle, true);
            break;
        case FirmwareAnswer::NotSupported:
            WriteLog(L"Firmware update is not supported by these families");
            BlinkRed(L"No firmware available in the server", 5);
            break;
        case FirmwareAnswer::UpToDate:
            WriteLog(L"Selected equipment is up-to date");
            BlinkRed(Text(30), 10);
            break;
        case FirmwareAnswer::Stolen:
            MessageBox(&page, Text(95), L"KORVAN", MB_OK | MB_ICONINFORMATION);
            // Posted rather than called, so the window handles the close in its own message loop
            // and not on this thread.
            page.PostMessage(WM_CLOSE);
            break;
        case FirmwareAnswer::ServerProblem:
            ErrorBox(page, Text(UnusableReplyText(answer)));
            WriteLog(L"Problem in retrieving details from the Server");
            break;
        case FirmwareAnswer::ServerError:
        case FirmwareAnswer::Unreachable: {
            const int text = UnusableReplyText(answer);
            ErrorBox(page, Text(text));
            WriteLog(UnusableReplyLogLine(text));
            break;
        }
        }
    }
    if (m_check.StopRequested()) return;
    page.SetDlgItemText(m_page.statusLabel, L"");
    m_page.enable(true);
}

} // namespace ax::update
