#pragma once
// A file dialog's extension for the wx backend (internal to this folder): a window of ours shown under the
// file chooser's own controls while the chooser runs.
#include <functional>
#include <gtk/gtk.h>
#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/window.h>

namespace ax::ui::wx {

// Moves `panel` into `dialog` under its own controls, at the panel's size, and back to its own parent when
// this goes; it must go before the dialog does. While it is there, `placed` hears the panel's rectangle on the
// screen as soon as the window manager places or moves the dialog, or the chooser lays the panel out, and
// `idle` runs whenever the toolkit is idle, the dialog's modal loop included.
class FileDialogExtension {
public:
    FileDialogExtension(wxFileDialog& dialog, wxWindow& panel, std::function<void(wxRect)> placed,
                        std::function<void()> idle);
    ~FileDialogExtension();
    FileDialogExtension(const FileDialogExtension&) = delete;
    FileDialogExtension& operator=(const FileDialogExtension&) = delete;

private:
    void Follow();
    void OnIdle(wxIdleEvent& e);
    static gboolean OnConfigure(GtkWidget*, GdkEvent*, gpointer self);
    static void OnAllocate(GtkWidget*, GdkRectangle*, gpointer self);

    wxFileDialog& dialog_;
    wxWindow& panel_;
    wxWindow* home_;
    std::function<void(wxRect)> placed_;
    std::function<void()> idle_;
};

} // namespace ax::ui::wx
