#pragma once
// The gallery opens every dialog template in real windows, once in each language. A template opens as a plain
// dialog with its template texts unless its real class registers, in a file of tests/gallery/dialogs:
//   GALLERY_DIALOG(353, [] { return std::make_unique<TelnetDlg>(); });
// The class is then created modeless (Create), so its OnInitDialog sets its texts in the loaded language.
#include "ui/Dialog.h"

#include <functional>
#include <memory>

namespace gallery {

using Factory = std::function<std::unique_ptr<ax::ui::Dialog>()>;

// Makes `templateId`'s dialog with `make`; returns true, for the static initialiser of GALLERY_DIALOG.
bool Register(int templateId, Factory make);
// The registered class of `templateId`, or a plain dialog of the template.
std::unique_ptr<ax::ui::Dialog> Open(int templateId);

} // namespace gallery

#define GALLERY_JOIN2(a, b) a##b
#define GALLERY_JOIN(a, b) GALLERY_JOIN2(a, b)
#define GALLERY_DIALOG(templateId, ...)                                                                      \
    [[maybe_unused]] static const bool GALLERY_JOIN(galleryEntry, __LINE__) =                                \
        gallery::Register(templateId, __VA_ARGS__)
