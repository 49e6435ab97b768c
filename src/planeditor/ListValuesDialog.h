#pragma once
// The value list editor (template 408): composes a PLP, ISI or layer list from its fixed choices. ">>" adds
// the selected choices, "Del" removes chosen values; OK hands the list back joined with ",", Cancel keeps the
// given one. Exchange index 0 tells the outcome ("OK" or "CANCEL"). Choices dragged onto the chosen list are
// added as by ">>".
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/DragImage.h"
#include "ui/FlatButton.h"

#include <string>

class CListValues : public ax::ui::Dialog {
public:
    static constexpr int kTemplate = 408;
    static constexpr int kAdd = 4004, kDelete = 4016, kChoices = 4017, kChosen = 4018, kTitle = 4021,
                         kMessage = 3945;

    CListValues(ax::ui::Window* parent, std::wstring kind, std::wstring list)
        : Dialog(kTemplate, parent), m_kind(std::move(kind)), m_list(std::move(list)) {}

    // The list: after OK the chosen values, after Cancel the list given.
    const std::wstring& List() const { return m_list; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { OnCancelButton(); }
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;
    void OnMouseMove(ax::ui::Point point) override;
    void OnLButtonUp(ax::ui::Point point) override;
    void OnDestroy() override;

private:
    void OnBeginDrag(const ax::ui::Notify& n);
    bool Layers() const;
    void AddSelected();
    void DeleteSelected();
    void KeepChosenSelection();
    void SelectChosen(int row);
    void OnOkButton();
    void OnCancelButton();

    std::wstring m_kind, m_title, m_list;
    ax::ui::CXPButton m_add, m_delete, m_ok, m_cancel;
    ax::ui::ListCtrl m_choices, m_chosen;
    ax::ui::DragImage m_dragImage;
    bool m_dragging = false;
};
