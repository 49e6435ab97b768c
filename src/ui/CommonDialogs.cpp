#include "ui/CommonDialogs.h"

#include "platform/Paths.h"
#include "ui/Backend.h"
#include "ui/Dialog.h"

#include <filesystem>

namespace ax::ui {

int MessageBox(const Window* owner, std::wstring_view text, std::wstring_view caption, unsigned flags) {
    const std::wstring title = caption.empty() ? AppTitle() : std::wstring(caption);
    return GetBackend().MessageBox(owner, std::wstring(text), title, flags);
}

std::optional<std::wstring> GetClipboardText() {
    return GetBackend().GetClipboardText();
}

void SetClipboardText(std::wstring_view text) {
    GetBackend().SetClipboardText(std::wstring(text));
}

void MessageBeep() {
    GetBackend().Beep();
}

FileDialog::FileDialog(bool open, std::wstring_view defaultExt, std::wstring_view fileName,
                       std::wstring_view filter, const Window* parent, bool multiSelect)
    : open_(open), defaultExt_(defaultExt), fileName_(fileName), filter_(filter), parent_(parent),
      multiSelect_(multiSelect) {}

int FileDialog::DoModal() {
    FileDialogRequest r{open_, title_, defaultExt_, fileName_, filter_, folder_, multiSelect_, !open_, &filterIndex_};
    r.extension = extension_;
    if (extension_) extension_->Create();
    auto answer = GetBackend().FileDialog(parent_, r);
    if (extension_) extension_->DestroyWindow();
    paths_.clear();
    if (!answer || answer->empty()) return IDCANCEL;
    paths_ = *answer;
    // A save without an extension gets the default one.
    if (!open_ && !defaultExt_.empty())
        for (auto& p : paths_)
            if (ax::ToPath(p).extension().empty()) p += L"." + defaultExt_;
    return IDOK;
}

std::wstring FileDialog::GetFileName() const {
    return ax::FromPath(ax::ToPath(GetPathName()).filename());
}

std::wstring FileDialog::GetFileExt() const {
    const std::wstring ext = ax::FromPath(ax::ToPath(GetPathName()).extension());
    return ext.empty() ? ext : ext.substr(1);
}

std::wstring FileDialog::GetFolderPath() const {
    return ax::FromPath(ax::ToPath(GetPathName()).parent_path());
}

int PrintDialog::DoModal() {
    return GetBackend().PrintDialog(parent_, printer_) ? IDOK : IDCANCEL;
}

bool PrintDialog::Print(const PrintJob& job) {
    return GetBackend().Print(job);
}

bool TrayIcon::Add(const Window& window, unsigned callbackMessage, int iconId, std::wstring_view tip) {
    window_ = window;
    message_ = callbackMessage;
    icon_ = iconId;
    tip_ = tip;
    shown_ = true;
    GetBackend().TrayChanged(*this, false);
    return GetBackend().TrayAvailable();
}

void TrayIcon::SetTip(std::wstring_view tip) {
    tip_ = tip;
    if (shown_) GetBackend().TrayChanged(*this, false);
}

void TrayIcon::SetIcon(int iconId) {
    icon_ = iconId;
    if (shown_) GetBackend().TrayChanged(*this, false);
}

void TrayIcon::Remove() {
    if (!shown_) return;
    shown_ = false;
    GetBackend().TrayChanged(*this, true);
}

bool TrayIcon::Available() {
    return GetBackend().TrayAvailable();
}

} // namespace ax::ui
