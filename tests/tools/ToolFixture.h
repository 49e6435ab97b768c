/*
 * Gives each test its own temporary data folder while the program folder stays that of the source
 * tree. The set-up points the global folders and the global settings pointer at the fixture's
 * members and then loads the language; the helpers read texts, the log and files through those
 * same members.
 */
#pragma once
// A tool dialog on the headless backend, with the English language texts and a data folder of the test's
// own whose daily log the dialog writes.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "ui/headless/Driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ui = ax::ui;

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(tmp.path() / "data" / "Log");
        g_strProgramFolder = ax::FromPath(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data");
        g_strDataFolder = ax::FromPath(tmp.path() / "data");
        g_bLogOn = true;
        g_pXmlGlobalObj = &settings;
        settings.LoadLanguage(L"English");
    }
    // The settings die with the fixture, so the global pointer must not outlast them.
    void TearDown() override { g_pXmlGlobalObj = nullptr; }

    std::wstring Text(int n) const { return settings.GetLanguageText(n); }
    // Gives an empty text when the log cannot be read, for instance before a first entry.
    std::string Log() const { return ax::ReadWholeFile(tmp.path() / "data" / "Log" / "Day.log").value_or(""); }
    // The stream closes within its statement, so the returned path names a finished file. Folders
    // in `name` must exist already.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = tmp.path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    std::wstring Path(const std::string& name) const { return ax::FromPath(tmp.path() / name); }

    TempFolder tmp;
    Xml_GlobalObj settings;
    ui::headless::Driver drv;
};
