#pragma once
// The home a text editor look program runs in: a temporary HOME holding the program's data folder, the
// installation data of the source tree, and the settings the editor takes its texts from.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <cstdlib>
#include <filesystem>

struct EditorLookHome {
    EditorLookHome() {
        std::filesystem::create_directories(temp.path() / "data" / "Log");
        setenv("HOME", temp.path().c_str(), 1);
        g_strProgramFolder = ax::FromPath(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data");
        g_strDataFolder = ax::FromPath(temp.path() / "data");
        g_pXmlGlobalObj = &settings;
    }
    const std::filesystem::path& path() const { return temp.path(); }

    TempFolder temp;
    Xml_GlobalObj settings;
};
