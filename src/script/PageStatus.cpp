/*
 * Maps mode words to page values and holds the registered page status in one atomic pointer that
 * owns nothing, so whoever registers an object must unregister it before destroying it.
 */
#include "script/PageStatus.h"

#include <atomic>

namespace qsx {

namespace {
std::atomic<UpdatePageStatus*> g_pageStatus{nullptr};
}

std::optional<UpdatePage> PageOfMode(const std::wstring& mode) {
    if (mode == L"AutomaticUpdate") return UpdatePage::Automatic;
    if (mode == L"ManualUpdate") return UpdatePage::Manual;
    if (mode == L"ProfileUpdate") return UpdatePage::Profile;
    if (mode == L"BootmodeUpdate") return UpdatePage::Bootmode;
    return std::nullopt;
}

void SetUpdatePageStatus(UpdatePageStatus* status) {
    g_pageStatus = status;
}
UpdatePageStatus* GetUpdatePageStatus() {
    return g_pageStatus;
}

} // namespace qsx
