#pragma once
// The two panels beside the certificate grids. CAX4FlatType (template 333) stands beside the terrestrial grid
// and carries, per test point, its name and a flat-type list in which the installer marks the flats, the Off
// Air point and the Launch point. SatTypeNames (template 334) stands beside the satellite grid and carries its
// row names. Each has a "Block" check box that its grid reads. The grids create and fill the lists inside.
#include <functional>
#include <memory>
#include <vector>

#include "ui/Controls.h"
#include "ui/Dialog.h"

namespace ax {

class CertificatePanel : public ui::Dialog {
public:
    static constexpr int kRowList = 2127;

    CertificatePanel(int templateId, ui::Window* parent, int blockCheck);

    ui::ListCtrl RowList; // made by the grid
    std::unique_ptr<ui::ToolTipCtrl> ToolTip;
    bool BlockChecked() const;
    ui::Button BlockCheck() const { return Item<ui::Button>(m_blockCheck); }

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    bool PreTranslateMessage(ui::Message& msg) override;
    // Enter, Escape and close requests never end a panel.
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override {}
    virtual void SetTexts() = 0;

private:
    int m_blockCheck;
};

class CAX4FlatType : public CertificatePanel {
public:
    static constexpr int kTemplate = 333, kBlock = 3816, kBlockLabel = 3817, kServiceLabel = 3819,
                         kTypeLabel = 1271, kFirstFlatList = 1308;
    explicit CAX4FlatType(ui::Window* parent) : CertificatePanel(kTemplate, parent, kBlock) {}

    // One per row, made by the terrestrial grid; entry k is the list of row k.
    std::vector<std::unique_ptr<ui::ComboBox>> FlatTypeLists;

protected:
    void SetTexts() override;
};

class SatTypeNames : public CertificatePanel {
public:
    static constexpr int kTemplate = 334, kBlock = 3818, kBlockLabel = 3817;
    explicit SatTypeNames(ui::Window* parent) : CertificatePanel(kTemplate, parent, kBlock) {}

protected:
    void SetTexts() override;
};

} // namespace ax
