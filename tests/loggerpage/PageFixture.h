/*
 * Gives each page test a temporary installation, a simulated instrument and the page itself,
 * driven as a user would drive it. SetUp makes the folders, Instrument starts the double and
 * writes it into the settings as the detected equipment, and OpenPage creates the window. The two
 * may be called in either order, which lets a test see the page without equipment. The click
 * helpers return only when the page is no longer busy, so results can be checked right after them.
 * The link objects and several flags are globals, so SetUp and TearDown reset them between tests.
 */
#pragma once
// The data logger page on the headless backend, created as the host's tab control creates it (without the
// host), over a program and data folder of the test's own, with the test's instrument on a pty or on TCP.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "loggerpage/DataLoggerDlg.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/RandomBytes.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "resource/ResourceFolders.h"
#include "simulator/Simulator.h"
#include "tools/TabControl.h"
#include "ui/headless/Driver.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;
namespace ui = ax::ui;

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bDataLoggerBusy = false;
        g_strMorvenResources = L"Datalogger*DATALOGGER*DATALOGGER*xml&";
        UseInstallation(tmp.path(), program, data, settings);
        fs::create_directories(PcFolder());
        fs::create_directories(equipment);
    }
    // The order matters: the worker may still be talking to the instrument, so it is awaited and
    // the page destroyed before the double stops and the ports close.
    void TearDown() override {
        if (page) {
            EXPECT_TRUE(page->WaitForWorker(std::chrono::minutes(2)));
            page.reset();
        }
        if (sim) sim->Stop();
        g_SerialPort.Close();
        g_TelnetSocket.Close();
        // The settings object goes with the fixture, so no global pointer to it may remain.
        g_pXmlGlobalObj = nullptr;
    }

    // The instrument of that profile, detected on a pty or on TCP.
    void Instrument(const std::string& profile, bool tcp = false) {
        sim::Options options;
        options.profile = sim::Profile::Load(fs::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" / "profiles" /
                                             profile);
        options.folder = equipment;
        // Port 0 lets the system pick a free port, which is why the record below asks the running
        // double for its port.
        sim = tcp ? sim::Simulator::OnTcp(options, 0) : sim::Simulator::OnPty(options);
        const bool morven = options.profile.family == "MORVEN";
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_Name = ax::AnsiToWide(options.profile.name);
            r.E_FamilyName = morven ? L"MORVEN" : L"TALISKA";
            r.E_FamilyID = morven ? L"90" : L"60";
            r.E_FileFormat = morven ? L"XML" : L"BINARY";
            r.CommandType = options.profile.commandType;
            r.BaudRate = 115200;
            // Only one of the serial port and the IP address is filled, so the record names a
            // single link.
            r.E_ComPort = tcp ? L"" : ax::AnsiToWide(sim->SlavePath());
            r.E_TelnetIP = tcp ? L"127.0.0.1" : L"";
            r.TelnetPort = tcp ? sim->Port() : -1;
        });
    }
    // Creates the page's window and shows it, as the tab control does.
    void OpenPage() {
        page = std::make_unique<CDataLoggerDlg>();
        drv.Run([this] {
            page->Create(0, nullptr);
            ShowNotified(*page, true);
        });
    }
    ui::ListCtrl List(int id) { return page->Item<ui::ListCtrl>(id); }
    std::vector<std::wstring> Rows(int id) {
        std::vector<std::wstring> rows;
        for (int i = 0; i < List(id).GetItemCount(); ++i)
            rows.push_back(List(id).GetItemText(i, 0));
        return rows;
    }
    // The result is negative when no row has that text.
    int Row(int id, const std::wstring& text) { return List(id).FindItem(text); }
    // Clicks and waits for the operation the click started.
    void ClickAndWait(int id) {
        drv.Click(page->GetDlgItem(id));
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(drv.WaitFor([this] { return !page->IsBusy(); }, std::chrono::minutes(2)));
    }
    // Double-clicks the first row: on the folder row this lists the files, and in a listing it
    // goes back up.
    void ListEquipment() {
        drv.SelectRows(List(datalogger_ids::kEquipmentList), {0});
        drv.DoubleClick(List(datalogger_ids::kEquipmentList));
        ASSERT_TRUE(drv.WaitFor([this] { return !page->IsBusy(); }, std::chrono::minutes(2)));
    }
    // The texts of the boxes so far in the test, oldest first, so a later check must include the
    // earlier ones.
    std::vector<std::wstring> BoxTexts() {
        std::vector<std::wstring> texts;
        for (const auto& box : drv.Boxes())
            texts.push_back(box.text);
        return texts;
    }
    std::wstring Text(int n) { return settings.GetLanguageText(n); }
    fs::path PcFolder() const { return data / "Files"; }
    std::string Log() const { return ax::ReadWholeFile(data / "Log" / "Day.log").value_or(""); }

    ui::headless::Driver drv;
    // Must stay above the three paths, which are initialised from it in declaration order.
    TempFolder tmp;
    fs::path program = tmp.path() / "program";
    fs::path data = tmp.path() / "data";
    fs::path equipment = tmp.path() / "equipment";
    Xml_GlobalObj settings;
    std::unique_ptr<sim::Simulator> sim;
    std::unique_ptr<CDataLoggerDlg> page;
};
