#pragma once
// Windows that hold what the user may not have saved or sent (the text editors, the Advanced utilities
// window's plans, the log e-mail being written, a report's information being filled in) or work under way (a
// transfer) stand in one list while they are open, so that every way out of the program (the tray's Exit,
// which ends it at once, and the main window's close) first lets each of them settle it as its own close
// does.
#include <functional>

namespace ax::ui {
class Window;
}

class UnsavedText {
public:
    // `settle` asks about the window's text or work when there is some: false when the user keeps it.
    explicit UnsavedText(std::function<bool()> settle);
    ~UnsavedText();
    UnsavedText(const UnsavedText&) = delete;
    UnsavedText& operator=(const UnsavedText&) = delete;

private:
    std::function<bool()> m_settle;
    friend bool SettleUnsavedTexts();
};

// Settles the texts of the open windows, the one opened last first; false as soon as the user keeps one, which
// leaves it and those not asked yet as they are (ui thread).
bool SettleUnsavedTexts();

// Brings a window that asks before the program ends to the front, restored when the user minimised it.
void BringForward(ax::ui::Window& window);
