/*
 * Runs two modal dialogs whose answers leave by different ways. The options dialog loads its state
 * from two resource values, "1" for the transfer mode and "2" for the store's base folder, and
 * writes them back through the global XML object. The file attribute dialog stores its answer in a
 * shared flag, which the caller must read after the dialog has ended. In both, the code itself
 * keeps paired buttons exclusive by setting one and clearing the other.
 */
#include "resource/ResourceDialogs.h"

#include "app/FolderTree.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "resource/ResourceStore.h"
#include "ui/DialogFontScaler.h"
#include "ui/FolderDialog.h"

using namespace ax::ui;

namespace {

// Control ids are unique within one dialog only: 1027 is kBinary here and kReadOnly in the
// attribute dialog, and 1000 is kBrowse here and kAttributeOk there.
enum {
    kBinary = 1027,
    kText = 1028,
    kBinaryLabel = 1268,
    kTextLabel = 3483,
    kTransferCaption = 3484,
    kDefault = 1032,
    kSpecific = 1103,
    kDefaultLabel = 3486,
    kSpecificLabel = 3487,
    kFolderCaption = 3485,
    kFolder = 1020,
    kBrowse = 1000,
    kNote = 3488,
    kTitle = 3862,
    kOptionsOk = 1001,
    kOptionsCancel = 1002,
};

enum { kAttributeCaption = 3489, kReadOnly = 1027, kReadWrite = 1028, kReadOnlyLabel = 1268, kReadWriteLabel = 3490, kAttributeOk = 1000 };

constexpr int kOptionsBackground = 370;

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// Each pair is a control id followed by a language text number, not the text itself.
void SetTexts(Dialog& dialog, std::initializer_list<std::pair<int, int>> texts) {
    for (auto [id, text] : texts)
        dialog.SetDlgItemText(id, Text(text));
}

} // namespace

CResourceOption::CResourceOption(Window* parent)
    : Dialog(kTemplate, parent), m_skin(*this, ax::app::SkinVariant::Full) {}

bool CResourceOption::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(kTemplate, L"IDD_RESOURCE_BINARY");
    SubclassDlgItem(kBrowse, m_browse);
    SubclassDlgItem(kOptionsOk, m_ok);
    SubclassDlgItem(kOptionsCancel, m_cancel);
    HandleCommand(kDefault, [this] { OnDefaultFolder(); });
    HandleCommand(kSpecific, [this] { OnSpecificFolder(); });
    HandleCommand(kBrowse, [this] { OnBrowseFolder(); });
    HandleCommand(kOptionsOk, [this] { OnOptionsOK(); });
    HandleCommand(kOptionsCancel, [this] { EndDialog(IDCANCEL); });
    HandleCommand(kBinary, [this] { CheckPair(kBinary, kText); });
    HandleCommand(kText, [this] { CheckPair(kText, kBinary); });
    Label title = Item<Label>(kTitle);
    title.SetFont(L"Arial", 18, 700);
    title.SetTextColor(RGB(0, 0, 225));
    for (int id : {kTitle, kBinaryLabel, kTextLabel, kTransferCaption, kDefaultLabel, kSpecificLabel, kFolderCaption, kNote})
        Item<Label>(id).SetTransparent(true);
    // Just the exact word "Binary" selects binary; an empty or other value shows as text mode.
    const bool binary = g_pXmlGlobalObj->GetResourceValue(L"1") == L"Binary";
    CheckPair(binary ? kBinary : kText, binary ? kText : kBinary);
    const std::wstring folder = g_pXmlGlobalObj->GetResourceValue(L"2");
    // The default choice is not stored as such; it is recognised by the stored folder being equal
    // to the data folder. The field then shows that folder with /Resource added, while a specific
    // folder is shown as stored.
    if (folder == g_strDataFolder.Get()) {
        CheckPair(kDefault, kSpecific);
        GetDlgItem(kBrowse).EnableWindow(false);
        SetDlgItemText(kFolder, g_strDataFolder.Get() + L"/Resource");
    } else {
        CheckPair(kSpecific, kDefault);
        SetDlgItemText(kFolder, folder);
        GetDlgItem(kBrowse).EnableWindow(true);
    }
    SetTexts(*this, {{kBinaryLabel, 177}, {kTextLabel, 178}, {kTransferCaption, 340}, {kDefaultLabel, 342},
                     {kSpecificLabel, 343}, {kFolderCaption, 341}, {kNote, 344}, {kTitle, 172}, {kOptionsOk, 48}});
    // This family gets no choice of mode. The labels are blanked after SetTexts, which would
    // otherwise fill them again. The check marks set above stay, so OnOptionsOK still writes the
    // loaded mode back.
    if (g_pXmlGlobalObj->Equipment().E_FamilyID == L"B0") {
        GetDlgItem(kBinary).EnableWindow(false);
        GetDlgItem(kText).EnableWindow(false);
        SetDlgItemText(kBinaryLabel, L"");
        SetDlgItemText(kTextLabel, L"");
    }
    for (int id : {kBinary, kBinaryLabel})
        GetDlgItem(id).SetTipText(Text(502));
    for (int id : {kText, kTextLabel})
        GetDlgItem(id).SetTipText(Text(501));
    return true;
}

bool CResourceOption::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

void CResourceOption::CheckPair(int on, int off) {
    Item<Button>(on).SetCheck(1);
    Item<Button>(off).SetCheck(0);
}

// Stores the data folder at once, without /Resource: the suffix is for display, and
// GetResourceRoot adds it when the store is used.
void CResourceOption::OnDefaultFolder() {
    CheckPair(kDefault, kSpecific);
    g_pXmlGlobalObj->SetResourceValue(g_strDataFolder.Get(), L"2");
    SetDlgItemText(kFolder, g_strDataFolder.Get() + L"/Resource");
    GetDlgItem(kBrowse).EnableWindow(false);
}

// Stores nothing yet. The field is emptied and the focus moves to the browse button; the folder is
// taken from the field when OK is pressed.
void CResourceOption::OnSpecificFolder() {
    CheckPair(kSpecific, kDefault);
    SetDlgItemText(kFolder, L"");
    GetDlgItem(kFolder).EnableWindow(true);
    GetDlgItem(kBrowse).EnableWindow(true);
    GetDlgItem(kBrowse).SetFocus();
}

// A result other than 1 empties the field, even if it held a folder before. OnOptionsOK then falls
// back to the data folder.
void CResourceOption::OnBrowseFolder() {
    CFolderDialog browser(L"", nullptr, this, 0);
    SetDlgItemText(kFolder, browser.DoModal() == 1 ? browser.GetFolderPath() : L"");
}

// The check marks decide what is stored, and the field counts only when the default button is off.
// Since the default display ends in /Resource, reading the field in that case would make the root
// end in /Resource/Resource.
void CResourceOption::OnOptionsOK() {
    const bool binary = Item<Button>(kBinary).GetCheck() != 0;
    g_pXmlGlobalObj->SetResourceValue(binary ? L"Binary" : L"Text", L"1");
    WriteLog(binary ? LogText(L"Binary mode transfer type selected") : LogText(L"Text mode transfer type selected"));
    if (Item<Button>(kDefault).GetCheck()) {
        g_pXmlGlobalObj->SetResourceValue(g_strDataFolder.Get(), L"2");
    } else {
        std::wstring folder = GetDlgItemText(kFolder);
        if (folder.empty()) folder = g_strDataFolder.Get();
        g_pXmlGlobalObj->SetResourceValue(folder, L"2");
        // The value has to be stored before the folders are created, because ResourceBaseFolder
        // reads it back and replaces it with the data folder if it does not name an existing
        // folder.
        WriteLog(L"Resource download folder changed to : " + LoggedName(folder));
        ::CreateDataFolders(ax::resource::ResourceBaseFolder(), false);
    }
    EndDialog(IDOK);
}

ReadWrite::ReadWrite(Window* parent) : Dialog(kTemplate, parent) {}

// Read/write is checked at the start, so pressing OK without a choice gives flag 0.
bool ReadWrite::OnInitDialog() {
    Dialog::OnInitDialog();
    {
        DialogFontScaler scaler;
        scaler.Attach(FindResourceModule(L"IDD_RESOURCE_FILEMODE"), *this, kTemplate, 96.0);
    }
    SetIcon(128, true);
    SetIcon(128, false);
    SubclassDlgItem(kAttributeOk, m_ok);
    HandleCommand(kAttributeOk, [this] { OnFileAttributeOK(); });
    HandleCommand(kReadOnly, [this] {
        Item<Button>(kReadOnly).SetCheck(1);
        Item<Button>(kReadWrite).SetCheck(0);
    });
    HandleCommand(kReadWrite, [this] {
        Item<Button>(kReadWrite).SetCheck(1);
        Item<Button>(kReadOnly).SetCheck(0);
    });
    SetWindowText(Text(80));
    SetTexts(*this, {{kAttributeCaption, 81}, {kReadOnlyLabel, 209}, {kReadWriteLabel, 208}, {kAttributeOk, 48}});
    Item<Button>(kReadWrite).SetCheck(1);
    GetDlgItem(kReadWrite).SetFocus();
    return true;
}

// The dialog ends with IDCANCEL on this normal path too, so its result says nothing about the
// choice; the flag does.
void ReadWrite::OnFileAttributeOK() {
    CArdelux40DlgShared::CommonFlag = Item<Button>(kReadOnly).GetCheck() ? 1 : 0;
    EndDialog(IDCANCEL);
}
