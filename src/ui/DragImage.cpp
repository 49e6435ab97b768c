/*
 * Records which visible rows of a list are selected and the rectangle around them, then carries
 * that picture through a drag and reports its changes to the backend. OfSelectedRows makes the
 * picture, StartAt or BeginDrag with DragEnter starts the drag, and EndDrag stops it. dragging_ is
 * true only while picture_ is set, so methods that test dragging_ use the picture without another
 * check.
 */
#include "ui/DragImage.h"

#include "ui/Backend.h"
#include "ui/Controls.h"

#include <algorithm>
#include <utility>

namespace ax::ui {

DragImage::DragImage() = default;

DragImage::DragImage(DragImage&& other) noexcept
    : picture_(std::move(other.picture_)), dragging_(std::exchange(other.dragging_, false)) {}

DragImage& DragImage::operator=(DragImage&& other) noexcept {
    if (this != &other) {
        // The backend must hear that the old picture is gone before the next line frees it.
        EndDrag();
        picture_ = std::move(other.picture_);
        dragging_ = std::exchange(other.dragging_, false);
    }
    return *this;
}

DragImage::~DragImage() {
    EndDrag();
}

DragImage DragImage::OfSelectedRows(const ListCtrl& list) {
    DragImage image;
    if (!list.IsValid()) return image;
    const int count = list.GetItemCount(), top = list.GetTopIndex();
    // The last row counts while any part of it shows.
    const int last = std::min(count - 1, top + list.GetCountPerPage());
    const int width = list.GetClientRect().Width();
    Rect bounds;
    std::vector<int> rows;
    for (int i = top; i <= last; ++i) {
        Rect r;
        if (!list.GetItemState(i, LVIS_SELECTED) || !list.GetItemRect(i, r, LVIR_BOUNDS)) continue;
        // The first row replaces the zero rectangle, which would otherwise pull the union to the
        // list's corner.
        bounds = rows.empty() ? r
                              : Rect{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                                     std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
        rows.push_back(i);
    }
    if (rows.empty()) return image;
    // In a list scrolled sideways a row may span -40 to 600; with a client width of 300, 0 to 300
    // remains.
    bounds.left = std::max(bounds.left, 0);
    bounds.right = std::min(bounds.right, width);
    image.picture_ = std::make_unique<DragPicture>();
    image.picture_->list = list.GetNodePtr();
    image.picture_->rows = std::move(rows);
    image.picture_->bounds = bounds;
    return image;
}

bool DragImage::Empty() const {
    return !picture_;
}

Rect DragImage::Bounds() const {
    return picture_ ? picture_->bounds : Rect{};
}

std::vector<int> DragImage::Rows() const {
    return picture_ ? picture_->rows : std::vector<int>{};
}

void DragImage::BeginDrag(Point hotSpot) {
    if (!picture_) return;
    picture_->hotSpot = hotSpot;
    dragging_ = true;
}

void DragImage::DragEnter(Point screen) {
    if (!dragging_) return;
    picture_->screen = screen;
    picture_->shown = true;
    Update();
}

void DragImage::StartAt(Point listPoint) {
    if (!picture_) return;
    // With bounds starting at (0, 40), a press at (25, 52) gives the hot spot (25, 12). Both are
    // client coordinates, so this comes before the conversion to the screen.
    BeginDrag({listPoint.x - picture_->bounds.left, listPoint.y - picture_->bounds.top});
    Point screen = listPoint;
    if (const auto list = picture_->list.lock()) Window::FromNode(list).ClientToScreen(screen);
    DragEnter(screen);
}

void DragImage::DragMove(Point screen) {
    if (!dragging_) return;
    // Stored even while hidden, so that DragShowNolock(true) brings the picture back at the latest
    // position.
    picture_->screen = screen;
    if (picture_->shown) Update();
}

void DragImage::DragShowNolock(bool show) {
    if (!dragging_ || picture_->shown == show) return;
    picture_->shown = show;
    Update();
}

// Repeated calls do nothing. The picture itself is kept, so Rows() and Bounds() still answer after
// the drag.
void DragImage::EndDrag() {
    if (!dragging_) return;
    dragging_ = false;
    picture_->shown = false;
    if (HasBackend()) GetBackend().DragImageChanged(picture_.get(), nullptr);
}

bool DragImage::IsShown() const {
    return dragging_ && picture_->shown;
}

void DragImage::Update() {
    if (HasBackend()) GetBackend().DragImageChanged(picture_.get(), picture_.get());
}

} // namespace ax::ui
