#pragma once
// The one family each face the program names is shown in, whatever other fonts the machine holds.
#include <string>

namespace ax::ui::wx {

// The installed family a face stands for; a face the program does not know gets the sans family.
std::wstring PinnedFamily(const std::wstring& face);

// Makes fontconfig resolve the program's faces, and the generic names the toolkit's own widgets ask for, to
// their pinned families ahead of any alias the machine's configuration or its other fonts bring. Called
// before the toolkit opens the display; the machine's configuration (FONTCONFIG_FILE too) is read after these
// rules.
void PinFontFamilies();

// Gives the toolkit's own widgets, and the room a native control keeps around its text, the interface font the
// layouts were fitted to (the toolkit's own default) in place of the desktop's (`gtk-font-name` from its settings
// or settings.ini), which would make drop-down lists, buttons, check boxes and radio buttons taller and wider
// than their templates. Called once the toolkit has opened the display, before any window is made.
void KeepInterfaceFont();

} // namespace ax::ui::wx
