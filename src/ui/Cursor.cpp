/*
 * Keeps the pointer's shape in the backend; asked before one exists, answers Arrow.
 */
#include "ui/Cursor.h"

#include "ui/Backend.h"

namespace ax::ui {

void SetCursor(Cursor cursor) {
    GetBackend().SetCursor(cursor);
}

Cursor GetCursor() {
    return HasBackend() ? GetBackend().CurrentCursor() : Cursor::Arrow;
}

} // namespace ax::ui
