#pragma once
// Script tests against the instrument simulator on a pseudo-terminal, through the link layer's command
// classes.
#include "ScriptFixture.h"

#include <random>

#include "link/Serial.h"
#include "simulator/Simulator.h"

// Bytes that any file may hold, the same for the same seed.
inline std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

class InstrumentScriptTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "Client.xml",
                                   tmp.path() / "Client.xml");
        g_nXonTimeout = 150;
        g_nAckTimeout = 300;
    }
    void TearDown() override {
        g_SerialPort.Close();
        if (sim) sim->Stop();
        ScriptTest::TearDown();
    }
    sim::Simulator& Start(const std::vector<std::string>& faults = {},
                          const char* profile = "taliska.profile") {
        if (sim) sim->Stop();
        g_SerialPort.Close();
        sim::Options options;
        options.folder = simFolder;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" /
                                             "simulator" / "profiles" / profile);
        if (changeProfile) changeProfile(options.profile);
        sim = sim::Simulator::OnPty(options);
        for (const auto& fault : faults)
            sim->AddFault(sim::Fault::Parse(fault));
        SetEquipment([&](EquipmentRecord& r) {
            r.E_ComPort = ax::AnsiToWide(sim->SlavePath());
            r.BaudRate = 115200;
            r.CommandType = options.profile.commandType;
            r.E_FamilyID = L"12";
        });
        return *sim;
    }
    std::unique_ptr<sim::Simulator> sim;
    std::filesystem::path simFolder; // the instrument's files (none when empty)
    std::function<void(sim::Profile&)> changeProfile; // applied to the profile before the instrument starts
};
