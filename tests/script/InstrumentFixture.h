#pragma once
// Script tests against the instrument simulator on a pseudo-terminal, through the link layer's command
// classes.
#include "ScriptFixture.h"

#include <sys/inotify.h>
#include <unistd.h>

#include "link/LinkExchange.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/RandomBytes.h"
#include "simulator/Simulator.h"
#include "simulator/Waits.h"

// Counts every open, read and write of a device node, by anyone: a serial port that must stay untouched.
class DeviceWatch {
public:
    explicit DeviceWatch(const std::string& path) : m_fd(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_ACCESS | IN_MODIFY);
    }
    ~DeviceWatch() { close(m_fd); }
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;
    // Events since the watch began.
    int Events() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(m_fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(sizeof(inotify_event)) +
                                                 reinterpret_cast<inotify_event*>(buffer + at)->len)
                ++m_events;
        return m_events;
    }

private:
    int m_fd;
    int m_events = 0;
};

class InstrumentScriptTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "Client.xml",
                                   tmp.path() / "Client.xml");
        ShortWaits();
    }
    void TearDown() override {
        g_SerialPort.Close();
        if (sim) sim->Stop();
        g_TelnetSocket.Close();
        g_TelnetSocket.SetReceiveTimeout(5000);
        if (tcpSim) tcpSim->Stop();
        eqlink::LinkChannel::ForgetGiveUps(); // the next test's pty may have this one's name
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
    // The instrument on TCP 127.0.0.1 at an ephemeral port, named by the record's Ethernet address; receives
    // wait 100 ms. The record keeps its serial port, so a pty instrument started too can watch that port.
    sim::Simulator& StartTcp(const std::vector<std::string>& faults = {},
                             const char* profile = "taliska.profile") {
        if (tcpSim) tcpSim->Stop();
        g_TelnetSocket.Close();
        sim::Options options;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" /
                                             "simulator" / "profiles" / profile);
        if (changeProfile) changeProfile(options.profile);
        options.folder = simFolder;
        tcpSim = sim::Simulator::OnTcp(options, 0);
        for (const auto& fault : faults)
            tcpSim->AddFault(sim::Fault::Parse(fault));
        SetEquipment([&](EquipmentRecord& r) {
            r.E_TelnetIP = L"127.0.0.1";
            r.TelnetPort = tcpSim->Port();
            r.CommandType = options.profile.commandType;
            r.E_FamilyID = L"12";
        });
        g_TelnetSocket.SetReceiveTimeout(100);
        return *tcpSim;
    }
    std::unique_ptr<sim::Simulator> sim;
    std::unique_ptr<sim::Simulator> tcpSim;
    std::filesystem::path simFolder; // the instrument's files (none when empty)
    std::function<void(sim::Profile&)> changeProfile; // applied to the profile before the instrument starts
};
