#pragma once
// The technician login dialog (template 363): user name and password, checked against the server. It ends
// only through Cancel or an accepted login, always with IDCANCEL; the caller reads g_bServiceUser.
#include "server/Blinker.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

class UserLogin : public ax::ui::Dialog {
public:
    explicit UserLogin(ax::ui::Window* parent = nullptr);

protected:
    bool OnInitDialog() override;
    // Enter pressed (key down) in the dialog runs the login once; nothing while a check runs.
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    void OnLogin();
    bool RunLoginCheck();
    void OnCancelButton();
    void ShowEmptyWarning(int editId, int warningId, int text);

    ax::ui::Edit m_user, m_password;
    ax::ui::CXPButton m_login, m_cancel;
    ax::ui::Label m_pleaseWait, m_userWarning, m_passwordWarning;
    bool m_checking = false;
    Blinker m_blinker;
};

// The main window's "Technical / Service User Login" command: logs a technician out after asking, or runs the
// login dialog. Returns whether the menu entry carries its check mark afterwards (g_bServiceUser).
bool ServiceUserLoginCommand(ax::ui::Window* owner);
