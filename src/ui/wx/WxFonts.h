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

} // namespace ax::ui::wx
