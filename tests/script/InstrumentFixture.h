#pragma once
// Script tests against the instrument simulator on a pseudo-terminal, through the link layer's command
// classes.
#include "ScriptFixture.h"

#include "link/Serial.h"
#include "simulator/Simulator.h"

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
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" /
                                             "simulator" / "profiles" / profile);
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
};
