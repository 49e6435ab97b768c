#pragma once
// The monitor page created in a small harness window on the headless backend, with the test's instrument
// on a pseudo-terminal as the detected equipment, the installed English texts and a program folder whose
// Server.xml holds the access code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "monitor/Monitor.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "ui/Controls.h"
#include "ui/headless/Driver.h"

inline constexpr char kAccessCode[] = "*4321&";

// The harness: a plain top-level window of the Advanced utilities window's template (menu bar included)
// holding the page, as the parent that will host it would.
inline constexpr int kHarnessTemplate = 261;

class MonitorTest : public ::testing::Test {
public:
    void SetUp() override {
        g_strProgramFolder = ax::FromPath(ARDELUX_BIN);
        g_strDataFolder = ax::FromPath(tmp.path());
        g_pXmlGlobalObj = &settings;
        settings.LoadLanguage(L"English");
        const std::filesystem::path program = tmp.path() / "program";
        std::filesystem::create_directories(program);
        std::ofstream(program / "Server.xml") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<AccessCode0>"
                                              << "*4321&amp;</AccessCode0>\n</Server>\n";
        g_strProgramFolder = ax::FromPath(program);

        sim::Options options;
        options.profile.accessCodes = {kAccessCode};
        sim = sim::Simulator::OnPty(options);
        for (const char* ok : {"*EM5", "*EM2", "*SA8"}) Answer(ok, "");
        Detected(L"TALISKA-HD", L"60");
        g_bMonitorBusy = false;
    }
    void TearDown() override {
        page.reset();
        g_SerialPort.Close();
        sim->Stop();
        g_pXmlGlobalObj = nullptr;
    }

    void Detected(const std::wstring& name, const std::wstring& family) {
        EquipmentRecord e;
        e.E_Name = name;
        e.E_FamilyID = family;
        e.E_Version = L"1.02.3";
        e.E_ComPort = ax::AnsiToWide(sim->SlavePath());
        e.EquipmentId = 1;
        e.CommandType = 0;
        settings.SetEquipment(e);
    }
    // The instrument answers `query` with `reply` after its ACK.
    void Answer(const std::string& query, const std::string& reply) {
        sim->AddCommand({query, false, [reply](sim::Session&, const sim::Request&) { return sim::Reply{true, reply, {}}; }});
    }
    void Refuse(const std::string& query) {
        sim->AddCommand({query, false, [](sim::Session&, const sim::Request&) { return sim::Reply{false, {}, {}}; }});
    }
    void Answers(const std::map<std::string, std::string>& replies) {
        for (const auto& [query, reply] : replies)
            reply == "NAK" ? Refuse(query) : Answer(query, reply);
    }
    Monitor& Page() {
        if (!page) {
            page = std::make_unique<Monitor>();
            drv.Run([this] {
                harness.Create(kHarnessTemplate, nullptr);
                page->Create(monitor_ids::kTemplate, &harness);
            });
        }
        return *page;
    }
    std::wstring Text(int n) { return settings.GetLanguageText(n); }
    std::vector<std::wstring> BoxTexts() {
        std::vector<std::wstring> texts;
        for (const auto& box : drv.Boxes()) texts.push_back(box.text);
        return texts;
    }

    TempFolder tmp;
    Xml_GlobalObj settings;
    ax::ui::headless::Driver drv;
    std::unique_ptr<sim::Simulator> sim;
    ax::ui::Dialog harness{kHarnessTemplate};
    std::unique_ptr<Monitor> page;
};
