#pragma once
// The boot mode update page (template 218, lookup title "Boot"): shown by the detection when an equipment is
// in its boot mode; Update runs the family's recovery script from its recovery folder below the program
// folder. Every outcome ends back at the main window, which then forgets the equipment.
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "update/PageFrame.h"

#include <string>

namespace ax::update {

class CBootMode : public PageWindow {
public:
    static constexpr int kTemplate = 218;
    explicit CBootMode(ui::Window* parent = nullptr);
    ~CBootMode() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnUpdate(); }
    void OnCancel() override {}
    void OnClose() override { LeaveBootPage(); }
    void OnShow(bool shown) override;

private:
    void OnUpdate();
    // The run of one recovery; the names are the worker's own copies, taken when Update was pressed.
    void BootModeWorker(const std::wstring& folderName, const std::wstring& script);
    void ResetBootPage();
    void LeaveBootPage();
    void Leave();

    std::wstring m_equipmentName, m_bootFolder, m_bootScript;
    PageThread m_worker;
};

} // namespace ax::update
