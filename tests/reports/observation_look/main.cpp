// The observations question of the installation reports as a new user's window manager frames it (jwm with the
// distribution's window style: raised borders, a bold 12-point title), in English and Castellano: the title
// bar shows the question whole, as wide as the task list beside the tray draws it in the same font. The user
// answers it with a click on its "no observations" button. A picture of each language.
//   observation_look <folder for the PNG files>
// Exit code 0 when the question reads whole in both languages.
#include "datalogger/DataLoggerTexts.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Answers.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "reports/ict/TdtReports.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

constexpr char kStyle[] = "<WindowStyle decorations=\"motif\"><Font>Sans-12:bold</Font><Width>4</Width></WindowStyle>"
                          "<TaskListStyle><Font>Sans-12:bold</Font></TaskListStyle>\n";

// Which columns of a part of the screen picture hold a light (text) pixel, on the dark title bar and tray.
std::vector<bool> LightColumns(const fs::path& png, const XPlace& part) {
    std::vector<bool> light(std::size_t(std::max(0, part.width)), false);
    std::istringstream text(Output("convert '" + png.string() + "' -crop " + std::to_string(part.width) + "x" +
                                   std::to_string(part.height) + "+" + std::to_string(part.x) + "+" +
                                   std::to_string(part.y) + " +repage -channel R -separate -threshold 60% -scale " +
                                   std::to_string(part.width) + "x1! -depth 8 txt:- 2>/dev/null"));
    for (std::string line; std::getline(text, line);) {
        int x = 0, y = 0, value = 0;
        if (std::sscanf(line.c_str(), "%d,%d: (%d", &x, &y, &value) == 3 && x >= 0 && x < part.width)
            light[std::size_t(x)] = value > 0;
    }
    return light;
}

// The width of the text drawn after the window's icon (the first run of light columns) up to the last light
// column, or up to the run before the close box's cross when `closeBox`; 0 when there is none.
int TextWidth(std::vector<bool> light, bool closeBox) {
    const auto dropRun = [&](bool fromEnd) {
        if (fromEnd) std::reverse(light.begin(), light.end());
        auto it = std::find(light.begin(), light.end(), true);
        while (it != light.end() && *it)
            *it++ = false;
        if (fromEnd) std::reverse(light.begin(), light.end());
    };
    dropRun(false);
    if (closeBox) dropRun(true);
    const auto first = std::find(light.begin(), light.end(), true);
    const auto last = std::find(light.rbegin(), light.rend(), true);
    return first == light.end() ? 0 : int(light.rend() - last) - int(first - light.begin());
}

// Checks the shown question's title bar against the task list and answers it with a click; what was wrong.
std::string LookAndAnswer(const Window& dialog, const fs::path& png) {
    const std::string title = ax::WideToUtf8(dialog.GetWindowText());
    std::string id;
    if (!WaitUntil([&] { return !(id = VisibleWindowId(title)).empty(); }, std::chrono::seconds(10)))
        return "the X server shows no window \"" + title + "\"";
    const unsigned long window = std::stoul(id), frame = FrameOf(window);
    if (frame == 0 || frame == window) return "\"" + title + "\" has no frame of the window manager";
    // The window manager draws the title bar and the task list in its own time: the screen is pictured again
    // until both show the title whole, as long as 20 s.
    const int trayHeight = 32, screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int shown = 0, whole = 0;
    bool pictured = false;
    WaitUntil(
        [&] {
            if (std::system(("import -window root '" + png.string() + "'").c_str()) != 0) return false;
            pictured = true;
            const XPlace outer = PlaceOf(frame), inner = PlaceOf(window);
            shown = TextWidth(LightColumns(png, {outer.x, outer.y, outer.width, inner.y - outer.y}), true);
            whole = TextWidth(LightColumns(png, {0, screenHeight - trayHeight, 640, trayHeight}), false);
            return whole > 0 && shown + 1 >= whole;
        },
        std::chrono::seconds(20));
    if (!pictured) return "no picture";
    std::printf("observation_look: %s\n", png.c_str());
    std::printf("observation_look: \"%s\": %d of %d pixels in the title bar\n", title.c_str(), shown, whole);
    std::string failure;
    if (whole == 0 || shown + 1 < whole)
        failure = "the title bar shows " + std::to_string(shown) + " pixels of \"" + title + "\", the task list " +
                  std::to_string(whole);
    if (!ClickOn(dialog.GetDlgItem(IDCANCEL))) return failure + "; the question did not see the pointer";
    if (!WaitUntil([&] { return !dialog.IsValid() || !dialog.IsWindowVisible(); }, std::chrono::seconds(10)))
        return failure + "; a click on its no button did not answer \"" + title + "\"";
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "observation_look");
    if (!folder) return 2;
    TempFolder temp;
    g_strProgramFolder = ax::FromPath(fs::canonical("/proc/self/exe").parent_path());
    g_strDataFolder = ax::FromPath(temp.path());
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    std::unique_ptr<Child> wm;
    if (!StartWindowManager(wm, temp.path(), kStyle))
        return std::fprintf(stderr, "observation_look: the window manager did not start\n"), 1;
    if (!StartDisplay(argc, argv, "observation_look")) return 1;
    std::string failure;
    for (const char* language : {"English", "Castellano"}) {
        settings.LoadLanguage(ax::AnsiToWide(language));
        ax::CTdtReports report;
        std::string fault = "the question did not come up";
        std::thread user([&] {
            Window dialog;
            if (WaitUntil([&] {
                    dialog = FindWindow(ax::LanguageText(301) + L"?");
                    return dialog.IsValid() && dialog.IsWindowVisible();
                }))
                fault = LookAndAnswer(dialog, *folder / (std::string("observation_question_") + language + ".png"));
            // A failed step leaves the question open: it is closed so that the run ends.
            if (dialog.IsValid() && dialog.IsWindowVisible()) Press(dialog, IDCANCEL);
        });
        report.AskObservation(0, L"Ahora puede añadir anotaciones a la tabla 4.2 (medidas de nivel de señal):");
        user.join();
        if (!fault.empty() && failure.empty()) failure = std::string(language) + ": " + fault;
    }
    wx::Stop();
    g_pXmlGlobalObj = nullptr;
    if (!failure.empty()) return std::fprintf(stderr, "observation_look: %s\n", failure.c_str()), 1;
    return 0;
}
