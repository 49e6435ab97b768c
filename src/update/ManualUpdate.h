#pragma once
// The manual update page (template 134, lookup title "Manual"): the user picks an update folder's ".INI" on
// the PC (or fetches a firmware archive first with the server picker); Update checks the ".INI" against the
// detected equipment, asks for the version and hands the folder to the script engine.
#include "app/CaptionSkin.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "update/AvailabilityCheck.h"
#include "update/PageFrame.h"

#include <atomic>
#include <memory>
#include <string>

namespace ax::update {

// What the manual page reads of an update folder's ".INI" for the detected equipment.
struct ManualIniCheck {
    bool matched = false; // a NAME= line names the equipment
    std::wstring version; // from the first line with "ID="
    std::wstring iniId;   // the next "ID=" line after the matching name
};
ManualIniCheck ReadManualIni(std::istream& ini, const std::wstring& equipmentName);

class Manual_Update : public ui::Dialog {
public:
    static constexpr int kTemplate = 134;
    explicit Manual_Update(ui::Window* parent = nullptr);
    ~Manual_Update() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override { LeaveManualPage(); }
    void OnSysCommand(unsigned id, ui::LPARAM lParam) override;
    bool OnEraseBkgnd(ui::DC& dc) override;

private:
    void OnShow(bool shown);
    void ApplyStylesAndTexts();
    void OnBrowse();
    void OnDownload();
    void OnUpdate();
    void ManualUpdateWorker();
    void EnableManualPage(bool enable);
    void ResetManualPage();
    void LeaveManualPage();
    void Go(const std::wstring& target);

    app::CaptionSkin m_skin;
    std::unique_ptr<ui::ToolTipCtrl> m_toolTips;
    std::wstring m_fileName, m_filePath, m_fileFolder;
    std::atomic<bool> m_returnToMain{false};
    PageThread m_worker;
    AvailabilityCheck m_availability;
};

} // namespace ax::update
