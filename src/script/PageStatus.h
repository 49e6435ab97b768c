#pragma once
// What the update script engine shows on the firmware update page that runs it. The pages implement
// UpdatePageStatus and register it; with none registered nothing is shown.
#include <optional>
#include <string>

namespace qsx {

enum class UpdatePage { Automatic, Manual, Profile, Bootmode };

// The page a mode word names ("AutomaticUpdate", "ManualUpdate", "ProfileUpdate", "BootmodeUpdate"; exact).
std::optional<UpdatePage> PageOfMode(const std::wstring& mode);

class UpdatePageStatus {
public:
    virtual ~UpdatePageStatus() = default;
    // The bottom text line of the page's progress area (plain text).
    virtual void SetStatusText(UpdatePage page, const std::wstring& text) = 0;
    // The text beside the page's "Progress:" caption.
    virtual void SetProgressText(UpdatePage page, const std::wstring& text) = 0;
    virtual void SetProgressRange(UpdatePage page, int upper) = 0;
    virtual void SetProgressPosition(UpdatePage page, int position) = 0;
    // A message box with one OK button, owned by `owner` when given; returns when the user pressed OK.
    virtual void WaitForOk(std::optional<UpdatePage> owner, const std::wstring& message,
                           const std::wstring& caption) = 0;
    virtual void Beep(int frequencyHz, int durationMs) = 0;
};

// The pages' status, or nullptr.
void SetUpdatePageStatus(UpdatePageStatus* status);
UpdatePageStatus* GetUpdatePageStatus();

} // namespace qsx
