// The resource window and its two small dialogs. The window with its lists filled is shown by the resource
// look test.
#include "Gallery.h"
#include "resource/ResourceDialogs.h"
#include "resource/ResourceWindow.h"

GALLERY_DIALOG(135, [] { return std::make_unique<Resource_Update>(); });
GALLERY_DIALOG(222, [] { return std::make_unique<CResourceOption>(); });
GALLERY_DIALOG(226, [] { return std::make_unique<ReadWrite>(); });
