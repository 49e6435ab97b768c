#include "ui/FolderDialog.h"

namespace ax::ui {

CFolderDialog::CFolderDialog(std::wstring_view title, const wchar_t* initialFolder, const Window* parent,
                             unsigned flags)
    : title_(title), parent_(parent), flags_(flags) {
    // A cut path would select some other folder; a path this long opens without a selection instead.
    if (initialFolder && std::wstring_view(initialFolder).size() <= 259) initial_ = initialFolder;
}

int CFolderDialog::DoModal() {
    chosen_.clear();
    OnBrowseInitialized();
    const FolderDialogResult r = GetBackend().FolderDialog(parent_, {title_, initial_, flags_});
    if (!r.chosen) return 2;
    if (r.path.empty()) return -1;
    chosen_ = r.path;
    return 1;
}

} // namespace ax::ui
