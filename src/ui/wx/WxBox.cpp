#include "ui/wx/WxBox.h"

#include "ui/Types.h"

namespace ax::ui::wx {

namespace {

GtkMessageType MessageType(unsigned flags) {
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION:
        return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING:
        return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION:
        return GTK_MESSAGE_INFO;
    default:
        return GTK_MESSAGE_OTHER;
    }
}

// Escape asks the dialog to close as the close button does: both come as a delete event, which the dialog
// turns into a response of its own. That response is kept here from the modal run, which would end on it
// without an answer, and the delete event from destroying the window.
void KeepRunning(GtkDialog* dialog, gint response, gpointer) {
    if (response == GTK_RESPONSE_DELETE_EVENT) g_signal_stop_emission_by_name(dialog, "response");
}

gboolean KeepOpen(GtkWidget*, GdkEvent*, gpointer) {
    return TRUE;
}

} // namespace

int RunUndismissableBox(GtkWindow* parent, const std::string& text, const std::string& title,
                        unsigned flags) {
    const bool yesNo = (flags & MB_TYPEMASK) == MB_YESNO;
    // The toolkit's own Yes and No, in its language, as on every other box.
    GtkWidget* box =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, MessageType(flags),
                               yesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_NONE, "%s", text.c_str());
    GtkDialog* dialog = GTK_DIALOG(box);
    if (!yesNo)
        gtk_dialog_add_buttons(dialog, "_Abort", IDABORT, "_Retry", IDRETRY, "_Ignore", IDIGNORE, nullptr);
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    const int buttons[][3] = {{GTK_RESPONSE_YES, GTK_RESPONSE_NO, GTK_RESPONSE_NO},
                              {IDABORT, IDRETRY, IDIGNORE}};
    const int pressed = flags & MB_DEFBUTTON3 ? 2 : flags & MB_DEFBUTTON2 ? 1 : 0;
    gtk_dialog_set_default_response(dialog, buttons[yesNo ? 0 : 1][pressed]);
    g_signal_connect(box, "response", G_CALLBACK(KeepRunning), nullptr);
    g_signal_connect(box, "delete-event", G_CALLBACK(KeepOpen), nullptr);
    const int response = gtk_dialog_run(dialog);
    gtk_widget_destroy(box);
    switch (response) {
    case GTK_RESPONSE_YES:
        return IDYES;
    case GTK_RESPONSE_NO:
        return IDNO;
    case IDABORT:
    case IDRETRY:
    case IDIGNORE:
        return response;
    default:
        return IDCANCEL;
    }
}

} // namespace ax::ui::wx
