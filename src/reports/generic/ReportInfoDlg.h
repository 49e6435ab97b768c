#pragma once
// The certificate information dialog (template 298): a table of captions and values the user edits in
// place, loaded from and saved to an XML file. Three rows (identification, address, observations) for the
// generic report, from Generic_Config.xml or any file of its form; eleven rows for the broadcaster
// certificate, always from Zell_Config.xml.
#include <optional>
#include <string>
#include <vector>

#include "app/CaptionSkin.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

class XmlTreeNode;

namespace ax {

class CReportInfoDlg : public ui::Dialog {
public:
    static constexpr int kTemplate = 298, kTable = 3463, kEditor = 3464, kLoad = 3461, kSave = 3462,
                         kPrompt = 3488, kEditorLimit = 35;
    static constexpr int kGenericRows = 3;

    explicit CReportInfoDlg(ui::Window* parent);

    int RowCount = 0; // 3 the generic mode, any other value the broadcaster mode (11 rows)
    std::vector<std::wstring> Captions;
    std::vector<std::wstring> Values;

    void LoadFromFile();
    void SaveToFile();
    // The broadcaster file's element of each row.
    static const std::vector<const wchar_t*>& BroadcasterElements();

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(ui::Message& msg) override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    void OnOK() override;

private:
    bool Generic() const { return RowCount == kGenericRows; }
    void OnCellClick(const ui::Notify& n);
    void OnEditKillFocus();
    void ShowValues();
    // Rows' values from the children of `root` named `elements` (letter case ignored).
    void ReadValues(const XmlTreeNode& root, const std::vector<const wchar_t*>& elements);
    int SaveBroadcasterFile();

    app::CaptionSkin m_skin;
    ui::ListCtrl m_table;
    ui::COwnerEdit m_editor;
    ui::CXPButton m_load, m_save, m_done;
    int m_row = -1, m_column = -1;
    int m_width0 = 0, m_width1 = 200;
};

// The element `name` of a document as XmlTreeNode::OpenFile gives it: the top node itself or its child.
XmlTreeNode DocumentElement(const XmlTreeNode& top, const wchar_t* name);

} // namespace ax
