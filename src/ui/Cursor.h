#pragma once
// The pointer's shape over the program's windows: the busy watch while a long command runs on the ui thread,
// the no-entry sign over a place that takes no drop.
namespace ax::ui {

enum class Cursor { Arrow, Wait, Hand, No };

// The pointer's shape over the program's windows from now on. Arrow gives each window its own shape back.
void SetCursor(Cursor cursor);
// The shape set last (Arrow at start).
Cursor GetCursor();

} // namespace ax::ui
