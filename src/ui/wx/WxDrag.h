#pragma once
// Mouse capture and drag images on the toolkit, for the wx backend (internal to this folder).
#include "ui/DragImage.h"
#include "ui/Node.h"

#include <memory>
#include <wx/imaglist.h>
#include <wx/window.h>

namespace ax::ui::wx {

// The toolkit's window `host` takes the mouse; its moves and button releases reach `node`, whose client origin
// lies at `origin` in host's client coordinates. Ends any capture before.
void CaptureOn(wxWindow* host, const std::shared_ptr<detail::Node>& node, Point origin);
// Gives the mouse back (nothing when no capture is held).
void EndCapture();
// Shows, moves or hides the picture of a drag image (none: it ended) over `owner`, with the list's `icons`.
void ShowDragPicture(const void* key, const DragPicture* picture, wxWindow* owner, wxImageList* icons);

} // namespace ax::ui::wx
