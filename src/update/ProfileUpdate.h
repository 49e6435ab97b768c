#pragma once
// The QSX file update page (template 319, lookup title "Profile"): one ".QSX" update script chosen on the PC
// runs on the detected equipment, with the interpreter that fits the link and the family.
#include "update/ScriptFilePage.h"

#include <string>

namespace ax::update {

class ProfileUpdate : public ScriptFilePage {
public:
    static constexpr int kTemplate = 319;
    explicit ProfileUpdate(ui::Window* parent = nullptr);
    ~ProfileUpdate() override;

protected:
    bool OnInitDialog() override;
    void OnShow(bool shown) override;
    int LogoPicture() const override { return 1268; }

private:
    void ApplyStylesAndTexts();
    void OnUpdate();
    void ProfileUpdateWorker(const ChosenFile& file);

    std::wstring m_equipmentName;
};

} // namespace ax::update
