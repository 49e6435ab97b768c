/*
 * Gives a test an isolated program environment, a simulated instrument and a page that records
 * what the plan commands do to it. SetUp writes the files first, then points the program's globals
 * at them and loads the settings, so a test can start from there. Instrument builds the double,
 * describes it in the settings' equipment record and opens the link; it has to run before a
 * command that sends or receives. The test then lists plans with Add, runs commands on the page,
 * and checks the table, Boxes and LogHas. TearDown releases the link and takes the settings out of
 * the globals before the members are destroyed.
 */
#pragma once
// A program folder (schemas, a language whose text n reads "[n]", Server.xml with the access codes), a data
// folder with short XON and ACK time-outs, the headless ui, and the instrument double of either family on a
// pty paced at 115200 baud or on TCP 127.0.0.1, keeping its plans in a folder of its own. A small editor page
// stands in for the plan editor: a plan list over the page's table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/LinkFixture.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "plans/ChannelPlanTable.h"
#include "plantransfer/PlanCommands.h"
#include "resource/ResourceWindow.h"
#include "simulator/Simulator.h"
#include "ui/Dialog.h"
#include "ui/headless/Driver.h"

// These must equal the AccessCode0 and AccessCode2 values SetUp writes to Server.xml, where the
// "&" stands escaped as "&amp;". Instrument gives the same values to the double, so both ends
// agree.
inline const std::string kAccess0 = "*4321&", kAccess2 = "*54321";

// The page the commands work on: its plan list is the list of a small dialog.
class TestPage : public plantx::PlanEditorPage {
public:
    TestPage() : m_host(274) {
        m_host.Create();
        m_list = m_host.Item<ax::ui::ListCtrl>(1170);
        m_list.InsertColumn(0, L"", ax::ui::LVCFMT_LEFT, 150);
    }
    plans::ChannelPlanTable& Table() override { return m_table; }
    ax::ui::ListCtrl& PlanList() override { return m_list; }
    ax::ui::Window* PageWindow() override { return &m_host; }
    // The list row and the table slot share one index, so the record must be in the table before
    // this call. SamplePlan's ALPHA in TER with PROT is listed as "(TER)ALPHA(PROT)". The new row
    // is selected on top of whatever was selected before; Add clears the selection first for that
    // reason.
    void AddPlanToList(int slot) override {
        const plans::ChannelPlanRecord& plan = m_table[slot];
        m_list.InsertItem(slot, L"(" + plan.Band + L")" + plan.PlanName + L"(" + plan.Protection + L")");
        m_list.SetItemState(slot, ax::ui::LVIS_SELECTED, ax::ui::LVIS_SELECTED);
    }
    void ShowSelectedPlan() override { ++shows; }
    void UpdateButtonStates() override {}
    // Table and list are emptied together, since a row number is used directly as a slot number.
    void ClearAllPlans() override {
        for (int i = 0; i < plans::ChannelPlanTable::kSlots; ++i)
            m_table.ClearPlan(i);
        m_list.DeleteAllItems();
        ++clears;
    }
    void EnableControls(bool enable) override { controlsEnabled = enable; }
    void EnableMenuBar(bool enable) override { menuEnabled = enable; }
    void EnableSaveButtons(bool enable) override { saveEnabled = enable; }
    void ShowEquipmentText(const std::wstring& text) override { labels.push_back(text); }
    int ShownChannelCount() override {
        int row = m_list.GetNextItem(-1, ax::ui::LVNI_SELECTED);
        return row < 0 ? 0 : m_table[row].Channels();
    }
    int ShownPlan() override { return m_list.GetNextItem(-1, ax::ui::LVNI_SELECTED); }
    void ShowPlan(int row) override {
        Select(row);
        shown.push_back(row);
    }
    std::wstring ShownPlanName() override { return Shown().PlanName; }
    std::wstring ShownPlanBand() override { return Shown().Band; }

    // Adds a plan as the editor would list it, selected alone.
    void Add(const plans::ChannelPlanRecord& plan) {
        // The row count, read before the insertion, is the next slot: with three plans listed in
        // slots 0 to 2, the new one goes to slot 3. This needs a free slot and rows without gaps.
        int n = m_list.GetItemCount();
        m_table[n] = plan;
        m_list.SetItemState(-1, 0, ax::ui::LVIS_SELECTED);
        AddPlanToList(n);
    }
    void Select(int row) {
        // Item index -1 applies the state to the whole list, so the row selected next ends up
        // selected alone.
        m_list.SetItemState(-1, 0, ax::ui::LVIS_SELECTED);
        m_list.SetItemState(row, ax::ui::LVIS_SELECTED, ax::ui::LVIS_SELECTED);
    }

    int shows = 0, clears = 0;
    // The rows ShowPlan was asked for, in order.
    std::vector<int> shown;
    bool controlsEnabled = true, menuEnabled = true, saveEnabled = false;
    std::vector<std::wstring> labels;

private:
    // Without a selection this falls back to slot 0, so the name and band getters still have a
    // record to read, whereas ShownPlan returns -1 and ShownChannelCount returns 0.
    const plans::ChannelPlanRecord& Shown() {
        int row = m_list.GetNextItem(-1, ax::ui::LVNI_SELECTED);
        return m_table[row < 0 ? 0 : row];
    }
    ax::ui::Dialog m_host;
    ax::ui::ListCtrl m_list;
    plans::ChannelPlanTable m_table;
};

// A plan of `channels` channels, with values the older family's file keeps.
inline plans::ChannelPlanRecord SamplePlan(const std::wstring& name, const std::wstring& band,
                                           const std::wstring& protection, int channels) {
    plans::ChannelPlanRecord plan;
    plan.PlanName = name;
    plan.Band = band;
    plan.Protection = protection;
    plan.SourceFormat = L"NEW";
    const bool sat = band == L"SAT";
    plan.DefaultSignalType = sat ? L"DVB-S" : L"DVB-T/H";
    for (int c = 0; c < channels; ++c) {
        plan.ChannelNameList.push_back(L"CH" + std::to_wstring(c + 1));
        wchar_t frequency[32];
        // "%f" writes six decimals: the third terrestrial channel (c = 2) gets "490.000000", the
        // third satellite one "10740.000000".
        std::swprintf(frequency, 32, L"%f", sat ? 10700.0 + c * 20 : 474.0 + c * 8);
        plan.FrequencyList.push_back(frequency);
        plan.CentreFrequencyList.push_back(frequency);
        // Lengthens the remaining per-channel lists, so that back() below refers to the channel
        // being added. With zero channels the loop never runs and the plan stays empty, which the
        // test of an empty plan relies on.
        plan.AppendEmptyChannelEntries();
        plan.SignalTypeList.back() = sat ? L"DVB-S" : L"DVB-T/H";
        if (sat) plan.SymbolRateList.back() = L"27500 SYMB.RATE";
    }
    return plan;
}

class PlanTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directories(program / "Language");
        fs::create_directories(data);
        fs::create_directories(store);
        fs::copy(fs::path(ARDELUX_SOURCE_DIR) / "data" / "schema", program / "schema", fs::copy_options::recursive);
        fs::copy_file(fs::path(ARDELUX_SOURCE_DIR) / "data" / "Client.xml", data / "Client.xml");
        {
            // The inner block closes the stream, so the language file is complete on disk before
            // LoadLanguage reads it.
            std::ofstream language(program / "Language" / "Numbers.xml", std::ios::binary);
            language << "<?xml version=\"1.0\"?>\n<Numbers>";
            for (int n = 0; n < 700; ++n)
                language << "<T" << n + 101 << ">[" << n << "]</T" << n + 101 << ">";
            language << "</Numbers>\n";
        }
        std::ofstream(program / "Server.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<AccessCode0>*4321&amp;</AccessCode0>"
               "<AccessCode2>*54321</AccessCode2>\n</Server>\n";
        // Code that looks up the home folder now lands in the temporary folder.
        setenv("HOME", tmp.path().c_str(), 1);
        g_strProgramFolder = ax::FromPath(program);
        g_strDataFolder = ax::FromPath(data);
        g_bLogOn = true;
        // The global borrows the fixture's own member, so TearDown must set it back to null before
        // settings is destroyed.
        g_pXmlGlobalObj = &settings;
        settings.LoadLanguage(L"Numbers");
        UseShortTimeouts(settings);
        // The second field is the plan folder and the third the root element of the XML plans.
        // Tests overwrite this string to try other layouts.
        g_strMorvenResources = L"ChannelPlan*plans/*CHANNEL-SET*XML&";
        // These globals outlive a single test, so they are reset here to keep one test's state out
        // of the next.
        g_bRun = false;
        g_bSendRunning = false;
        CArdelux40DlgShared::CommonFlag = 0;
    }
    void TearDown() override {
        // In tests that never call Instrument, sim is still null here.
        ReleaseLink(sim.get());
        g_pXmlGlobalObj = nullptr;
        g_strMorvenResources = L"";
    }

    // The instrument of a family on the link asked for, detected as the program would have it.
    sim::Simulator& Instrument(bool morven, bool ethernet) {
        sim::Options options;
        options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" /
                                             "profiles" / (morven ? "morven.profile" : "taliska.profile"));
        options.profile.accessCodes = {morven ? kAccess2 : kAccess0};
        options.profile.commandType = morven ? 2 : 0;
        options.folder = store;
        options.baud = 115200;
        // Folders of both families are created whichever is asked for. A terrestrial PROT plan is
        // stored in FI01, a terrestrial MOD plan in FI02 and a satellite MOD plan in FI05.
        for (const char* code : {"FI01", "FI02", "FI04", "FI05"})
            std::filesystem::create_directories(store / code);
        std::filesystem::create_directories(store / "plans" / "SAT");
        std::filesystem::create_directories(store / "plans" / "TER");
        // Port 0 lets the system pick a free TCP port. The equipment record is filled in
        // afterwards because the port or the pty path is known only once the double exists.
        sim = ethernet ? sim::Simulator::OnTcp(options, 0) : sim::Simulator::OnPty(options);
        for (sim::CommandEntry& entry : sim::PlanDeleteCommands())
            sim->AddCommand(std::move(entry));
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_Name = morven ? L"MORVEN-8" : L"TALISKA-HD";
            r.E_FamilyName = morven ? L"MORVEN" : L"TALISKA";
            r.E_FamilyID = morven ? L"70" : L"20";
            r.E_FileFormat = morven ? L"XML" : L"BINARY";
            r.CommandType = options.profile.commandType;
            r.BaudRate = 115200;
            r.Options = 1 | 2 | 1 << 16 | 1 << 18; // both bands, DVB-S and DVB-T/H
            if (ethernet) {
                r.E_TelnetIP = L"127.0.0.1";
                r.TelnetPort = sim->Port();
            } else {
                r.E_ComPort = ax::AnsiToWide(sim->SlavePath());
                // The record keeps values between updates, so the network address and port are
                // blanked to leave no trace of an earlier TCP setup.
                r.E_TelnetIP.clear();
                r.TelnetPort = -1;
            }
        });
        if (ethernet) g_TelnetSocket.SetReceiveTimeout(300);
        Resource_Update().CmdType(); // opens the link, as the plan dialog's first step does
        return *sim;
    }

    // A log that was never written reads as empty text, so LogHas then returns false for any
    // non-empty text.
    std::string Log() const { return ax::ReadWholeFile(data / "Log" / "Day.log").value_or(""); }
    // The log ends each line of a text with CR LF.
    bool LogHas(std::string text) const {
        // "A\nB" has its line feed at 1; the insertion makes it "A\r\nB" and the search resumes at
        // 3. Advancing by less than two would find the same line feed again and never end.
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.insert(at, 1, '\r');
        return Log().find(text) != std::string::npos;
    }
    // Returns the boxes shown since the previous call and marks them as read: after one box was
    // fetched, two more give a result of two. Both the loop and the new mark use one snapshot, so
    // a box that appears meanwhile is left for the next call.
    std::vector<std::wstring> Boxes() {
        std::vector<std::wstring> texts;
        auto boxes = ui.Boxes();
        for (size_t i = seen; i < boxes.size(); ++i)
            texts.push_back(boxes[i].text);
        seen = boxes.size();
        return texts;
    }

    ax::ui::headless::Driver ui;
    // Must be declared before the three paths, which are initialised from it in declaration order.
    TempFolder tmp;
    const std::filesystem::path program = tmp.path() / "program";
    const std::filesystem::path data = tmp.path() / "data";
    const std::filesystem::path store = tmp.path() / "equipment";
    Xml_GlobalObj settings;
    std::unique_ptr<sim::Simulator> sim;
    size_t seen = 0;
};

// Runs both links: false serial (pty at 115200 baud), true TCP.
class OnEitherLink : public PlanTransferTest, public ::testing::WithParamInterface<bool> {};
