#pragma once
// The "Automatic firmware update" button of the manual and QSX file pages: while a blinker shows that the
// server is asked, a thread asks the server about the detected equipment's firmware and either hands the
// answer to the automatic page or tells the user why not.
#include "server/Blinker.h"
#include "update/PageFrame.h"

#include <functional>
#include <string>

namespace ax::update {

struct AvailabilityPage {
    ui::Dialog& page;
    const wchar_t* ownTitle; // the page's lookup title
    const wchar_t* logLine;  // logged when the button is used
    int statusLabel;
    int exitButton;
    // Enables (true) the page's buttons, Update left disabled; or disables them (false).
    std::function<void(bool)> enable;
};

class AvailabilityCheck {
public:
    explicit AvailabilityCheck(AvailabilityPage page) : m_page(std::move(page)) {}
    // The button: refused with text 142 without a detected family; otherwise the blinker and the check start,
    // each unless it runs.
    void Start();
    // Leaving the page: the blinker and the check are asked to stop (the check drops the server's answer).
    void Stop();

private:
    void Run();
    void BlinkRed(const std::wstring& text, int times);

    AvailabilityPage m_page;
    Blinker m_blinker;
    PageThread m_check;
};

} // namespace ax::update
