#pragma once
// Windows that hold text the user may not have saved (the text editors) stand in one list while they are open,
// so that the tray's Exit, which ends the program at once, first lets each of them settle its text as its close
// box does.
#include <functional>

class UnsavedText {
public:
    // `settle` asks about the window's text when it has changes: false when the user keeps it (Cancel).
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
