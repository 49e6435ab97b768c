#include "ui/wx/WxFileExtension.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/panel.h>

namespace ax::ui::wx {

FileDialogExtension::FileDialogExtension(wxFileDialog& dialog, wxWindow& panel, std::function<void(wxPoint)> idle)
    : panel_(panel), home_(panel.GetParent()), idle_(std::move(idle)) {
    const wxSize size = panel.GetSize();
    // A child of the file dialog becomes the chooser's extra widget, which GTK lays out by its size request: a
    // host that asks for the panel's size keeps the panel's controls where their template puts them.
    auto* host = new wxPanel(&dialog, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxBORDER_NONE);
    gtk_widget_set_size_request(host->GetHandle(), size.x, size.y);
    panel.Reparent(host);
    panel.Move(0, 0);
    // Made inside a hidden window, the panel is shown for wx but not yet for GTK.
    gtk_widget_show(panel.GetHandle());
    // The file dialog's own idle events do not come while it runs; the application's do.
    wxTheApp->Bind(wxEVT_IDLE, &FileDialogExtension::OnIdle, this);
}

FileDialogExtension::~FileDialogExtension() {
    wxTheApp->Unbind(wxEVT_IDLE, &FileDialogExtension::OnIdle, this);
    panel_.Reparent(home_);
}

void FileDialogExtension::OnIdle(wxIdleEvent& e) {
    e.Skip();
    idle_(panel_.GetScreenPosition());
}

} // namespace ax::ui::wx
