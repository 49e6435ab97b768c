#pragma once
// The toolkit's own widgets behind the layer's controls, for the programs that read what the screen shows
// rather than the layer's model of it. On the ui thread.
#include "ui/Window.h"

#include <functional>
#include <wx/toplevel.h>

namespace look {

// The toolkit's widget of type `Widget` shown at the centre of `control`; null when there is none.
template <class Widget> Widget* NativeAt(const ax::ui::Window& control) {
    ax::ui::Point centre{control.GetClientRect().Width() / 2, control.GetClientRect().Height() / 2};
    control.ClientToScreen(centre);
    std::function<Widget*(wxWindow*)> find = [&](wxWindow* w) -> Widget* {
        if (auto* widget = dynamic_cast<Widget*>(w); widget && widget->GetScreenRect().Contains(centre.x, centre.y))
            return widget;
        for (wxWindow* child : w->GetChildren())
            if (Widget* widget = find(child)) return widget;
        return nullptr;
    };
    for (wxWindow* top : wxTopLevelWindows)
        if (Widget* widget = find(top)) return widget;
    return nullptr;
}

} // namespace look
