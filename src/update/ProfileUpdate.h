#pragma once
// The QSX file update page (template 319, lookup title "Profile"): one ".QSX" update script chosen on the PC
// runs on the detected equipment, with the interpreter that fits the link and the family.
#include "app/CaptionSkin.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "update/AvailabilityCheck.h"
#include "update/PageFrame.h"

#include <atomic>
#include <memory>
#include <string>

namespace ax::update {

class ProfileUpdate : public ui::Dialog {
public:
    static constexpr int kTemplate = 319;
    explicit ProfileUpdate(ui::Window* parent = nullptr);
    ~ProfileUpdate() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override { LeaveProfilePage(); }
    void OnSysCommand(unsigned id, ui::LPARAM lParam) override;
    bool OnEraseBkgnd(ui::DC& dc) override;

private:
    void OnShow(bool shown);
    void ApplyStylesAndTexts();
    void OnBrowse();
    void OnUpdate();
    void StartWorker();
    void ProfileUpdateWorker();
    void EnableProfilePage(bool enable);
    void ResetProfilePage();
    void LeaveProfilePage();
    void Go(const std::wstring& target, bool savePosition = true);

    app::CaptionSkin m_skin;
    std::unique_ptr<ui::ToolTipCtrl> m_toolTips;
    std::wstring m_fileName, m_filePath, m_fileFolder, m_equipmentName;
    std::atomic<bool> m_returnToMain{false};
    PageThread m_worker;
    AvailabilityCheck m_availability;
};

} // namespace ax::update
