/*
 * Runs the built program twice as a process of its own and compares the files it leaves under a
 * fresh HOME. The first run has to fill the data folder, note the day in Client.xml and write the
 * start banner. The second has to leave the settings files as they are and add to the same log.
 * Environment and current directory are set before the first run and serve both.
 */
#include "foundation/LogRotation.h"
#include "platform/Process.h"
#include "platform/TempFolder.h"
#include "platform/Time.h"
#include "SettingsFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The search moves on by one character after a hit, so overlapping hits count: "aa" is found twice
// in "aaa".
int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// The built program on an empty HOME, with the default files in its current directory.
TEST(Program, FirstStartBuildsTheDataFolderAndASecondStartKeepsIt) {
    TempFolder tmp;
    const fs::path home = tmp.path() / "home", defaults = tmp.path() / "defaults", data = home / "Ardelux4";
    fs::create_directories(home);
    WriteXmlFile(defaults / "Client.xml",
                 ClientXml(L"<Language>English</Language><LastLaunch></LastLaunch>"));
    WriteXmlFile(defaults / "Resource.xml", L"<Resource>\n<1>Binary</1>\n<2/>\n<3/>\n</Resource>\n");
    for (const char* config : {"Generic", "ICT", "Zell", "TDT"})
        WriteXmlFile(defaults / "ConfigFiles" / (std::string(config) + "_Config.xml"), L"<Config/>\n");
    setenv("HOME", home.c_str(), 1);
    // This folder is never created, so no all-users defaults can be found.
    setenv("XDG_DATA_DIRS", (tmp.path() / "no-share").c_str(), 1);
    ASSERT_EQ(::chdir(defaults.c_str()), 0);
    const std::string program = std::string(ARDELUX_BIN) + "/Ardelux4";

    ASSERT_EQ(ax::RunProgram({program}), 0);
    for (const char* name : kDefaultFiles) {
        // Client.xml is left out because the first start writes the date into its LastLaunch; it
        // is checked by content below.
        if (std::string(name) != "Client.xml") {
            EXPECT_EQ(ReadOrMissing(data / name), ReadOrMissing(defaults / name)) << name;
        }
    }
    // Its first line made a Day.log, so the first start already notes today as the last rotation.
    const std::wstring client = ReadXmlFile(data / "Client.xml");
    EXPECT_NE(client.find(L"<Language>English</Language>"), std::wstring::npos);
    EXPECT_NE(client.find(L"<LastLaunch>" + DateText(ax::LocalTimeNow()) + L"</LastLaunch>"),
              std::wstring::npos);
    // Expects two records: "10 : 0", then a banner of three lines whose time follows the last row
    // of asterisks alone. regex_match covers the whole file, so an additional line would fail.
    const std::regex banner(
        R"(10 : 0<-->[^\r]+\r\n\*{63}\r\n\t {11}Ardelux4 Started Version 4\.32\([^\r\n]*\)\r\n)"
        R"(\*{63}<-->[^\r]+\r\n)");
    EXPECT_TRUE(std::regex_match(ReadOrMissing(data / "Log" / "Day.log"), banner))
        << ReadOrMissing(data / "Log" / "Day.log");

    // A second start on the same day copies nothing over the user's files and moves no log.
    ax::ReplaceFile(data / "ConfigFiles" / "ICT_Config.xml", "mine");
    // Taken after the first start and after the edit above, so Client.xml with its noted date and
    // the changed ICT_Config.xml both have to survive unchanged.
    std::vector<std::string> before;
    for (const char* name : kDefaultFiles)
        before.push_back(ReadOrMissing(data / name));
    ASSERT_EQ(ax::RunProgram({program}), 0);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(ReadOrMissing(data / kDefaultFiles[i]), before[i]) << kDefaultFiles[i];
    // One entry means that Day.log is still alone and nothing was moved to a dated name.
    EXPECT_EQ(std::distance(fs::directory_iterator(data / "Log"), fs::directory_iterator()), 1);
    EXPECT_EQ(CountOf(ReadOrMissing(data / "Log" / "Day.log"), "Ardelux4 Started Version 4.32("), 2);
}
