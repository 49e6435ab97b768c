/*
 * Runs tests of the tools page inside a started main window, with a simulated instrument on a
 * pseudo-terminal where a test asks for one. The services object replaces the port search: it
 * reports what its port and kind fields hold, so a test changes the fields first and enumerates
 * again afterwards. The page is reached through a pointer that the set-up takes from the started
 * window and that stays good until the tear-down.
 */
#pragma once
// The main window on the headless backend with the Advanced utilities window registered in place of its
// pending page, and services whose port enumeration lists the test's own instrument in both port lists.
#include "app/MainWindowFixture.h"
#include "app/PageRegistry.h"
#include "platform/Paths.h"
#include "simulator/Simulator.h"
#include "tools/HostControls.h"
#include "tools/ToolsHost.h"

#include <fstream>

class HostServices : public MainWindowServices {
public:
    // Fills the port list and both combos from the two fields. Port "/dev/pts/5" of kind "X" gives
    // the list "/dev/pts/5(X)", a count of 1 and three combo entries with the port in the middle;
    // an empty port gives an empty list, a count of 0 and the two fixed entries. The combos are
    // emptied first, so calling again adds no duplicates, and a combo that does not exist is
    // passed over.
    void EnumerateEquipmentPorts(CArdelux40Dlg& window) override {
        g_strPortList = port.empty() ? L"" : port + L"(" + kind + L")";
        window.DetectedPortCount = port.empty() ? 0 : 1;
        for (const std::shared_ptr<CComboBox>& combo : {g_PortCombo.Get(), g_ToolsPortCombo.Get()}) {
            if (!combo) continue;
            combo->ResetContent();
            combo->AddString(L"USB/RS232");
            if (!port.empty()) combo->AddString(port);
            combo->AddString(L"Ethernet");
            combo->SetCurSel(0);
        }
    }
    // Only notes the family asked for, so that a test can check the request.
    void GetMorvenResources(CArdelux40Dlg&, const std::wstring& family) override { morvenResources = family; }

    std::wstring port, kind;
    std::wstring morvenResources;
};

class HostTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // These flags are globals that outlive a test; one left set would carry over into the
        // next.
        g_bTerminalBusy = false;
        g_bDataLoggerBusy = false;
        g_bPlanTransferBusy = false;
        g_bPlanModified = false;
        g_bMonitorBusy = false;
        // The page has to be registered before Start builds the window.
        RegisterToolsHost();
        Start(&hostServices);
        WaitForWorkers();
        // The cast gives null when the page is of another type; the assertion then fails the
        // set-up and the test body does not run.
        host = dynamic_cast<QzToolsGui*>(&dlg.m_toolsPage.Page());
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        // The window goes first, while the registered pages and the instrument are still there;
        // sim is null in a test that never called Instrument.
        MainWindowTest::TearDown();
        ClearRegisteredPages();
        if (sim) sim->Stop();
    }

    // The main window's fifth mode button.
    void ShowHost() {
        drv.Click(dlg.GetDlgItem(main_ids::kAdvancedUtilities));
        ASSERT_TRUE(host->IsWindowVisible());
    }
    // The test's instrument on a pty, listed by the enumeration as a port of `kind`.
    void Instrument(const std::string& profile, const std::wstring& kind) {
        sim::Options options;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" /
                                             "profiles" / profile);
        sim = sim::Simulator::OnPty(options);
        hostServices.port = ax::AnsiToWide(sim->SlavePath());
        hostServices.kind = kind;
        drv.Run([this] { hostServices.EnumerateEquipmentPorts(dlg); });
    }
    // Server.xml and Equipment.xml of a program folder of the test's own (the language stays loaded).
    void UseProgramFolder(const std::string& serverLocation) {
        const std::filesystem::path program = tmp.path() / "program";
        std::filesystem::create_directories(program);
        std::filesystem::copy_file(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "Equipment.xml",
                                   program / "Equipment.xml", std::filesystem::copy_options::overwrite_existing);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the program folder is switched. serverLocation goes in as it is, so an ampersand in it
        // must already be written as an entity.
        std::ofstream(program / "Server.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << serverLocation
            << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<3>Equipment</3><11>Family</11>\n"
               "<AccessCode0>*4321&amp;</AccessCode0><AccessCode2>*12345</AccessCode2>\n</Server>\n";
        g_strProgramFolder = ax::FromPath(program);
    }
    ui::Window HostItem(int id) { return host->GetDlgItem(id); }
    std::vector<std::wstring> Entries(const ui::Window& list) {
        ui::ComboBox combo;
        // Copies just the Window part, so that the combo calls reach the same control; `list` has
        // to be a combo box, as nothing here checks it.
        static_cast<ui::Window&>(combo) = list;
        std::vector<std::wstring> entries;
        for (int i = 0; i < combo.GetCount(); ++i)
            entries.push_back(combo.GetLBText(i));
        return entries;
    }
    int Selected(const ui::Window& list) {
        ui::ComboBox combo;
        static_cast<ui::Window&>(combo) = list;
        return combo.GetCurSel();
    }

    HostServices hostServices;
    QzToolsGui* host = nullptr;
    std::unique_ptr<sim::Simulator> sim;
};
