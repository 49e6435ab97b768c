#pragma once
// The resource window with the instrument double as the detected equipment, on a pty or on TCP; the PC list
// opened at a kind folder of the local store; the window's buttons clicked as a user does.
#include "ResourceFixture.h"

#include "app/WindowPosition.h"

#include "foundation/Settings.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Text.h"
#include "resource/ResourceWindow.h"
#include "simulator/Simulator.h"
#include "simulator/Waits.h"
#include "ui/Controls.h"
#include "ui/headless/Driver.h"

#include <algorithm>
#include <memory>
#include <random>

class TransferTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        OwnWaits();
        g_strMorvenResources = L"Datalogger*DATALOGGER/*DATALOG*dl&ChannelPlan*PLANS/*CHANNELS*xml";
        drv.Run([this] {
            page.CreatePage(nullptr);
            ShowWindowNotified(page);
        });
    }
    void TearDown() override {
        drv.Run([this] { page.DestroyWindow(); });
        g_SerialPort.Close();
        g_TelnetSocket.Close();
        g_TelnetSocket.SetReceiveTimeout(5000);
        if (sim) sim->Stop();
        g_bRun = false;
        g_bSendRunning = false;
        g_strMode = L"";
        ResourceTest::TearDown();
    }

    // The instrument of a profile as the detected equipment of `family`, on a pty or on TCP.
    sim::Simulator& Instrument(const std::string& profile, const std::wstring& family, const std::wstring& familyId,
                               bool ethernet = false) {
        sim::Options options;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" /
                                             "profiles" / profile);
        options.folder = instrument;
        options.byteTimeoutMs = 2000;
        sim = ethernet ? sim::Simulator::OnTcp(options, 0) : sim::Simulator::OnPty(options);
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_Name = family + L" unit";
            r.E_FamilyName = family;
            r.E_FamilyID = familyId;
            r.E_FileFormat = options.profile.IsMorven() ? L"XML" : L"BINARY";
            r.E_Version = L"1.30";
            r.CommandType = 0;
            r.BaudRate = 115200;
            if (ethernet) {
                r.E_TelnetIP = L"127.0.0.1";
                r.TelnetPort = sim->Port();
            } else {
                r.E_ComPort = ax::AnsiToWide(sim->SlavePath());
            }
        });
        if (ethernet) g_TelnetSocket.SetReceiveTimeout(300);
        return *sim;
    }

    // Random bytes in the local store's kind folder of the family.
    std::string LocalFile(const std::wstring& family, const std::wstring& kind, const std::string& name, size_t size) {
        std::string bytes(size, '\0');
        std::mt19937 random(static_cast<unsigned>(size) * 7 + 3);
        for (char& b : bytes)
            b = static_cast<char>(random());
        Put(Store() / ax::ToPath(family) / ax::ToPath(kind) / name, bytes);
        return bytes;
    }

    // The PC list at the kind folder of the detected family.
    void BrowsePc(const std::wstring& kind) {
        drv.Run([&] {
            page.NavigatePcList(L"PC");
            page.NavigatePcList(kind);
        });
    }

    std::vector<std::wstring> Items(int listId) {
        std::vector<std::wstring> items;
        ax::ui::ListCtrl list = page.Item<ax::ui::ListCtrl>(listId);
        for (int i = 0; i < list.GetItemCount(); ++i)
            items.push_back(list.GetItemText(i, 0));
        return items;
    }

    void Select(int listId, const std::vector<std::wstring>& names) {
        const auto items = Items(listId);
        std::vector<int> rows;
        for (const std::wstring& name : names) {
            const auto at = std::find(items.begin(), items.end(), name);
            ASSERT_NE(at, items.end()) << ax::WideToUtf8(name);
            rows.push_back(int(at - items.begin()));
        }
        drv.SelectRows(page.GetDlgItem(listId), rows);
    }

    // Clicks a button and waits for the worker's run to end.
    void Run(int button) {
        drv.Click(page.GetDlgItem(button));
        ASSERT_TRUE(drv.WaitFor([this] { return !page.WorkerRunning(); }, std::chrono::seconds(120)));
    }

    std::vector<std::wstring> BoxTexts() {
        std::vector<std::wstring> texts;
        for (const auto& box : drv.Boxes())
            texts.push_back(box.text);
        return texts;
    }
    std::wstring T(int n) const { return settings.GetLanguageText(n); }

    std::filesystem::path instrument = tmp.path() / "instrument";
    ax::ui::headless::Driver drv;
    std::unique_ptr<sim::Simulator> sim;
    Resource_Update page;
};
