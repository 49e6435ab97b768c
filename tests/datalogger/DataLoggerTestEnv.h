/*
 * Gives each test its own program state. The constructor makes fresh data and work folders, points
 * the program and data folder globals at their places, installs the fixture's own settings object
 * as the global one and loads English before the test body runs. A test then writes its input into
 * the work folder, runs the code under test, and looks up texts and recorded boxes through the
 * helpers. The globals belong to the whole process, so two of these fixtures must not be alive at
 * once.
 */
#pragma once
// What every data logger test stands on: a temporary data folder, the installed English texts, and the
// headless ui recording the message boxes.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "ui/headless/Driver.h"

inline std::wstring FixtureFolder() {
    return ax::FromPath(std::filesystem::path(ARDELUX_FIXTURES) / "datalogger");
}

class DataLoggerTestEnv : public ::testing::Test {
protected:
    DataLoggerTestEnv() {
        g_strProgramFolder = ax::FromPath(ARDELUX_BIN);
        g_strDataFolder = ax::FromPath(tmp_.path() / "data");
        std::filesystem::create_directories(tmp_.path() / "data" / "Files");
        std::filesystem::create_directories(tmp_.path() / "work");
        g_pXmlGlobalObj = settings_.get();
        settings_->LoadLanguage(L"English");
    }
    // This body runs before the members are destroyed, so the global pointer is cleared while
    // settings_ still exists and never dangles between tests.
    ~DataLoggerTestEnv() override { g_pXmlGlobalObj = nullptr; }

    // A folder of the test's own for the files it writes.
    std::wstring Temp() const { return ax::FromPath(tmp_.path() / "work"); }
    std::wstring DataFolder() const { return g_strDataFolder.Get(); }
    void WriteFile(const std::wstring& name, const std::string& bytes) const {
        // Binary mode keeps 0x0A bytes unchanged on Windows. The temporary stream closes at the
        // end of the statement, so the file is complete for a reader called next.
        std::ofstream(tmp_.path() / "work" / ax::ToPath(name), std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::wstring& path) {
        // A file that cannot be read gives the same empty string as an empty file.
        return ax::ReadWholeFile(ax::ToPath(path)).value_or("");
    }
    std::vector<ax::ui::headless::BoxRecord> MessageBoxes() { return driver_.Boxes(); }
    std::wstring Text(int n) const { return settings_->GetLanguageText(n); }
    void UseLanguage(const wchar_t* name) { settings_->LoadLanguage(name); }
    // Loads a "Russian" language whose every text n reads "R<n>", beside the installed English texts.
    void UseRussian() {
        const auto program = tmp_.path() / "program";
        std::filesystem::create_directories(program / "Language");
        // copy_file throws when the target exists, so a test can call this only once.
        std::filesystem::copy_file(std::filesystem::path(ARDELUX_BIN) / "Language" / "English.xml",
                                   program / "Language" / "English.xml");
        std::string russian = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Russian>\n";
        // Text n stands under tag n + 101: text 563 is written as tag 664 holding "R563".
        for (int n = 0; n < 700; ++n)
            russian += "<" + std::to_string(n + 101) + ">R" + std::to_string(n) + "</" +
                       std::to_string(n + 101) + ">\n";
        std::ofstream(program / "Language" / "Russian.xml") << russian << "</Russian>\n";
        g_strProgramFolder = ax::FromPath(program);
        settings_->LoadLanguage(L"Russian");
    }

    ax::ui::headless::Driver driver_;

private:
    TempFolder tmp_;
    std::unique_ptr<Xml_GlobalObj> settings_ = std::make_unique<Xml_GlobalObj>();
};
