#pragma once
// What the pages of the Advanced utilities window share with it: the terminal's busy flag, the ids of the
// window's controls they reach through their parent, and the menu bar operations they call on it.
#include "ui/Window.h"

#include <atomic>

// Set while the terminal runs; the window's exit, its Detect button and its tab control refuse meanwhile.
inline std::atomic<bool> g_bTerminalBusy{false};

namespace host_ids {
inline constexpr int kTemplate = 261;
inline constexpr int kTabs = 1111;
inline constexpr int kLogo = 3516;
inline constexpr int kTabRowFiller = 399;
inline constexpr int kPortList = 1014;
inline constexpr int kDetect = 1113;
inline constexpr int kEquipment = 3456;
inline constexpr int kPortCaption = 1259;
// Menu 356.
inline constexpr int kCsvViewer = 33265;
inline constexpr int kTextEditor = 33264;
inline constexpr int kLog = 33287;
inline constexpr int kManual = 33263;
inline constexpr int kAboutUs = 33262;
// Posted to the data logger page when the window is left.
inline constexpr unsigned kHostLeft = 0x0400 + 261;
} // namespace host_ids

// Gray or enable the top-level entries at positions 0 to 3 of the window's menu bar, without counting (one
// enable undoes any number of disables); a window without a menu bar is left alone.
void DisableMenuBar(ax::ui::Window& window);
void EnableMenuBar(ax::ui::Window& window);
