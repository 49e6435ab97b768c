#pragma once
// The folder browser: a modal dialog that opens on a given folder and returns the chosen folder's path.
#include "ui/Backend.h"
#include "ui/Window.h"

#include <string>
#include <string_view>

namespace ax::ui {

class CFolderDialog {
public:
    // `initialFolder` may be null (no selection). A folder longer than 259 characters is not selected.
    CFolderDialog(std::wstring_view title, const wchar_t* initialFolder, const Window* parent,
                  unsigned flags);
    virtual ~CFolderDialog() = default;
    // 1 (OK) with the chosen folder in GetFolderPath(), 2 when cancelled, -1 when the chosen item has no file
    // system path.
    virtual int DoModal();
    std::wstring GetFolderPath() const { return chosen_; }
    std::wstring GetInitialFolder() const { return initial_; }

protected:
    virtual void OnBrowseInitialized() {}
    virtual void OnBrowseSelectionChanged() {}
    virtual void OnBrowseValidateFailed() {}
    virtual void OnBrowseUnknownInterface() {}

private:
    std::wstring title_, initial_, chosen_;
    const Window* parent_;
    unsigned flags_;
};

} // namespace ax::ui
