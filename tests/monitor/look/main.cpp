// The nine measurement screens in real windows: each opens on the monitor page in a harness window, as the
// page opens it, and polls a simulated instrument on a pty; a picture of each once its labels show the
// instrument's values (not part of the product).
//   monitor_look <folder for the PNG files>
// Exit code 0 when every screen shows the instrument's frequency and level and its picture shows the screen.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/Serial.h"
#include "look/Look.h"
#include "monitor/Monitor.h"
#include "monitor/ScreenLayouts.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"
#include "ui/Backend.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace ax::ui;
using namespace monitor;
using namespace look;
namespace fs = std::filesystem;

namespace {

// The harness: a plain top-level window of the Advanced utilities window's template, as the page's host.
constexpr int kHarnessTemplate = 261;
// The background of the screens' labels.
constexpr Colour kLabelBlue = RGB(56, 56, 239);

// The instrument's answer to an item, by how the screen reads it: 474 MHz, +65.3, 2.3E-4, 12 packets in 65 s.
std::string ReplyFor(const PollItem& item) {
    const std::string name = ax::WideToAnsi(item.query).substr(2) + ":";
    switch (item.rule) {
    case Rule::Frequency: return name + "474000";
    case Rule::Tenths:
    case Rule::Unscaled: return name + "+ 653";
    case Rule::ErrorRate: return name + "+ 23E-05";
    case Rule::PacketErrors: return name + "000000012000065000";
    }
    return name;
}

std::wstring Expected(const PollItem& item) { return item.rule == Rule::Frequency ? L"474.00" : L"65.3"; }

// True when every label a frequency or tenths item writes holds the value the instrument gave.
bool ShowsTheInstrument(MeasurementScreen& screen) {
    int checked = 0;
    for (const PollItem& item : screen.Layout().cycle) {
        if (item.rule != Rule::Frequency && item.rule != Rule::Tenths) continue;
        for (const Target& t : item.labels) {
            if (screen.GetDlgItemText(t.id).find(Expected(item)) == std::wstring::npos) return false;
            ++checked;
        }
    }
    return checked > 0;
}

// Opens `layout`'s screen over the page's frame in a fresh harness window and pictures it once live.
std::string LiveScreen(const ScreenLayout& layout, const fs::path& png) {
    Dialog harness(kHarnessTemplate);
    Monitor page;
    if (!harness.Create(kHarnessTemplate, nullptr) || !page.Create(monitor_ids::kTemplate, &harness))
        return "the page does not open";
    harness.MoveWindow(40, 40, harness.GetWindowRect().Width(), harness.GetWindowRect().Height());
    harness.ShowWindow(SW_SHOW);
    page.ShowWindow(SW_SHOW);
    MeasurementScreen screen(layout, &page);
    if (!screen.Create(layout.dialogId, &page)) return "the screen does not open";
    Rect frame = page.GetDlgItem(monitor_ids::kFrame).GetWindowRect();
    page.ScreenToClient(frame);
    screen.MoveWindow(frame);
    if (!WaitPumping([&] { return ShowsTheInstrument(screen); }, std::chrono::seconds(30)))
        return "the labels do not show the instrument's values";
    // The screen's labels must be in the picture, across most of the frame.
    const bool saved = PictureShowing(harness, png, [&](const fs::path& picture) {
        return wx::PictureColourBounds(picture, kLabelBlue).Width() > frame.Width() / 2;
    });
    screen.Stop();
    screen.DestroyWindow();
    page.DestroyWindow();
    harness.DestroyWindow();
    return saved ? "" : "no picture of the screen";
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "monitor_look");
    if (!folder) return 2;
    g_strProgramFolder = ax::FromPath(ARDELUX_BIN);
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    settings.LoadLanguage(L"English");

    const ScreenLayout* layouts[] = {&kDvbTHScreen, &kAnalogFmScreen, &kDvbSScreen,       &kDvbS2Screen,    &kDvbCScreen,
                                     &kVsbScreen,   &kItuJ83Screen,   &kTerrestrialScreen, &kSatelliteScreen};
    auto instrument = sim::Simulator::OnPty({});
    for (const ScreenLayout* layout : layouts)
        for (const PollItem& item : layout->cycle) {
            const std::string reply = ReplyFor(item);
            instrument->AddCommand({ax::WideToAnsi(item.query), false,
                                    [reply](sim::Session&, const sim::Request&) { return sim::Reply{true, reply, {}}; }});
        }
    EquipmentRecord equipment;
    equipment.E_Name = L"TALISKA-HD";
    equipment.E_FamilyID = L"60";
    equipment.E_ComPort = ax::AnsiToWide(instrument->SlavePath());
    equipment.EquipmentId = 1;
    settings.SetEquipment(equipment);

    if (!StartDisplay(argc, argv, "monitor_look")) return 1;
    int failures = 0;
    for (const ScreenLayout* layout : layouts) {
        const std::string name = ax::WideToAnsi(layout->templateName);
        const std::string failure = LiveScreen(*layout, *folder / ("monitor_" + name + ".png"));
        if (!failure.empty()) {
            std::fprintf(stderr, "monitor_look: %s: %s\n", name.c_str(), failure.c_str());
            ++failures;
        }
    }
    g_SerialPort.Close();
    wx::Stop();
    instrument->Stop();
    if (failures) return 1;
    std::printf("monitor_look: pictures in %s\n", folder->c_str());
    return 0;
}
