// The firmware update pages in the middle of an update (progress, status, busy buttons) and the server picker
// with a list, as the user sees them while the script engine writes them.
#include "Gallery.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "ui/Controls.h"
#include "update/AutomaticUpdate.h"
#include "update/BootMode.h"
#include "update/FirmwarePicker.h"
#include "update/ManualUpdate.h"
#include "update/PageFrame.h"
#include "update/ProfileUpdate.h"

#include <utility>
#include <vector>

namespace {

using namespace ax::ui;
using ax::update::Text;

// What a page shows mid-update: its bar, its progress text and status, and its busy buttons.
struct Busy {
    int bar, progress, status;
    int stopButton; // shows "Cancel" while busy
    std::vector<int> disabled;
    std::vector<std::pair<int, const wchar_t*>> texts;
};

template <class Page> class MidUpdate : public Page {
public:
    explicit MidUpdate(Busy busy) : m_busy(busy) {}

protected:
    bool OnInitDialog() override {
        g_pXmlGlobalObj->UpdateEquipment([](EquipmentRecord& r) {
            r.E_Name = L"TALISKA-HD QSX";
            r.E_FamilyName = L"TALISKA";
            r.E_SerialNo = L"Recovery";
            r.E_Version = L"recover.qsx";
        });
        g_strMode = L"ArdeluxAVAILABLE<>Faster channel scans and a new spectrum view<>2.10";
        Page::OnInitDialog();
        this->SendMessage(WM_SHOWWINDOW, 1, 0);
        ProgressCtrl bar = this->template Item<ProgressCtrl>(m_busy.bar);
        bar.SetRange(0, 4096);
        bar.SetPos(1700);
        this->SetDlgItemText(m_busy.progress, L"Updating Module : TALISKA-HD QSX  1700 / 4096");
        this->SetDlgItemText(m_busy.status, Text(38));
        for (int id : m_busy.disabled)
            this->GetDlgItem(id).EnableWindow(false);
        if (m_busy.stopButton) this->SetDlgItemText(m_busy.stopButton, Text(40));
        for (auto [id, text] : m_busy.texts)
            this->SetDlgItemText(id, text);
        return true;
    }

private:
    Busy m_busy;
};

// A server picker after a check, the file of row `selected` half downloaded, its buttons off meanwhile.
void ShowDownloadUnderWay(Dialog& picker, int listId, int progressId, int selected) {
    ListBox list = picker.Item<ListBox>(listId);
    for (const wchar_t* name : {L"TALISKA_HD_2_10.zip", L"TALISKA_HD_2_05.zip", L"TALISKA_HD_1_90.zip"})
        list.AddString(name);
    list.SetCurSel(selected);
    picker.Item<ProgressCtrl>(progressId).SetRange(1, 10);
    picker.Item<ProgressCtrl>(progressId).SetPos(5);
    picker.SetDlgItemText(1003, Text(88));
    picker.GetDlgItem(1).EnableWindow(false);
    picker.GetDlgItem(2).EnableWindow(false);
}

class PickerWithList : public ax::update::MyFileDialogWin7 {
protected:
    bool OnInitDialog() override {
        MyFileDialogWin7::OnInitDialog();
        ShowDownloadUnderWay(*this, 502, 504, 0);
        return true;
    }
};

// The Browse dialog's server panel after a check, its second file coming in.
class PanelWithList : public ax::update::MyFileDialogPanel {
protected:
    bool OnInitDialog() override {
        MyFileDialogPanel::OnInitDialog();
        ShowDownloadUnderWay(*this, 1034, 1010, 1);
        return true;
    }
};

} // namespace

GALLERY_DIALOG(130, [] {
    return std::make_unique<MidUpdate<ax::update::AutomaticUpdate>>(
        Busy{1021, 1024, 1275, 2, {1, 1060, 1061, 1062, 1000, 1070}, {}});
});
GALLERY_DIALOG(134, [] {
    return std::make_unique<MidUpdate<ax::update::Manual_Update>>(
        Busy{1021, 1088, 1274, 1056, {1055, 1000, 4032, 1063, 1064, 1065, 1001, 1071}, {{1020, L"update.ini"}}});
});
GALLERY_DIALOG(319, [] {
    return std::make_unique<MidUpdate<ax::update::ProfileUpdate>>(
        Busy{3502, 3500, 3503, 3510, {3504, 3498, 3505, 3506, 3507, 3508, 3509}, {{3497, L"patch.qsx"}}});
});
GALLERY_DIALOG(218, [] {
    return std::make_unique<MidUpdate<ax::update::CBootMode>>(Busy{1101, 1102, 1282, 0, {1}, {}});
});
GALLERY_DIALOG(501, [] { return std::make_unique<PickerWithList>(); });
GALLERY_DIALOG(178, [] { return std::make_unique<PanelWithList>(); });
