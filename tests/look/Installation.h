#pragma once
// A look program's installation in a temporary folder: program and data folders filled as installed, HOME
// there, the settings read from them in English as the program's own, and the log on.
#include "../resource/ResourceFolders.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/TempFolder.h"

#include <filesystem>

namespace look {

struct Installation {
    Installation() { UseInstallation(temp.path(), program, data, settings); }
    ~Installation() { g_pXmlGlobalObj = nullptr; }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    TempFolder temp;
    const std::filesystem::path program = temp.path() / "program", data = temp.path() / "data";
    Xml_GlobalObj settings;
};

} // namespace look
