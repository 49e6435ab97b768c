#pragma once
// Work that an end of the program would lose: what the user typed into a dialog not yet confirmed, a window's
// unsaved text or plans, a transfer or a send under way. Every top-level dialog and every worker thread stands
// in one register while it exists or runs, so that every way out of the program (the tray's Exit, which ends
// it at once, and the main window's close) first lets each of them settle its work as its own close does.
#include <functional>
#include <string>

namespace ax::ui {

class Window;

class UnsavedWork {
public:
    // `settle` asks about the work when there is some: false when the user keeps it (ui thread).
    explicit UnsavedWork(std::function<bool()> settle);
    ~UnsavedWork();
    UnsavedWork(const UnsavedWork&) = delete;
    UnsavedWork& operator=(const UnsavedWork&) = delete;

private:
    std::function<bool()> m_settle;
    friend bool SettleUnsavedWork();
};

// Settles the work of the register, the newest first; false as soon as the user keeps some, which leaves it and
// what was not asked yet as they are (ui thread).
bool SettleUnsavedWork();

// Brings a window that asks before the program ends to the front, restored when the user minimised it.
void BringForward(Window& window);

// The texts the layer's own questions show, in the program's language once the program gave them.
enum class LayerText {
    TypedTextQuestion, // a dialog holds what the user typed and did not confirm
    TypedTextCaption,
    ReplaceQuestion, // follows the name of a file a save would replace
    ReplaceCaption,
};
void SetLayerTexts(std::function<std::wstring(LayerText)> texts);
std::wstring LayerTextOf(LayerText which);

} // namespace ax::ui
