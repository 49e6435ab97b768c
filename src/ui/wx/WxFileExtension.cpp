#include "ui/wx/WxFileExtension.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/panel.h>

namespace ax::ui::wx {

FileDialogExtension::FileDialogExtension(wxFileDialog& dialog, wxWindow& panel, std::function<void(wxRect)> placed,
                                         std::function<void()> idle)
    : dialog_(dialog), panel_(panel), home_(panel.GetParent()), placed_(std::move(placed)), idle_(std::move(idle)) {
    const wxSize size = panel.GetSize();
    // A child of the file dialog becomes the chooser's extra widget, which GTK lays out by its size request: a
    // host that asks for the panel's size keeps the panel's controls where their template puts them.
    auto* host = new wxPanel(&dialog, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxBORDER_NONE);
    gtk_widget_set_size_request(host->GetHandle(), size.x, size.y);
    panel.Reparent(host);
    panel.Move(0, 0);
    // Made inside a hidden window, the panel is shown for wx but not yet for GTK.
    gtk_widget_show(panel.GetHandle());
    // The panel's place follows the chooser's as the window manager tells it, not only once the toolkit is
    // idle, which a busy chooser may keep it from being for a while.
    g_signal_connect(dialog.GetHandle(), "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect_after(panel.GetHandle(), "size-allocate", G_CALLBACK(OnAllocate), this);
    // The file dialog's own idle events do not come while it runs; the application's do.
    wxTheApp->Bind(wxEVT_IDLE, &FileDialogExtension::OnIdle, this);
}

FileDialogExtension::~FileDialogExtension() {
    wxTheApp->Unbind(wxEVT_IDLE, &FileDialogExtension::OnIdle, this);
    g_signal_handlers_disconnect_by_data(dialog_.GetHandle(), this);
    g_signal_handlers_disconnect_by_data(panel_.GetHandle(), this);
    panel_.Reparent(home_);
}

void FileDialogExtension::Follow() {
    placed_(wxRect(panel_.GetScreenPosition(), panel_.GetSize()));
}

gboolean FileDialogExtension::OnConfigure(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<FileDialogExtension*>(self)->Follow();
    return FALSE;
}

void FileDialogExtension::OnAllocate(GtkWidget*, GdkRectangle*, gpointer self) {
    static_cast<FileDialogExtension*>(self)->Follow();
}

void FileDialogExtension::OnIdle(wxIdleEvent& e) {
    e.Skip();
    Follow();
    idle_();
}

} // namespace ax::ui::wx
