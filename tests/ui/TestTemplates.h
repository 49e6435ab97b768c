#pragma once
// Small templates for the tests, added to the program's compiled resources.
#include "ui/DialogTemplate.h"
#include "ui/Resources.h"

namespace ax::ui::test {

inline TemplateItem Item(int id, int atom, std::uint32_t style, int x, int y, int cx, int cy,
                         const wchar_t* text = L"") {
    TemplateItem i;
    i.id = id;
    i.windowClass.ordinal = atom;
    i.title.text = text;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.x = std::int16_t(x), i.y = std::int16_t(y), i.cx = std::int16_t(cx), i.cy = std::int16_t(cy);
    return i;
}

inline DialogTemplate Template(int cx, int cy, bool font = true) {
    DialogTemplate t;
    t.style = font ? WS_POPUP | DS_SETFONT : WS_POPUP;
    t.cx = std::int16_t(cx), t.cy = std::int16_t(cy);
    t.face = font ? L"MS Shell Dlg" : L"";
    return t;
}

// Adds the templates to the program's resources (ids of 61000 and above are the tests').
inline void AddTemplates(const std::vector<std::pair<int, DialogTemplate>>& templates) {
    ResourceModule m = Resources();
    for (auto& [id, t] : templates)
        m.Add({ResourceType::Dialog, id, L"IDD_TEST_" + std::to_wstring(id), WriteTemplate(t)});
    SetResources(std::move(m));
}

} // namespace ax::ui::test
