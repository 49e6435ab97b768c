#pragma once
// The manual update page (template 134, lookup title "Manual"): the user picks an update folder's ".INI" on
// the PC (or fetches a firmware archive first with the server picker); Update checks the ".INI" against the
// detected equipment, asks for the version and hands the folder to the script engine.
#include "update/ScriptFilePage.h"

namespace ax::update {

class Manual_Update : public ScriptFilePage {
public:
    static constexpr int kTemplate = 134;
    explicit Manual_Update(ui::Window* parent = nullptr);
    ~Manual_Update() override;

protected:
    bool OnInitDialog() override;
    void OnShow(bool shown) override;
    int LogoPicture() const override { return 1268; }

private:
    void ApplyStylesAndTexts();
    void ManualUpdateWorker(const ChosenFile& file);
};

} // namespace ax::update
