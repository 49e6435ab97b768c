#include "ui/CommonDialogs.h"

#include "platform/Paths.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/Dialog.h"
#include "ui/UnsavedWork.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

namespace ax::ui {

int MessageBox(const Window* owner, std::wstring_view text, std::wstring_view caption, unsigned flags) {
    const std::wstring title = caption.empty() ? AppTitle() : std::wstring(caption);
    return GetBackend().MessageBox(owner, std::wstring(text), title, flags);
}

std::optional<int> DismissedBoxAnswer(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
    case MB_ABORTRETRYIGNORE:
        return std::nullopt;
    default:
        return IDCANCEL;
    }
}

Window BoxOwner(const Window* owner) {
    // A box given no owner stands over the window the user works in, as a dialog does; so does one whose owner
    // and its owners are all hidden. One whose owner is not shown (a dialog that refuses what it was opened on
    // before it shows, a page put away) stands over the nearest shown window that owns it.
    if (!owner || !owner->IsValid()) return LastActiveWindow();
    for (Window over = *owner; over.IsValid(); over = over.GetParent())
        if (over.IsWindowVisible()) return over;
    const Window active = LastActiveWindow();
    return active.IsValid() ? active : *owner;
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

namespace {

// The patterns of each entry of a filter, as written.
std::vector<std::vector<std::wstring>> FilterPatterns(std::wstring_view filter) {
    std::vector<std::wstring> parts;
    for (std::size_t from = 0;;) {
        const std::size_t bar = filter.find(L'|', from);
        parts.emplace_back(filter.substr(from, bar == std::wstring_view::npos ? bar : bar - from));
        if (bar == std::wstring_view::npos) break;
        from = bar + 1;
    }
    std::vector<std::vector<std::wstring>> entries;
    for (std::size_t i = 1; i < parts.size(); i += 2) {
        if (parts[i - 1].empty() && parts[i].empty()) break; // the closing "||"
        std::vector<std::wstring> patterns;
        for (std::size_t from = 0; from <= parts[i].size();) {
            std::size_t end = parts[i].find(L';', from);
            if (end == std::wstring::npos) end = parts[i].size();
            if (end > from) patterns.push_back(parts[i].substr(from, end - from));
            from = end + 1;
        }
        entries.push_back(patterns);
    }
    return entries;
}

// The extension a save gives a name typed without one: that of the chosen entry's first pattern when it
// names one ("*.QSX"), so that an open dialog with that filter lists the file; else the first three
// characters of the default extension, as the system's dialog appends.
std::wstring SaveExtension(std::wstring_view filter, int filterIndex, std::wstring_view defaultExt) {
    const auto entries = FilterPatterns(filter);
    if (filterIndex >= 1 && std::size_t(filterIndex) <= entries.size() && !entries[std::size_t(filterIndex - 1)].empty()) {
        const std::wstring pattern = ax::Trim(entries[std::size_t(filterIndex - 1)].front());
        if (pattern.size() > 2 && pattern.starts_with(L"*.") && pattern.find_first_of(L"*?[", 2) == std::wstring::npos)
            return pattern.substr(2);
    }
    return std::wstring(defaultExt.substr(0, 3));
}

} // namespace

std::vector<std::vector<std::wstring>> CaseBlindFilterPatterns(std::wstring_view filter) {
    auto entries = FilterPatterns(filter);
    for (auto& patterns : entries)
        for (std::wstring& pattern : patterns) {
            if (pattern.find(L'[') != std::wstring::npos) continue;
            std::wstring blind;
            for (wchar_t c : pattern) {
                const wchar_t lower = wchar_t(std::towlower(wint_t(c))), upper = wchar_t(std::towupper(wint_t(c)));
                blind += lower == upper ? std::wstring(1, c) : std::wstring{L'[', lower, upper, L']'};
            }
            pattern = blind;
        }
    return entries;
}

int FileDialog::DoModal() {
    std::wstring folder = folder_, name = fileName_;
    if (folder.empty() && !ax::ToPath(fileName_).has_parent_path()) {
        // Not the folder the program happens to run in (its installation, which is not the user's to fill).
        const std::filesystem::path data = ax::DataFolder();
        folder = ax::FromPath(std::filesystem::is_directory(data) ? data : data.parent_path());
    }
    for (;;) {
        FileDialogRequest r{open_, title_, defaultExt_, name, filter_, folder, multiSelect_, &filterIndex_};
        r.extension = extension_;
        if (extension_) extension_->Create();
        auto answer = GetBackend().FileDialog(parent_, r);
        if (extension_) extension_->DestroyWindow();
        paths_.clear();
        if (!answer || answer->empty()) return IDCANCEL;
        paths_ = *answer;
        // A save without an extension gets one when the dialog has a default extension.
        if (!open_ && !defaultExt_.empty())
            for (auto& p : paths_)
                if (ax::ToPath(p).extension().empty())
                    p += L"." + SaveExtension(filter_, filterIndex_, defaultExt_);
        if (open_ || ReplaceAgreed()) return IDOK;
        const std::filesystem::path typed = ax::ToPath(answer->front());
        folder = ax::FromPath(typed.parent_path());
        name = ax::FromPath(typed.filename());
    }
}

namespace {

// The save dialog's question before it replaces a file; true when there is none or the user says Yes.
bool ReplaceAgreedFor(const Window* parent, const std::wstring& path) {
    std::error_code error;
    if (!std::filesystem::exists(ax::ToPath(path), error)) return true;
    const std::wstring question =
        ax::FromPath(ax::ToPath(path).filename()) + L" " + LayerTextOf(LayerText::ReplaceQuestion);
    return MessageBox(parent, question, LayerTextOf(LayerText::ReplaceCaption), MB_YESNO | MB_ICONWARNING) == IDYES;
}

} // namespace

bool FileDialog::ReplaceAgreed() const {
    const std::vector<std::wstring> written = written_ ? written_(GetPathName()) : paths_;
    return std::ranges::all_of(written,
                               [&](const std::wstring& path) { return ReplaceAgreedFor(parent_, path); });
}

bool FileDialog::AgreedToWrite(const std::wstring& path) const {
    const std::vector<std::wstring> asked = written_ ? written_(GetPathName()) : paths_;
    const auto same = [&](const std::wstring& p) {
        return ax::ToPath(p).lexically_normal() == ax::ToPath(path).lexically_normal();
    };
    return std::ranges::any_of(asked, same) || ReplaceAgreedFor(parent_, path);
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
    return GetBackend().PrintDialog(parent_, printer_);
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
