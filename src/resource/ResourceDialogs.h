#pragma once
// The two small dialogs of the resource window: the options (transfer mode and the local store's folder, kept
// in Resource.xml) and the file attribute question asked before a channel plan goes to the equipment.
#include "app/CaptionSkin.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

class CResourceOption : public ax::ui::Dialog {
public:
    static constexpr int kTemplate = 222;
    explicit CResourceOption(ax::ui::Window* parent = nullptr);

    void OnDefaultFolder();
    void OnSpecificFolder();
    void OnBrowseFolder();
    void OnOptionsOK();

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    void CheckPair(int on, int off);
    ax::app::CaptionSkin m_skin;
    ax::ui::CXPButton m_browse, m_ok, m_cancel;
};

class ReadWrite : public ax::ui::Dialog {
public:
    static constexpr int kTemplate = 226;
    explicit ReadWrite(ax::ui::Window* parent = nullptr);
    // Sets CArdelux40Dlg::CommonFlag to 1 for read-only, 0 for read/write, and ends the dialog.
    void OnFileAttributeOK();

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    ax::ui::CXPButton m_ok;
};
