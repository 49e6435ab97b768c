/*
 * Ties each lookup title to a function that builds its page on request, so that registering
 * creates no window.
 */
#include "update/UpdatePages.h"

#include "app/PageRegistry.h"
#include "update/AutomaticUpdate.h"
#include "update/BootMode.h"
#include "update/ManualUpdate.h"
#include "update/ProfileUpdate.h"

namespace ax::update {

namespace {
template <class Page> PageMaker MakerOf() {
    return [](ui::Window* parent) -> std::unique_ptr<ui::Dialog> {
        auto page = std::make_unique<Page>(parent);
        // A page whose window cannot be created is destroyed here, and the caller gets a null
        // pointer.
        if (!page->Create(Page::kTemplate, parent)) return nullptr;
        return page;
    };
}
} // namespace

void RegisterUpdatePages() {
    RegisterPage(kAutomaticTitle, MakerOf<AutomaticUpdate>());
    RegisterPage(kManualTitle, MakerOf<Manual_Update>());
    RegisterPage(kProfileTitle, MakerOf<ProfileUpdate>());
    RegisterPage(kBootTitle, MakerOf<CBootMode>());
}

} // namespace ax::update
