/*
 * Tests for and deletes one equipment's reminder file, once the serial number plus ".txt" has
 * passed as a bare file name.
 */
#include "server/Reminder.h"

#include <filesystem>

#include "foundation/Globals.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

fs::path ReminderFolder() {
    return ax::ToPath(g_strDataFolder.Get()) / "Reminder";
}

} // namespace

bool ReminderFileExists(const std::wstring& serialNo) {
    const std::wstring name = serialNo + L".txt";
    if (!ax::IsBareFileName(name)) return false;
    std::error_code error;
    // Names are compared in a listing, since a direct test of the path would ignore letter case on
    // some file systems. A missing folder gives an empty listing, hence false.
    for (const auto& entry : fs::directory_iterator(ReminderFolder(), error)) {
        if (!entry.is_directory(error) && ax::FromPath(entry.path().filename()) == name) return true;
    }
    return false;
}

void DeleteReminderFile(const std::wstring& serialNo) {
    const std::wstring name = serialNo + L".txt";
    if (!ax::IsBareFileName(name)) return;
    std::error_code error;
    fs::remove(ReminderFolder() / ax::ToPath(name), error);
}
