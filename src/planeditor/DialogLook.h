#pragma once
// The look the plan editor's dialogs share: label styles (Arial, transparent), their colours, and the
// background bitmap with the window icon.
#include "ui/DC.h"
#include "ui/Dialog.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dialog_look {

inline constexpr ax::ui::Colour kTitleBlue = ax::ui::RGB(0, 0, 225);
inline constexpr ax::ui::Colour kBlack = ax::ui::RGB(0, 0, 0);
inline constexpr ax::ui::Colour kMessageRed = ax::ui::RGB(176, 23, 31);
inline constexpr ax::ui::Colour kRadioGrey = ax::ui::RGB(246, 246, 246);

void StyleLabels(ax::ui::Dialog& dialog, std::initializer_list<int> ids, ax::ui::Colour colour, int height,
                 int weight = 700);
// Radio buttons on a light grey background.
void ShadeRadios(ax::ui::Dialog& dialog, std::initializer_list<int> ids);
// Message lines: styled and emptied.
void StyleMessages(ax::ui::Dialog& dialog, std::initializer_list<int> ids, int height = 11);
// Icon 128 as the big and the small icon, and the window repainted for its background bitmap.
void SetIconAndBackground(ax::ui::Dialog& dialog);
// Empties a drop-down list, fills it with the items and selects one.
void FillList(ax::ui::Dialog& dialog, int id, const std::vector<std::wstring_view>& items, int selected);
// Moves a control onto the place of another (two controls that take turns at one spot).
void MoveOnto(ax::ui::Dialog& dialog, int id, int placeOf);
// Language text n.
std::wstring Text(int n);

} // namespace dialog_look
