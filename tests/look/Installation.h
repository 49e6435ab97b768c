#pragma once
// A look program's installation in a temporary folder: program and data folders filled as installed, HOME
// there, and the settings read from them in English as the program's own.
#include "../resource/ResourceFolders.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <cstdlib>
#include <filesystem>

namespace look {

struct Installation {
    Installation() {
        MakeInstallation(program, data);
        setenv("HOME", temp.path().c_str(), 1);
        g_strProgramFolder = ax::FromPath(program);
        g_strDataFolder = ax::FromPath(data);
        g_pXmlGlobalObj = &settings;
        settings.LoadLanguage(L"English");
    }
    ~Installation() { g_pXmlGlobalObj = nullptr; }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    TempFolder temp;
    const std::filesystem::path program = temp.path() / "program", data = temp.path() / "data";
    Xml_GlobalObj settings;
};

} // namespace look
