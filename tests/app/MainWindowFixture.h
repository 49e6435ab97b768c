#pragma once
// The main window on the headless backend, in a fresh HOME with the installation's default files, with
// services that record what the window asks of the subsystems.
#include "app/Ardelux40Dlg.h"
#include "app/MenuResources.h"
#include "app/WindowPosition.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "ui/Backend.h"
#include "ui/headless/Driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ui = ax::ui;

// Records each call in order, with whether it ran on a worker thread; a gate holds the catalogue thread.
class RecordingServices : public MainWindowServices {
public:
    void Note(const std::string& what) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(what);
    }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    bool Called(const std::string& what) {
        for (const auto& c : Calls())
            if (c == what) return true;
        return false;
    }
    void HoldCatalogue() { m_holdCatalogue = true; }
    void ReleaseCatalogue() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_holdCatalogue = false;
        m_gate.notify_all();
    }

    void CreateDataFolders(CArdelux40Dlg&) override { Note("CreateDataFolders"); }
    void LoadFamilyCatalogue(CArdelux40Dlg&) override {
        std::unique_lock<std::mutex> lock(m_lock);
        m_gate.wait(lock, [&] { return !m_holdCatalogue; });
        m_calls.push_back("LoadFamilyCatalogue");
    }
    void GetMorvenResources(CArdelux40Dlg&, const std::wstring& family) override {
        Note("GetMorvenResources " + ax::WideToUtf8(family));
    }
    void GetFamilyUsbIds(CArdelux40Dlg&) override { Note("GetFamilyUsbIds"); }
    void StartupVersionCheck(CArdelux40Dlg&) override { Note("StartupVersionCheck"); }
    void EnumerateEquipmentPorts(CArdelux40Dlg& dlg) override {
        Note("EnumerateEquipmentPorts");
        if (ui::GetBackend().IsUiThread()) ++m_portListingsOnUiThread;
        MainWindowServices::EnumerateEquipmentPorts(dlg);
    }
    bool Call_DetectMethod(CArdelux40Dlg&) override {
        Note("Call_DetectMethod");
        // A detection that only ends when the window asks it to stop.
        while (!g_bCloseRequested && !m_detectionEnds)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_detectionEnds;
    }
    void CheckReminderFile(CArdelux40Dlg&) override { Note("CheckReminderFile"); }
    void AvailabilityCheck(CArdelux40Dlg&) override { Note("AvailabilityCheck"); }
    void StolenCheck(CArdelux40Dlg&) override { Note("StolenCheck"); }
    void RunEmailDialog(CArdelux40Dlg&) override {
        Note("RunEmailDialog");
        if (!m_emailMessage.empty()) g_strMode = m_emailMessage;
    }
    void SendLogByEmail(CArdelux40Dlg&) override {
        Note("SendLogByEmail " + ax::WideToUtf8(g_strMode.Get()));
    }
    void OpenTextEditor(CArdelux40Dlg&, const std::wstring& file) override {
        Note("OpenTextEditor " + ax::WideToUtf8(file));
    }

    std::atomic<bool> m_detectionEnds{false};
    std::atomic<int> m_portListingsOnUiThread{0};
    std::wstring m_emailMessage;

private:
    std::mutex m_lock;
    std::condition_variable m_gate;
    bool m_holdCatalogue = false;
    std::vector<std::string> m_calls;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = tmp.path() / "home";
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (tmp.path() / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (tmp.path() / "no-share").c_str(), 1);
        // The default files come from the current directory: the installation data beside the programs.
        ASSERT_EQ(::chdir(ARDELUX_BIN), 0);
        g_bCloseRequested = false;
        g_bStartHidden = false;
        g_bHiddenInTray = 0;
        g_bLogOn = true;
        g_bSoftwareDownloadRunning = false;
        g_strMode = L"";
        g_strWindowPos = L"";
        g_pXmlGlobalObj = &settings;
        CArdelux40Dlg::SetProcessEnd([](int code) { throw ProcessEnded{code}; });
    }
    void TearDown() override {
        if (running.valid()) {
            if (dlg.IsValid() && !dlg.IsEnded()) drv.Close(dlg);
            running.wait();
        }
        WaitForWorkers();
        g_pXmlGlobalObj = nullptr;
    }

    struct ProcessEnded {
        int code;
    };

    // Lets 2 s pass for the splash screen until it has closed by its timer (it may still be setting it up);
    // one that has not come up within `shows` does not come.
    std::thread SplashCloser(std::chrono::milliseconds shows = std::chrono::seconds(20)) {
        return std::thread([this, shows] {
            drv.WaitFor([this] { return drv.FindDialog(293).IsValid(); }, shows);
            drv.WaitFor([this] {
                if (!drv.FindDialog(293).IsValid()) return true;
                drv.AdvanceTime(std::chrono::milliseconds(2000));
                return false;
            });
        });
    }
    // Chooses the tray's Exit, which ends the program after its splash screen; the exit code, -1 without one.
    // A splash screen not up within `shows` does not come: the program goes on.
    int ExitFromTray(std::chrono::milliseconds shows = std::chrono::seconds(20)) {
        std::thread splashCloser = SplashCloser(shows);
        int code = -1;
        try {
            drv.ChooseMenu(dlg, menu_ids::kTrayExit);
        } catch (const ProcessEnded& ended) {
            code = ended.code;
        }
        splashCloser.join();
        return code;
    }
    // Runs the main window up to its first idle.
    void Start(MainWindowServices* with = nullptr) {
        std::thread splashCloser = SplashCloser();
        dlg.SetServices(with ? with : &services);
        running = drv.StartModal(dlg);
        splashCloser.join();
        ASSERT_TRUE(drv.WaitFor([this] { return dlg.IsValid() && dlg.IsWindowVisible(); }));
    }
    // Waits for the port check and the catalogue thread.
    void WaitForWorkers() {
        ASSERT_TRUE(drv.WaitFor([] { return WorkerThread::RunningCount() == 0; }));
    }
    // The window hidden and shown again, as a page hands the screen back.
    void ShowAgain() {
        drv.Run([&] {
            dlg.ShowWindow(ui::SW_HIDE);
            ShowWindowNotified(dlg);
        });
    }
    std::filesystem::path DataFolder() const { return home / "Ardelux4"; }
    std::string Log() const { return ax::ReadWholeFile(DataFolder() / "Log" / "Day.log").value_or(""); }
    std::wstring Client() const {
        const std::string bytes = ax::ReadWholeFile(DataFolder() / "Client.xml").value_or("");
        return bytes.size() > 2 ? ax::Utf16LeToWide(bytes.substr(2)) : L"";
    }
    std::wstring Text(int n) const { return settings.GetLanguageText(n); }
    ui::Menu* MainMenu() { return dlg.GetMenu(); }

    TempFolder tmp;
    std::filesystem::path home;
    Xml_GlobalObj settings;
    ui::headless::Driver drv;
    RecordingServices services;
    CArdelux40Dlg dlg;
    std::future<int> running;
};
