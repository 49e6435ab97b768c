#pragma once
// Waits until the keys a look program types next reach a control, as the toolkit sees it.
#include "look/Look.h"
#include "look/Native.h"

#include <chrono>
#include <wx/toplevel.h>

namespace look {

// Waits until the keys typed next reach `control`, whose toolkit widget is a `Widget`: the toolkit counts its
// window as the active one (the X server gave it the keys) and has its focus in the widget.
template <class Widget>
bool KeysReach(const ax::ui::Window& control, std::chrono::seconds bound = std::chrono::seconds(20)) {
    return WaitUntil(
        [&] {
            return OnUi<bool>([&] {
                wxWindow* focus = wxWindow::FindFocus();
                Widget* native = NativeAt<Widget>(control);
                auto* top = native ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(native)) : nullptr;
                return focus && native && native->IsDescendant(focus) && top && top->IsActive();
            });
        },
        bound);
}

} // namespace look
