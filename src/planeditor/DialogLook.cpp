/*
 * Helpers that dialogs call on their own controls, addressed by control id. They keep no state
 * between calls; each changes the live windows at once, so the controls must already exist when a
 * helper runs.
 */
#include "planeditor/DialogLook.h"

#include "plans/PlanReport.h"
#include "ui/Controls.h"

using namespace ax::ui;

namespace dialog_look {

void StyleLabels(Dialog& dialog, std::initializer_list<int> ids, Colour colour, int height, int weight) {
    for (int id : ids) {
        Label label = dialog.Item<Label>(id);
        label.SetTextColor(colour);
        label.SetFont(L"Arial", height, weight);
        label.SetTransparent();
    }
}

void ShadeRadios(Dialog& dialog, std::initializer_list<int> ids) {
    for (int id : ids)
        dialog.GetDlgItem(id).SetCtlColors(kNoColour, kRadioGrey);
}

void StyleMessages(Dialog& dialog, std::initializer_list<int> ids, int height) {
    StyleLabels(dialog, ids, kMessageRed, height);
    for (int id : ids)
        dialog.SetDlgItemText(id, L"");
}

void SetIconAndBackground(Dialog& dialog) {
    dialog.SetIcon(128, true);
    dialog.SetIcon(128, false);
    dialog.Invalidate();
}

void FillList(Dialog& dialog, int id, const std::vector<std::wstring_view>& items, int selected) {
    ComboBox list = dialog.Item<ComboBox>(id);
    // Without emptying first, a second fill would append the items again and shift what an index
    // refers to.
    list.ResetContent();
    for (std::wstring_view item : items)
        list.AddString(item);
    list.SetCurSel(selected);
}

void MoveOnto(Dialog& dialog, int id, int placeOf) {
    Rect place = dialog.GetDlgItem(placeOf).GetWindowRect();
    // Window rectangles are in screen coordinates, but a child control is moved in its parent's
    // client coordinates. Only position and width are taken over; the control keeps its own
    // height.
    dialog.ScreenToClient(place);
    Window control = dialog.GetDlgItem(id);
    Rect own = control.GetWindowRect();
    control.MoveWindow(place.left, place.top, place.Width(), own.Height());
}

std::wstring Text(int n) {
    return plans::LanguageText(n);
}

} // namespace dialog_look
