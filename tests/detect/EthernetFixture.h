#pragma once
// The Ethernet dialog on the headless backend, in the detection fixture's folders with the English texts, and
// instruments of the simulator on an ephemeral TCP port that the dialog is pointed at.
#include "app/TelnetDlg.h"
#include "DetectFixture.h"
#include "link/TelnetSocket.h"
#include "simulator/Simulator.h"
#include "ui/headless/Driver.h"

#include <memory>
#include <string>

namespace ui = ax::ui;

// A classic instrument of the family file's TALISKA-II family (command type 1, four-character echo).
inline constexpr char kClassicProfile[] = "family = TALISKA\n"
                                          "command_type = 1\n"
                                          "name = KOVI\n"
                                          "serial = 123\n"
                                          "version = 2.05.1\n"
                                          "id = 20.8000C003.1A2\n";
// A Morven instrument of the MORVEN family: a version with a leading "v" and a word after a space, an ID
// whose third part is 1F.
inline constexpr char kMorvenProfile[] = "family = MORVEN\n"
                                         "command_type = 2\n"
                                         "name = MORVEN-8\n"
                                         "serial = 40123\n"
                                         "version = \\x20v1.02 rc.7\n"
                                         "id = 70.C0000000.1F\n";

class EthernetTest : public DetectTest {
protected:
    void SetUp() override {
        DetectTest::SetUp();
        std::filesystem::copy(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "Language",
                              Program() / "Language", std::filesystem::copy_options::recursive);
        settings.LoadLanguage(L"English");
        UseServerWithCodes("http://127.0.0.1:1");
        g_strMode = L"";
        g_TelnetSocket.Close();
        // One receive of the link waits this long: a silent instrument costs a few of them.
        g_TelnetSocket.SetReceiveTimeout(1000);
    }
    void TearDown() override {
        g_TelnetSocket.Close();
        g_TelnetSocket.SetReceiveTimeout(5000);
        TelnetDlg::SetDefaultPort(2222);
        DetectTest::TearDown();
    }

    // An instrument on TCP; the dialog's port becomes its port.
    std::unique_ptr<sim::Simulator> Instrument(const std::string& profile, const std::string& fault = "") {
        sim::Options options;
        options.profile = sim::Profile::Parse(profile);
        auto instrument = sim::Simulator::OnTcp(options, 0);
        if (!fault.empty()) instrument->AddFault(sim::Fault::Parse(fault));
        TelnetDlg::SetDefaultPort(instrument->Port());
        return instrument;
    }
    // Server.xml naming the servlet double, and this installation's access commands.
    void UseServerWithCodes(const std::string& location) {
        std::ofstream(Program() / "Server.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << location
            << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<11>Family</11>\n"
               "<AccessCode0>*4321&amp;</AccessCode0><AccessCode1>*54321&amp;</AccessCode1>"
               "<AccessCode2>*54321</AccessCode2>\n</Server>\n";
    }
    std::wstring Text(int n) const { return settings.GetLanguageText(n); }
    // Whether the log holds `text`, whose line feeds the log writes as CR LF.
    bool LogHas(const std::string& text) const {
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return Log().find(crlf) != std::string::npos;
    }
    // Types 127.0.0.1 and presses Ok.
    void ConnectToLoopback(TelnetDlg& dialog) {
        driver.SetAddress(dialog.GetDlgItem(3872), 127, 0, 0, 1);
        driver.Click(dialog.GetDlgItem(3857));
    }
    // The attempt has ended without success: Ok is usable again and nothing blinks.
    bool BackToIdle(TelnetDlg& dialog) {
        return driver.WaitFor([&] {
            return dialog.GetDlgItem(3857).IsWindowEnabled() && dialog.GetDlgItemText(3456).empty() &&
                   dialog.IsWindowVisible();
        });
    }

    ui::headless::Driver driver;
};
