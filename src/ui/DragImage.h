#pragma once
// The picture of dragged list rows that follows the pointer during a drag.
//
//   m_image = ui::DragImage::OfSelectedRows(list);          // at LVN_BEGINDRAG
//   m_image.StartAt(notify.point);
//   ...  m_image.DragMove(screenPoint);                       // WM_MOUSEMOVE
//   m_image.EndDrag();                                        // WM_LBUTTONUP
#include "ui/Types.h"

#include <memory>
#include <vector>

namespace ax::ui {

class ListCtrl;
namespace detail {
struct Node;
}

// What a backend shows of a drag image.
struct DragPicture {
    std::weak_ptr<detail::Node> list;
    std::vector<int> rows;
    Rect bounds;   // the rows' rectangle in the list's client coordinates
    Point hotSpot; // the pointer's offset from the picture's top-left corner
    Point screen;  // the pointer
    bool shown = false;
};

// The picture of dragged list rows (the rows' icons and texts on the list's background) that follows the
// pointer.
class DragImage {
public:
    DragImage();
    DragImage(DragImage&& other) noexcept;
    DragImage& operator=(DragImage&& other) noexcept;
    ~DragImage();

    // The selected rows of `list` between its top visible row and its last visible one; Empty() when none.
    static DragImage OfSelectedRows(const ListCtrl& list);
    bool Empty() const;
    // Union of those rows' rectangles in the list's client coordinates, left clamped to 0 and right to the
    // list's client width.
    Rect Bounds() const;
    std::vector<int> Rows() const;
    // Starts a drag; the hot spot is the pointer's offset from Bounds()' top-left corner.
    void BeginDrag(Point hotSpot);
    // Shown over the desktop at the pointer.
    void DragEnter(Point screen);
    // Both at once for a drag that begins at a point of the list (its client coordinates): the picture is held
    // where the pointer took it and shown there.
    void StartAt(Point listPoint);
    void DragMove(Point screen);
    void DragShowNolock(bool show);
    // Hidden and gone; also done by the destructor.
    void EndDrag();
    bool IsShown() const;

private:
    void Update();

    std::unique_ptr<DragPicture> picture_;
    bool dragging_ = false;
};

} // namespace ax::ui
