/*
 * Builds the two menus in code, as fresh trees at each call, so a caller may relabel or grey
 * entries without touching a later copy. The entries carry the ids of menu_ids, by which the
 * handlers find them, while popups have no command id and must be addressed by position. That
 * makes the order of the append calls part of the contract.
 */
#include "app/MenuResources.h"

#include <string>

using namespace ax::ui;
using namespace menu_ids;

namespace {

std::unique_ptr<Menu> MainMenu() {
    auto bar = std::make_unique<Menu>();
    auto language = std::make_shared<Menu>();
    const wchar_t* const named[] = {L"English", L"Français", L"Deutsch",
                                    L"Català",  L"Italiano", L"Castellano"};
    for (int i = 0; i < kLanguageSlots; ++i) {
        // The first six slots have real names; the rest are numbered from one, so i = 6 gives
        // "Language7" and the last, i = 24, "Language25" with id 33325.
        const std::wstring text = i < 6 ? named[i] : L"Language" + std::to_wstring(i + 1);
        language->AppendMenu(MF_STRING | (i == 0 ? MF_CHECKED : 0u), kFirstLanguage + i, text);
    }
    auto options = std::make_shared<Menu>();
    options->AppendMenu(MF_STRING, kStartAtStartup, L"Start AX4 at Windows StartUp");
    options->AppendMenu(MF_STRING, kServiceLogin, L"Technical / Service User Login");
    options->AppendMenu(MF_STRING, kCheckSoftwareUpdates, L"Check Software Updates");
    options->AppendMenu(MF_STRING, kFtpPassiveMode, L"Enable FTP Passive Mode");
    auto help = std::make_shared<Menu>();
    help->AppendMenu(MF_STRING, kEmailLog, L"EMail Log");
    help->AppendMenu(MF_STRING, kManual, L"Manual");
    help->AppendMenu(MF_STRING, kAboutUs, L"About Us");
    bar->AppendPopup(L"Language", language);
    // Position 0 is the popup appended just above; it is greyed, so it cannot be opened until
    // something enables it.
    bar->ModifyMenu(0, MF_BYPOSITION | MF_POPUP | MF_GRAYED, -1, L"Language");
    bar->AppendPopup(L"Options", options);
    bar->AppendPopup(L"Help", help);
    return bar;
}

std::unique_ptr<Menu> TrayMenu() {
    auto logging = std::make_shared<Menu>();
    logging->AppendMenu(MF_STRING, kLogOn, L"On");
    logging->AppendMenu(MF_STRING, kLogOff, L"Off");
    logging->AppendMenu(MF_STRING, kLogOpen, L"Open");
    auto tray = std::make_shared<Menu>();
    tray->AppendMenu(MF_STRING, kTrayHelp, L"Help");
    tray->AppendMenu(MF_STRING, kTrayNews, L"KORVAN News");
    // Must stay third: OnTrayNotify relabels this popup by position 2.
    tray->AppendPopup(L"Logging", logging);
    tray->AppendMenu(MF_STRING, kTrayExit, L"Exit");
    auto menu = std::make_unique<Menu>();
    // The outer menu is only a holder; the popup that is shown is its submenu 0.
    menu->AppendPopup(L"Tray Icon", tray);
    return menu;
}

} // namespace

std::unique_ptr<Menu> LoadMenuResource(int id) {
    if (id == kMainMenu) return MainMenu();
    if (id == kTrayMenu) return TrayMenu();
    return nullptr;
}
