#pragma once
// A data folder of its own with short XON and ACK time-outs in Client.xml, the equipment record pointing at
// an instrument double, and helpers to read the daily log.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/LinkExchange.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "simulator/Waits.h"

// Time-outs of one second for XON and ACK, so that a silent instrument fails a test quickly.
inline void UseShortTimeouts(Xml_GlobalObj& settings) {
    settings.SetClientValue(L"XON", L"1", L"TimeOut");
    settings.SetClientValue(L"ACK", L"1", L"TimeOut");
    LoadTimeouts();
}

// Closes both links, puts back the socket's receive time-out and stops the instrument, if there is one. The
// next test's unit gave nothing up, though its pty may have the same name.
inline void ReleaseLink(sim::Simulator* sim) {
    g_SerialPort.Close();
    g_TelnetSocket.Close();
    eqlink::LinkChannel::ForgetGiveUps();
    g_TelnetSocket.SetReceiveTimeout(5000);
    if (sim) sim->Stop();
}

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(data / "GetResource");
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "Client.xml",
                                   data / "Client.xml");
        g_strDataFolder = data.wstring();
        g_pXmlGlobalObj = &settings;
        UseShortTimeouts(settings);
        g_bRun = true;
        g_bSendRunning = false;
        CArdelux40DlgShared::CommonFlag = 0;
    }
    void TearDown() override {
        ReleaseLink(sim.get());
        g_bRun = false;
        g_bSendRunning = false;
        g_pXmlGlobalObj = nullptr;
    }

    // The instrument on a pty, named as the record's port, with `fault` ("" for none) from its start: added
    // later, a fault that holds the XONs comes after those the instrument sends while idle.
    sim::Simulator& Serial(const std::string& profile = "taliska.profile", const std::string& fault = "") {
        sim::Options options = InstrumentOptions(profile, fault);
        sim = sim::Simulator::OnPty(options);
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_ComPort = ax::AnsiToWide(sim->SlavePath());
            r.BaudRate = 115200;
            r.CommandType = options.profile.commandType;
            r.E_FamilyName = ax::AnsiToWide(options.profile.family);
        });
        return *sim;
    }

    // The same instrument on TCP 127.0.0.1 at an ephemeral port, named by the record; receives wait 100 ms.
    sim::Simulator& Ethernet(const std::string& profile = "morven.profile", const std::string& fault = "") {
        sim::Options options = InstrumentOptions(profile, fault);
        sim = sim::Simulator::OnTcp(options, 0);
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_TelnetIP = L"127.0.0.1";
            r.TelnetPort = sim->Port();
            r.CommandType = options.profile.commandType;
            r.E_FamilyName = ax::AnsiToWide(options.profile.family);
        });
        g_TelnetSocket.SetReceiveTimeout(100);
        return *sim;
    }

    sim::Options InstrumentOptions(const std::string& profile, const std::string& fault) const {
        sim::Options options;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" /
                                             "simulator" / "profiles" / profile);
        options.folder = folder;
        if (!fault.empty()) options.faults.push_back(sim::Fault::Parse(fault));
        return options;
    }

    // Connects to the instrument on TCP and takes its first XON with the socket's own receive time-out, then
    // puts back the short one for what the test does on the link: the double, held up on a loaded machine,
    // may greet a new connection later than three short receives.
    bool OpenEthernet() {
        const int shortWait = g_TelnetSocket.ReceiveTimeout();
        g_TelnetSocket.SetReceiveTimeout(5000);
        const bool ready = CEquipmentCommands_Telnet().OpenEquipmentPort();
        g_TelnetSocket.SetReceiveTimeout(shortWait);
        return ready;
    }

    std::string DayLog() const { return ax::ReadWholeFile(data / "Log" / "Day.log").value_or(""); }

    // `text` shows in the log only on records of what a give-up left unread and the program skipped.
    bool OnlySkipped(const std::string& text) const {
        const std::string log = DayLog();
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            const size_t line = log.rfind('\n', at);
            if (log.compare(line == std::string::npos ? 0 : line + 1, std::size(kSkippedLead) - 1,
                            kSkippedLead) != 0)
                return false;
        }
        return true;
    }
    static constexpr char kSkippedLead[] = "Bytes skipped from the equipment after a failed exchange : ";

    // The log holds `line`, or nothing at all when `line` is empty; never the access code `secret`.
    void ExpectLog(const std::string& line, const std::string& secret) const {
        std::string log = DayLog();
        if (line.empty()) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_NE(log.find(line), std::string::npos) << log;
        }
        EXPECT_EQ(log.find(secret), std::string::npos) << "no access code in the log";
    }

    // Short waits only for the wait that `fault` leaves unanswered; the others keep the program's own.
    static void ShortWaitsFor(const std::string& fault) {
        OwnWaits();
        if (fault.starts_with("noxon")) g_nXonTimeout = kShortXonWaitMs;
        if (fault.starts_with("noverdict")) g_nAckTimeout = kShortAckWaitMs;
    }

    TempFolder tmp;
    const std::filesystem::path data = tmp.path() / "data";
    const std::filesystem::path folder = tmp.path() / "equipment";
    Xml_GlobalObj settings;
    std::unique_ptr<sim::Simulator> sim;
};
