#pragma once
// The log e-mail dialog (template 321): the user's address and a description of the problem. A confirmed OK
// stores the address as "SendEmail"/"From" of Client.xml and leaves the description in g_strMode, from which
// the main window mails the daily log; anything else leaves g_strMode empty, so nothing is sent. After a mail
// that could not be sent the dialog opens with what was written for it. While it is open, the program's end
// asks before it drops what the user wrote.
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

#include <optional>
#include <string>

class CArdelux40Dlg;

class Send_Email : public ax::ui::Dialog {
public:
    explicit Send_Email(ax::ui::Window* parent = nullptr) : Dialog(321, parent) {}

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    void CheckAddress();
    void CheckDescription();
    void OnSend();
    // The program's end with an address or a description written: the dialog comes forward and asks; false
    // when the user stays to send it.
    bool SettleBeforeEnd() override;

    ax::ui::CXPButton m_ok, m_cancel;
    ax::ui::COwnerEdit m_address, m_description;
};

// An address the dialog accepts: a "." and an "@" in it, and nothing that could break a header line.
bool AcceptableSenderAddress(const std::wstring& address);

// The main window's e-mail of the daily log (its worker thread): the message of g_strMode to the configured
// support address, Day.log attached; the outcome in a box.
void SendLogByEmail(CArdelux40Dlg& window);
// The SMTP port (25); tests point it at their own server.
void SetLogMailPort(int port);

// Makes the main window's "EMail Log" use this dialog and sender.
void RegisterLogMail();
