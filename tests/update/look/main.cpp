// The automatic update page in real windows: the user starts an update of the simulated instrument from the
// servlet double, which sends the firmware archive slowly, presses Cancel while it comes in, leaves the question
// open until the download has ended and answers Yes. Nothing may reach the instrument and no success may show.
// Pictures of the page during the download and after the stop, in English and Castellano (not part of the
// product).
//   update_look <folder for the PNG files>
// Exit code 0 when the instrument received no record and the page stayed idle without a success.
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/StopQuestion.h"
#include "look/Answers.h"
#include "look/DayLog.h"
#include "look/Ending.h"
#include "look/Installation.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "platform/Files.h"
#include "platform/RandomBytes.h"
#include "platform/Text.h"
#include "server/ZipFixture.h"
#include "servers/ServletDouble.h"
#include "simulator/Simulator.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"
#include "update/AutomaticUpdate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

constexpr int kUpdate = 1, kCancel = 2, kBar = 1021;
constexpr wchar_t kOffer[] = L"ArdeluxAVAILABLE<>Faster channel scans<>2.10";

std::string Utf8(int text) {
    return ax::WideToUtf8(g_pXmlGlobalObj->GetLanguageText(text));
}

// The archive of an update folder for the simulated instrument: its .INI, a script that sends fw.hex, and fw.hex
// made by objcopy from random bytes.
bool MakeArchive(const fs::path& work, const std::string& equipment, const fs::path& zip) {
    fs::create_directories(work);
    std::ofstream(work / "fw.bin", std::ios::binary) << RandomBytes(64 * 1024, 42);
    const std::string objcopy =
        "objcopy -I binary -O ihex '" + (work / "fw.bin").string() + "' '" + (work / "fw.hex").string() + "'";
    if (std::system(objcopy.c_str()) != 0) return false;
    const std::vector<ZipEntry> entries = {
        {"update.ini", "VERSION ID=2.10\r\nNAME=" + equipment + "\r\nID=42\r\nPATCHFILE=upd.qsx\r\n"},
        {"upd.qsx", "OPENCOM\r\nSENDHEX fw.hex *HX\r\n"},
        {"fw.hex", *ax::ReadWholeFile(work / "fw.hex")}};
    return MakeZip(zip, entries);
}

// Server.xml naming the servlet double for the requests and the downloads.
void ServeFrom(const fs::path& program, const std::string& location) {
    std::ofstream(program / "Server.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << location
        << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<1>FirmwareAvailability</1>"
           "<2>FirmwareAvailabilityNewUser</2><5>/</5><7>" << location << "/</7>"
           "<14>FirmwareDownloadCounter</14><16>CatalogAction</16>\n</Server>\n";
}

std::string Drive(ax::update::AutomaticUpdate& page, const fs::path& folder, const fs::path& archive,
                  const sim::Simulator& instrument) {
    // What each step leaves unchecked when it goes wrong: the checks after it need it.
    const std::string afterYes = "the checks after Yes (the page idle, no record sent, no success shown or "
                                 "logged, the page kept, no archive left) and the pictures after the stop";
    const std::string afterCancel = "the stop question, its wait for the answer, " + afterYes;
    const std::string afterUpdate = "the bar, the picture during the download, Cancel, " + afterCancel;
    if (!WaitUntil([&] { return page.IsWindowVisible(); }))
        return StoppedAt("", "the page did not come up", "Update, " + afterUpdate);
    // Shown as the main window shows it, with the server's offer.
    OnUi([&] { page.SendMessage(WM_SHOWWINDOW, 1, 0); });
    if (!page.GetDlgItem(kUpdate).IsWindowEnabled())
        return StoppedAt("", "Update is not enabled", afterUpdate);
    const std::string confirm = Utf8(74);
    if (!ClickOn(page.GetDlgItem(kUpdate))) return StoppedAt("", "Update could not be pressed", afterUpdate);
    if (!WaitUntil([&] { return AnswerBox(confirm); }, std::chrono::seconds(20)))
        return StoppedAt("", "the version question did not show", afterUpdate);
    std::string faults;
    ProgressCtrl bar = page.Item<ProgressCtrl>(kBar);
    if (!WaitUntil([&] { return bar.GetPos() > 10; }, std::chrono::seconds(30)))
        AddFault(faults, "the bar does not move while the firmware comes in");
    if (!SavePicture(page, folder / "automatic_update_download.png"))
        AddFault(faults, "no picture during the download");
    if (fs::exists(archive)) return StoppedAt(faults, "the download ended before Cancel", afterCancel);
    if (!ClickOn(page.GetDlgItem(kCancel)))
        return StoppedAt(faults, "Cancel could not be pressed", afterCancel);
    if (!WaitUntil([&] { return !VisibleWindowId(confirm).empty(); }, std::chrono::seconds(20)))
        return StoppedAt(faults, "the stop question did not show", "its wait for the answer, " + afterYes);
    // The question stays open until the whole archive is in and the update waits for the answer.
    if (!WaitUntil([&] { return fs::exists(archive) && HeldByStopQuestion(); }))
        AddFault(faults, "the update did not wait for the answer");
    if (instrument.LinesHandled() != 0)
        AddFault(faults, "the instrument received records while the question was open");
    if (!AnswerBox(confirm)) return StoppedAt(faults, "the stop question could not be answered", afterYes);
    const std::wstring exitText = g_pXmlGlobalObj->GetLanguageText(29);
    if (!WaitUntil([&] { return page.GetDlgItemText(kCancel) == exitText; }, std::chrono::seconds(20)))
        AddFault(faults, "the page did not come back to idle");
    if (instrument.LinesHandled() != 0 || !instrument.Image().empty())
        AddFault(faults, "the instrument received " + std::to_string(instrument.LinesHandled()) +
                             " records after Yes");
    if (!VisibleWindowId(Utf8(101)).empty()) AddFault(faults, "a success box shows");
    if (DayLog().find("successfully completed") != std::string::npos)
        AddFault(faults, "the log tells a success");
    if (!page.IsWindowVisible()) AddFault(faults, "the page went away");
    if (fs::exists(archive)) AddFault(faults, "the stopped download's archive is left");
    for (const wchar_t* language : {L"English", L"Castellano"}) {
        g_pXmlGlobalObj->LoadLanguage(language);
        g_strMode = kOffer;
        // Shown again on the ui thread; the picture is taken once the toolkit has handled the paints pending.
        OnUi([&] { page.SendMessage(WM_SHOWWINDOW, 1, 0); });
        const fs::path png = folder / ("automatic_update_stopped_" + ax::WideToUtf8(language) + ".png");
        if (SavePicture(page, png))
            std::printf("update_look: %s\n", png.c_str());
        else
            AddFault(faults, "no picture " + png.string());
    }
    return faults;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "update_look");
    if (!folder) return 2;
    Installation installation;
    const fs::path work = installation.temp.path() / "work", zip = work / "SLOW.zip";

    sim::Options options;
    options.profile = sim::Profile::Load(fs::path(ARDELUX_SOURCE_DIR) / "tests/simulator/profiles/taliska.profile");
    auto instrument = sim::Simulator::OnPty(options);
    installation.settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_Name = ax::AnsiToWide(options.profile.name);
        r.E_FamilyName = ax::AnsiToWide(options.profile.family);
        r.E_FileFormat = L"BINARY";
        r.E_SerialNo = ax::AnsiToWide(options.profile.serial);
        r.E_Version = ax::AnsiToWide(options.profile.version);
        r.E_ComPort = ax::AnsiToWide(instrument->SlavePath());
        r.BaudRate = 115200;
        r.CommandType = options.profile.commandType;
        r.E_FamilyID = L"12";
        r.EquipmentId = 42;
    });
    if (!MakeArchive(work, options.profile.name, zip)) {
        std::fprintf(stderr, "update_look: no firmware archive\n");
        return 1;
    }
    ServletDouble servlets(installation.temp.path(), "{}");
    servlets.SetTable(R"({"/servlet/FirmwareAvailability": ")" + servlets.BaseUrl() + R"(/dl/SLOW.zip<>2.10",
        "/dl/SLOW.zip": {"file": ")" + zip.string() + R"(", "rate": 25000},
        "/servlet/FirmwareDownloadCounter": "COUNTED", "/servlet/CatalogAction": "RESULT_OK42"})");
    ServeFrom(installation.program, servlets.BaseUrl());
    g_strMode = kOffer;

    if (!StartDisplay(argc, argv, "update_look")) return 1;
    EndWith("update_look", installation.temp.path());
    EndStopping([&] { servlets.Stop(); });
    std::string failure = "not run";
    {
        ax::update::AutomaticUpdate page;
        std::thread user([&] {
            failure = Drive(page, *folder, installation.data / "Firmware" / "TALISKA" / "SLOW.zip", *instrument);
            // A step that went wrong can leave a question open, which the page's end would wait on.
            if (!failure.empty()) EndNow(1, failure);
            page.EndDialog(IDOK);
        });
        page.DoModal();
        user.join();
    }
    wx::Stop();
    instrument->Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "update_look: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
