#pragma once
// The update pages on the headless backend, with a program and data folder of their own, the servlet double,
// the instrument simulator on a pseudo-terminal or TCP, and a stand-in for the main window ("Ardelux 4") that
// the pages return to.
#include "script/InstrumentFixture.h"
#include "server/ServerFixture.h"
#include "server/ZipFixture.h"

#include "app/PendingPage.h"
#include "app/WindowPosition.h"
#include "foundation/StopQuestion.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "ui/headless/Driver.h"

#include <cstdlib>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
namespace ui = ax::ui;

class UpdatePageTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        g_bRun = false;
        g_bRedetectOnShow = false;
        g_nDownloadAbort = 0;
        g_strWindowPos = L"";
        g_strOsName = L"WIN10";
        OwnWaits(); // no test here runs one out
        drv.Run([&] { ASSERT_TRUE(mainWindow.CreatePage(nullptr, kMainWindowTitle)); });
        work = temp.path() / "work";
        fs::create_directories(work);
    }
    void TearDown() override {
        g_bRun = false;
        g_SerialPort.Close();
        g_TelnetSocket.Close();
        if (sim) sim->Stop();
        ServerFixture::TearDown();
    }

    // The classic instrument on a pseudo-terminal, detected into the record.
    sim::Simulator& StartInstrument(const char* profile = "taliska.profile") {
        sim::Options options;
        options.profile = sim::Profile::Load(fs::path(ARDELUX_SOURCE_DIR) / "tests" / "simulator" / "profiles" /
                                             profile);
        sim = sim::Simulator::OnPty(options);
        settings->UpdateEquipment([&](EquipmentRecord& r) {
            r.E_Name = ax::AnsiToWide(options.profile.name);
            r.E_FamilyName = ax::AnsiToWide(options.profile.family);
            r.E_FileFormat = L"BINARY";
            r.E_SerialNo = ax::AnsiToWide(options.profile.serial);
            r.E_Version = ax::AnsiToWide(options.profile.version);
            r.E_ComPort = ax::AnsiToWide(sim->SlavePath());
            r.BaudRate = 115200;
            r.CommandType = options.profile.commandType;
            r.E_FamilyID = L"12";
            r.EquipmentId = 42;
            r.E_TelnetIP = L"";
            r.TelnetPort = -1;
        });
        return *sim;
    }

    // An update folder for the recorded equipment: its .INI (version 2.10, id 42; lines ending in `eol`), a script
    // that sends fw.hex, and fw.hex made by objcopy from `image`.
    fs::path UpdateFolder(const std::string& name, const std::string& image,
                          const std::string& script = "OPENCOM\nSENDHEX fw.hex *HX\n", const std::string& eol = "\n") {
        const fs::path folder = work / name;
        fs::create_directories(folder);
        std::ofstream(folder / "update.ini") << "VERSION ID=2.10" << eol << "NAME="
                                             << ax::WideToAnsi(settings->Equipment().E_Name) << eol << "ID=42" << eol
                                             << "PATCHFILE=upd.qsx" << eol;
        std::ofstream(folder / "upd.qsx") << script;
        std::ofstream(folder / "fw.bin", std::ios::binary) << image;
        const std::string command = "objcopy -I binary -O ihex '" + (folder / "fw.bin").string() + "' '" +
                                    (folder / "fw.hex").string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        fs::remove(folder / "fw.bin");
        return folder;
    }
    // The folder's files as a zip archive.
    fs::path Archive(const fs::path& folder, const std::string& name) {
        std::vector<ZipEntry> entries;
        for (const auto& file : fs::directory_iterator(folder))
            entries.push_back({file.path().filename().string(), *ax::ReadWholeFile(file.path())});
        const fs::path zip = work / name;
        EXPECT_TRUE(MakeZip(zip, entries));
        return zip;
    }

    // Creates the page hidden under its lookup title, as the main window does.
    template <class Page> void Create(Page& page, const wchar_t* title) {
        drv.Run([&] {
            ASSERT_TRUE(page.Create(Page::kTemplate, nullptr));
            page.SetWindowText(title);
            page.ShowWindow(ui::SW_HIDE);
        });
    }
    void Show(ui::Window& page) {
        drv.Run([&] { ShowWindowNotified(page); });
    }
    bool BackAtMain() {
        return drv.WaitFor([&] { return mainWindow.IsWindowVisible(); });
    }
    std::vector<std::wstring> BoxTexts() {
        std::vector<std::wstring> texts;
        for (const auto& box : drv.Boxes())
            texts.push_back(box.text);
        return texts;
    }
    // Does `stop` (the click or close that asks whether to stop the running script) and answers Yes once the
    // script is held at the question, or has gone 20 lines on without stopping; the lines the instrument had
    // handled when the question came up.
    int StopTheRunAnsweringYes(const std::function<void()>& stop) {
        drv.HoldBoxes(true);
        int asked = 0;
        std::thread user([&] {
            drv.WaitForBox();
            asked = sim->LinesHandled();
            drv.WaitFor([&] { return HeldByStopQuestion() || sim->LinesHandled() > asked + 20; });
            drv.AnswerBox(ui::IDYES);
        });
        stop();
        user.join();
        drv.HoldBoxes(false);
        return asked;
    }
    bool Logged(const std::string& line) { return Log().find(line) != std::string::npos; }
    std::wstring Text(int n) { return settings->GetLanguageText(n); }
    // The box for a name from the server that cannot stand as a file name on the PC.
    std::wstring RefusedName(const std::wstring& name) {
        return Text(622) + L"\n\n" + Text(626) + L" \"" + name + L"\"";
    }

    ui::headless::Driver drv;
    PendingPage mainWindow;
    std::unique_ptr<sim::Simulator> sim;
    fs::path work;
};
