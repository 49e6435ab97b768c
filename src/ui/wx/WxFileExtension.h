#pragma once
// A file dialog's extension for the wx backend (internal to this folder): a window of ours shown under the
// file chooser's own controls while the chooser runs.
#include <functional>
#include <wx/event.h>
#include <wx/filedlg.h>
#include <wx/window.h>

namespace ax::ui::wx {

// Moves `panel` into `dialog` under its own controls, at the panel's size, and back to its own parent when
// this goes; it must go before the dialog does. While it is there, `idle` runs whenever the toolkit is idle,
// the dialog's modal loop included, with the panel's place on the screen.
class FileDialogExtension {
public:
    FileDialogExtension(wxFileDialog& dialog, wxWindow& panel, std::function<void(wxPoint)> idle);
    ~FileDialogExtension();
    FileDialogExtension(const FileDialogExtension&) = delete;
    FileDialogExtension& operator=(const FileDialogExtension&) = delete;

private:
    void OnIdle(wxIdleEvent& e);

    wxWindow& panel_;
    wxWindow* home_;
    std::function<void(wxPoint)> idle_;
};

} // namespace ax::ui::wx
