#pragma once
// Dialogs built from the templates in resources/: modal (DoModal returns what EndDialog was given), modeless,
// or a child dialog inside a page.
//
// Writing a dialog:
//   class TelnetDlg : public ui::Dialog {
//   public:
//       TelnetDlg(ui::Window* parent) : Dialog(353, parent) {}
//   protected:
//       bool OnInitDialog() override {
//           Dialog::OnInitDialog();
//           SubclassDlgItem(3857, m_ok);                    // bind a member to a control of the template
//           HandleCommand(3857, [this] { OnConnect(); });   // the message map
//           HandleNotify(3872, ui::IPN_FIELDCHANGED, [this](const ui::Notify&) { OnIpFieldChanged(); });
//           return true;
//       }
//       void OnOK() override {}                             // Enter no longer closes
//       ui::Button m_ok;
//   };
//   TelnetDlg dlg(&mainWindow); if (dlg.DoModal() == ui::IDOK) ...
#include "ui/Window.h"

#include <memory>

namespace ax::ui {

struct DialogTemplate;
class UnsavedWork;

class Dialog : public Window {
public:
    explicit Dialog(int templateId = 0, Window* parent = nullptr);
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    ~Dialog() override;

    // Runs the dialog modally: creates it, calls OnInitDialog, shows it and runs the loop until EndDialog.
    // Returns the EndDialog code, or -1 when the template cannot be found.
    int DoModal();
    // Creates the dialog without running it: a top-level modeless dialog, or a child dialog when the template
    // has the child style and a parent is given. Calls OnInitDialog; shows it when its template says visible.
    bool Create(int templateId = 0, Window* parent = nullptr);
    // Ends a modal run (any thread). For a modeless dialog it hides the window.
    void EndDialog(int result);
    bool IsEnded() const;
    int GetTemplateId() const { return templateId_; }
    // Makes `control` the handler of the control with this id (messages of that control reach it).
    bool SubclassDlgItem(int id, Window& control);
    void SetDefID(int id) { defId_ = id; }
    int GetDefID() const;

    // The template's name ("IDD_TELNET"), empty when it has none.
    std::wstring GetTemplateName() const;

    LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) override;
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    bool OnCommand(int id, int code) override;
    void OnClose() override { OnCancel(); }

    // Asked by every way out of the program while the dialog's window exists, the newest dialog first: false
    // when the user keeps the dialog's work. A dialog run modally that holds text the user typed asks whether
    // to stay; a dialog with work of its own (a document, a transfer) asks about it as its own close does.
    virtual bool SettleBeforeEnd();
    // The user typed into one of the dialog's edits during its modal run, which its end has not taken yet.
    bool HoldsTypedText() const;

private:
    bool CreateFromTemplate(const DialogTemplate& t, Window* parent);
    // After the initialisation, as the framework does: a modal dialog (or one without an owner) that its
    // initialisation did not move is centred on its owner (on the screen when the owner is not shown), and
    // kept on the screen.
    void CentreIfUnplaced(const DialogTemplate& t, const Rect& placed);
    int templateId_;
    Window* parent_;
    int defId_ = 0;
    std::unique_ptr<UnsavedWork> endAsks_; // while the dialog's top-level window exists
};

} // namespace ax::ui
