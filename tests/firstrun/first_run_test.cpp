// A new user following the README (the test runs under a virtual display): the program started with
// scripts/run from any folder on an empty HOME, and a value put into the user's own file, which survives
// scripts/build and is the one the program sends.
#include "Desktop.h"

#include "app/EquipmentDetails.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/TelnetSocket.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "simulator/Simulator.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace look;

namespace {

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpEmptyHome(tmp.path());
        // The build the tests belong to, as it was configured: the scripts then rebuild nothing.
        setenv("BUILD_DIR", fs::path(ARDELUX_BIN).parent_path().c_str(), 1);
        setenv("BUILD_TYPE", ARDELUX_BUILD_TYPE, 1);
        fs::create_directories(elsewhere);
        ASSERT_EQ(::chdir(elsewhere.c_str()), 0);
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        ::chdir("/");
    }
    // Starts one of the scripts as the README names it; the process id.
    void StartScript(const std::string& name) {
        const std::string script = std::string(ARDELUX_SOURCE_DIR) + "/scripts/" + name;
        pid = fork();
        if (pid == 0) {
            execl(script.c_str(), script.c_str(), nullptr);
            _exit(127);
        }
    }
    int WaitForScript() {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() const { return ax::ReadWholeFile(data / "Log" / "Day.log").value_or(""); }

    TempFolder tmp;
    const fs::path data = tmp.path() / "home" / "Ardelux4";
    const fs::path elsewhere = tmp.path() / "somewhere";
    pid_t pid = -1;
};

} // namespace

TEST_F(FirstRun, ScriptsRunStartsTheProgramWithItsDataFromAnyFolderAndShowsNoBox) {
    StartScript("run");
    ASSERT_TRUE(WaitUntil(
        [&] { return Log().find("Worker thread created to check for available ports") != std::string::npos; },
        600s))
        << Log();
    ASSERT_TRUE(WaitUntil([] { return VisibleWindowNamed("Ardelux 4"); }));
    // The port check has ended and the window is at rest: it is the only window shown. Time for a box that must
    // not come.
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(VisibleWindowNames(), "Ardelux 4\n");
    for (const char* name :
         {"Client.xml", "Resource.xml", "ConfigFiles/Generic_Config.xml", "ConfigFiles/ICT_Config.xml",
          "ConfigFiles/Zell_Config.xml", "ConfigFiles/TDT_Config.xml", "User.conf"})
        EXPECT_TRUE(fs::is_regular_file(data / name)) << name;
    EXPECT_EQ(fs::status(data / "User.conf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FirstRun, AValueInTheUsersFileSurvivesABuildAndIsTheOneSent) {
    fs::create_directories(data);
    ax::ReplaceFile(data / "User.conf", "AccessCode2 = *24680\n");
    fs::permissions(data / "User.conf", fs::perms::owner_read | fs::perms::owner_write);
    StartScript("build");
    ASSERT_EQ(WaitForScript(), 0);
    EXPECT_EQ(ax::ReadWholeFile(data / "User.conf").value_or(""), "AccessCode2 = *24680\n");

    // The installation as built, the user's data folder, and an instrument that takes the user's code.
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    g_strProgramFolder = ax::FromPath(ARDELUX_BIN);
    g_strDataFolder = ax::FromPath(data);
    sim::Options options;
    options.profile =
        sim::Profile::Parse("family = MORVEN\ncommand_type = 2\nname = MORVEN-8\naccess = *24680\n");
    auto instrument = sim::Simulator::OnTcp(options, 0);
    settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_TelnetIP = L"127.0.0.1";
        r.TelnetPort = instrument->Port();
        r.CommandType = 2;
    });
    CEquipmentCommands_Telnet link;
    ASSERT_TRUE(link.OpenEquipmentPort());
    EXPECT_EQ(SendAccessCommand(link, 2), L"ACK");
    g_TelnetSocket.Close();
    EXPECT_NE(instrument->GetTranscript().FromPc().find("*24680\r"), std::string::npos);
    EXPECT_EQ(Log().find("24680"), std::string::npos);
    g_pXmlGlobalObj = nullptr;
}
