// The main window's menu bar, language switching, and the Options and Help commands.
#include "app/Ardelux40Dlg.h"

#include "app/Autostart.h"
#include "app/DesktopOpener.h"
#include "app/MenuResources.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/XmlDocument.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"
#include "ui/Resources.h"

#include <cstdint>
#include <cstdlib>

using namespace ax::ui;
using namespace main_ids;
using namespace menu_ids;

namespace {

// The news page when Client.xml names none.
constexpr wchar_t kMakerHomePage[] = L"https://www.korvan.example/";

XmlTreeNode OpenLanguageList() {
    return XmlTreeNode::OpenFile(g_strProgramFolder.Get() + L"/Language/Language.xml", L"Language");
}

// "Language" of Client.xml; "English" (written back) when empty.
std::wstring CurrentLanguage() {
    // The default is stored as well as returned, so later reads of the setting find "English"
    // instead of an empty value.
    std::wstring language = g_pXmlGlobalObj->GetClientValue(L"Others", L"Language");
    if (language.empty()) {
        language = L"English";
        g_pXmlGlobalObj->SetClientValue(L"Others", language, L"Language");
    }
    return language;
}

} // namespace

// The name is stored before anything is redrawn, because ApplyMenuLanguage reads the setting back
// through CurrentLanguage to place the check mark.
void CArdelux40Dlg::OnLanguage(int position) {
    const std::wstring name = GetLanguageName(position);
    g_pXmlGlobalObj->SetClientValue(L"Others", name, L"Language");
    ApplyMenuLanguage();
    InitTooltips();
    ApplyControlTexts();
    WriteLog(name + L" Language Selected");
    UpdateOptionsChecks();
}

// Runs at set-up and again on every language change. The menu is loaded only once and then
// relabelled in place, so each step has to work on a menu that an earlier run already changed and
// must carry over the state of its entries.
void CArdelux40Dlg::ApplyMenuLanguage() {
    if (!m_mainMenu) m_mainMenu = LoadMenuResource(kMainMenu);
    Menu& bar = *m_mainMenu;
    const int popupTexts[] = {97, 553, 98};
    for (int i = 0; i < 3; ++i)
        bar.ModifyMenu(i, MF_BYPOSITION | MF_POPUP | MF_STRING, -1, Text(popupTexts[i]));

    const XmlTreeNode list = OpenLanguageList();
    const int n = list.ElementCount();
    for (int i = 0; i < n && i < kLanguageSlots; ++i) {
        const wchar_t* name = list.GetChildNode(i).GetName();
        // Modifying an entry replaces its flags along with its text, so the check mark is read
        // first and passed back in.
        const unsigned checked = bar.GetMenuState(kFirstLanguage + i, MF_BYCOMMAND) & MF_CHECKED;
        bar.ModifyMenu(kFirstLanguage + i, MF_BYCOMMAND | MF_STRING | checked, kFirstLanguage + i,
                       name ? name : L"");
    }
    // Slots without a language are taken out of the menu. With 3 languages, the ids from
    // kFirstLanguage + 3 up to the last slot go; with as many languages as slots or more, the loop
    // does not run.
    for (int id = kFirstLanguage + n; id < kFirstLanguage + kLanguageSlots; ++id)
        bar.RemoveMenu(id, MF_BYCOMMAND);

    const std::pair<int, int> entries[] = {
        {kStartAtStartup, 181}, {kServiceLogin, 369}, {kCheckSoftwareUpdates, 242},
        {kEmailLog, 554},       {kManual, 102},       {kAboutUs, 103}};
    for (auto [id, text] : entries) {
        // Grey and disabled are kept besides the check mark, so changing the language does not
        // enable an entry that was switched off.
        const unsigned keep = bar.GetMenuState(id, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
        bar.ModifyMenu(id, MF_BYCOMMAND | MF_STRING | keep, id, Text(text));
    }
    // This entry has a fixed English label instead of a numbered text, so it stands apart from the
    // table above and keeps only its check mark.
    const unsigned ftpKeep = bar.GetMenuState(kFtpPassiveMode, MF_BYCOMMAND) & MF_CHECKED;
    bar.ModifyMenu(kFtpPassiveMode, MF_BYCOMMAND | MF_STRING | ftpKeep, kFtpPassiveMode,
                   L"Enable FTP Passive Mode");
    SetMenu(m_mainMenu.get());

    // The stored name must equal a list entry exactly. Without a match no entry is checked here,
    // and the marks carried over above stay as they are.
    const std::wstring current = CurrentLanguage();
    for (int i = 0; i < list.ChildCount(); ++i) {
        const wchar_t* name = list.GetChildNode(i).GetName();
        if (name && current == name) {
            CheckLanguageEntry(i);
            break;
        }
    }
}

// Works by position in the first popup, and ApplyMenuLanguage passes an index into the language
// list. The two agree only while the language entries start that popup in the order of the list.
// All marks are cleared first, so that one language at most is checked.
void CArdelux40Dlg::CheckLanguageEntry(int position) {
    Menu* languages = m_mainMenu ? m_mainMenu->GetSubMenu(0) : nullptr;
    if (!languages) return;
    for (int i = 0; i < languages->GetMenuItemCount(); ++i)
        languages->CheckMenuItem(i, MF_BYPOSITION | MF_UNCHECKED);
    languages->CheckMenuItem(position, MF_BYPOSITION | MF_CHECKED);
    SetMenu(m_mainMenu.get());
}

// Sets the captions in the current language. The update buttons are enabled while their captions
// change; if one of them was disabled, Automatic and Manual are disabled again afterwards. For
// example, before any detection Automatic is found disabled, the search stops there, all three are
// enabled and labelled, and then those two go back to disabled.
void CArdelux40Dlg::ApplyControlTexts() {
    const int updateButtons[] = {kAutomaticUpdate, kManualUpdate, kRunQsxFile};
    const int updateTexts[] = {25, 26, 464};
    bool someDisabled = false;
    for (int id : updateButtons) {
        Window button = GetDlgItem(id);
        const bool wasDisabled = !button.IsWindowEnabled();
        button.EnableWindow(true);
        if (wasDisabled) {
            someDisabled = true;
            break;
        }
    }
    // The search above stops at the first disabled button, so the ones after it are enabled here.
    if (someDisabled)
        for (int id : updateButtons)
            GetDlgItem(id).EnableWindow(true);
    for (int i = 0; i < 3; ++i)
        SetDlgItemText(updateButtons[i], Text(updateTexts[i]));
    if (someDisabled) {
        GetDlgItem(kAutomaticUpdate).EnableWindow(false);
        GetDlgItem(kManualUpdate).EnableWindow(false);
    }
    SetDlgItemText(kResourceUpdate, Text(27));
    SetDlgItemText(kAdvancedUtilities, Text(503));
    SetDlgItemText(kDetect, Text(175));
    const std::pair<int, int> labels[] = {{kDetailsCaption, 19},     {kDetectionCaption, 0},
                                          {kSelectPortCaption, 174}, {kModelCaption, 20},
                                          {kSerialCaption, 21},      {kVersionCaption, 23}};
    for (auto [id, text] : labels)
        SetDlgItemText(id, Text(text));
    SetDlgItemText(kPortCaption, PortCaption());
}

// The address caption needs all three: an equipment name, an IP address and a port other than -1,
// which stands for no port. If one is lacking, for example after the record was cleared, the
// caption is text 22 with a colon added.
std::wstring CArdelux40Dlg::PortCaption() const {
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    const bool ethernet = !record.E_Name.empty() && !record.E_TelnetIP.empty() && record.TelnetPort != -1;
    return ethernet ? L"Ip Address:" : Text(22) + L":";
}

// Greys the three top-level entries by position, so no popup can be opened. PortCheckThread uses
// this with EnableMenuBar around the port enumeration. Does nothing before the menu is loaded.
void CArdelux40Dlg::DisableMenuBar() {
    if (!m_mainMenu) return;
    for (int i = 0; i < 3; ++i)
        m_mainMenu->EnableMenuItem(i, MF_BYPOSITION | MF_DISABLED | MF_GRAYED);
    SetMenu(m_mainMenu.get());
}

void CArdelux40Dlg::EnableMenuBar() {
    if (!m_mainMenu) return;
    for (int i = 0; i < 3; ++i)
        m_mainMenu->EnableMenuItem(i, MF_BYPOSITION | MF_ENABLED);
    SetMenu(m_mainMenu.get());
}

// Sets the marks from the stored settings, not from the menu's own state. Entries 0 and 3 of the
// second popup are addressed by position, so moving entries there means changing these numbers. A
// missing setting differs from "True" or "Passive" and shows as unchecked.
void CArdelux40Dlg::UpdateOptionsChecks() {
    Menu* options = m_mainMenu ? m_mainMenu->GetSubMenu(1) : nullptr;
    if (!options) return;
    const bool startUp = g_pXmlGlobalObj->GetClientValue(L"Others", L"StartUp") == L"True";
    const bool passive = g_pXmlGlobalObj->GetClientValue(L"Others", L"FtpMode") == L"Passive";
    options->CheckMenuItem(0, MF_BYPOSITION | (startUp ? MF_CHECKED : MF_UNCHECKED));
    options->CheckMenuItem(3, MF_BYPOSITION | (passive ? MF_CHECKED : MF_UNCHECKED));
    SetMenu(m_mainMenu.get());
}

// The mark follows the service's answer and is not simply toggled: a login that was cancelled
// leaves the entry unchecked. The service is asked even when no menu is loaded.
void CArdelux40Dlg::OnServiceUserLogin() {
    const bool loggedIn = m_services->ServiceUserLogin(*this);
    if (!m_mainMenu) return;
    m_mainMenu->CheckMenuItem(kServiceLogin, MF_BYCOMMAND | (loggedIn ? MF_CHECKED : MF_UNCHECKED));
    SetMenu(m_mainMenu.get());
}

// Here `on` is the state before the click, so every choice below goes the opposite way. With no
// setting stored, `on` is false: the entry is checked, "True" is stored and the autostart is set
// up.
void CArdelux40Dlg::OnStartAtStartup() {
    const bool on = g_pXmlGlobalObj->GetClientValue(L"Others", L"StartUp") == L"True";
    if (m_mainMenu)
        m_mainMenu->CheckMenuItem(kStartAtStartup, MF_BYCOMMAND | (on ? MF_UNCHECKED : MF_CHECKED));
    g_pXmlGlobalObj->SetClientValue(L"Others", on ? L"False" : L"True", L"StartUp");
    if (on)
        RemoveRunAtStartup();
    else
        SetRunAtStartup();
    SetMenu(m_mainMenu.get());
}

// Toggles like OnStartAtStartup, with `passive` as the state before the click. Anything but
// "Passive" counts as active, so the first click on a missing setting stores "Passive".
void CArdelux40Dlg::OnFtpPassiveMode() {
    const bool passive = g_pXmlGlobalObj->GetClientValue(L"Others", L"FtpMode") == L"Passive";
    if (m_mainMenu)
        m_mainMenu->CheckMenuItem(kFtpPassiveMode, MF_BYCOMMAND | (passive ? MF_UNCHECKED : MF_CHECKED));
    g_pXmlGlobalObj->SetClientValue(L"Others", passive ? L"Active" : L"Passive", L"FtpMode");
    SetMenu(m_mainMenu.get());
}

void CArdelux40Dlg::LoadLogo() {
    ax::app::LoadCustomerLogo(*this, kLogo);
}

void CArdelux40Dlg::OnHelpManual() {
    const std::wstring language = CurrentLanguage();
    // Catalan users get the Spanish manual too; every other language falls back to the English
    // one.
    const bool spanish = language == L"Catala" || language == L"Castellano";
    const std::wstring manual =
        g_strProgramFolder.Get() + (spanish ? L"/Help/Ardelux4_spa.pdf" : L"/Help/Ardelux4_eng.pdf");
    OpenWithDesktop(m_manualThread, manual, 604);
}

void CArdelux40Dlg::OnNews() {
    const std::wstring page = g_pXmlGlobalObj->GetClientValue(L"Others", L"korvan_weburl");
    OpenWebPage(m_newsThread, page.empty() ? kMakerHomePage : page);
}
