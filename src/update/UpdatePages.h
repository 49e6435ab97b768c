#pragma once
// Registers the firmware update pages with the main window (before it starts).
namespace ax::update {
void RegisterUpdatePages();
} // namespace ax::update
