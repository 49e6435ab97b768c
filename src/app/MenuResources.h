#pragma once
// The program's two menus, as their resources define them: the main window's menu bar (318) and the
// notification-area menu (358). Their texts are replaced by the current language when shown.
#include "ui/Menu.h"

#include <memory>

namespace menu_ids {
// Main menu: language popup, then Options and Help.
inline constexpr int kMainMenu = 318;
inline constexpr int kFirstLanguage = 33301;
inline constexpr int kLanguageSlots = 25;
inline constexpr int kStartAtStartup = 33267;
inline constexpr int kServiceLogin = 33284;
inline constexpr int kCheckSoftwareUpdates = 33285;
inline constexpr int kFtpPassiveMode = 33289;
inline constexpr int kEmailLog = 33259;
inline constexpr int kManual = 33260;
inline constexpr int kAboutUs = 33261;
// Tray menu.
inline constexpr int kTrayMenu = 358;
inline constexpr int kTrayHelp = 32941;
inline constexpr int kTrayNews = 33283;
inline constexpr int kLogOn = 32946;
inline constexpr int kLogOff = 33268;
inline constexpr int kLogOpen = 32951;
inline constexpr int kTrayExit = 32952;
// System menu entries of the main window.
inline constexpr int kSysMaximizeGreyed = 102;
inline constexpr int kSysAbout = 16;
} // namespace menu_ids

// A fresh copy of menu resource `id` (318 or 358); null for any other id.
std::unique_ptr<ax::ui::Menu> LoadMenuResource(int id);
