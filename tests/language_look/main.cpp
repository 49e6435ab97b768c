// The language switched while the program runs, as a user does it: the main window's Language menu and the
// language's entry clicked with the pointer under a real window manager (jwm), their places read from the X
// server. Afterwards the main window and the update pages (automatic, manual, QSX file) show each text within
// its control: the gallery's layout check on the live windows, and in their pictures no flat button's text
// runs into the button's border. The program starts in English; Castellano is chosen, then English again.
// On the automatic page Tab from the read-only feature text reaches the flat button to the QSX file page, which shows its focus
// frame, and Space presses it.
//   language_look <folder for the PNG files>
// Exit code 0 when all of it holds.
#include "app/Ardelux40App.h"
#include "app/SingleInstance.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/WinVersion.h"
#include "look/LanguageMenu.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "ui/FlatButton.h"
#include "ui/Menu.h"
#include "ui/wx/WxBackend.h"
#include "update/PageFrame.h"
#include "update/UpdatePages.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

struct Page {
    const wchar_t* lookupTitle;
    const char* name; // in the pictures' names
};
constexpr Page kUpdatePages[] = {{ax::update::kAutomaticTitle, "automatic"},
                                 {ax::update::kManualTitle, "manual"},
                                 {ax::update::kProfileTitle, "qsx_file"}};

// The pixels of a part of a picture, as "#RRGGBB", row by row.
std::vector<std::vector<std::string>> Pixels(const fs::path& png, const Rect& part) {
    std::vector<std::vector<std::string>> rows(part.Height(), std::vector<std::string>(part.Width()));
    std::istringstream text(Output("convert '" + png.string() + "' -crop " + std::to_string(part.Width()) +
                                   "x" + std::to_string(part.Height()) + "+" + std::to_string(part.left) +
                                   "+" + std::to_string(part.top) + " +repage txt:- 2>/dev/null"));
    for (std::string line; std::getline(text, line);) {
        int x = 0, y = 0;
        const std::size_t hash = line.find('#');
        if (line[0] != '#' && std::sscanf(line.c_str(), "%d,%d:", &x, &y) == 2 && hash != std::string::npos &&
            y < part.Height() && x < part.Width())
            rows[y][x] = line.substr(hash, 7);
    }
    return rows;
}

// Whether a flat button's text, as its picture shows it, runs into the band between the button's outline and
// the room its text has: each side of that band is one colour where no text reaches it (the rounded corners
// left out).
bool TextReachesBorder(const fs::path& png, const Rect& button) {
    const auto pixels = Pixels(png, button);
    const int w = button.Width(), h = button.Height(), band = CXPButton::kEdge - 1, corner = 4;
    const auto oneColour = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (pixels[y][x] != pixels[y0][x0]) return false;
        return true;
    };
    return !oneColour(band, corner, band, h - 1 - corner) ||
           !oneColour(w - 1 - band, corner, w - 1 - band, h - 1 - corner) ||
           !oneColour(corner, band, w - 1 - corner, band) ||
           !oneColour(corner, h - 1 - band, w - 1 - corner, h - 1 - band);
}

// What is wrong with the texts of a shown window, one line each; a picture of it in `png`.
std::string Faults(const Window& window, const std::string& what, const fs::path& png) {
    std::string all;
    for (const std::string& fault : wx::LayoutFaults(window))
        all += "\n  " + what + ": " + fault;
    if (!SavePicture(window, png)) return all + "\n  " + what + ": no picture";
    for (const Window& control : window.GetChildren()) {
        const std::wstring text = control.GetWindowText();
        if (control.GetKind() != Kind::Button || (control.GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW ||
            !control.IsWindowVisible() || text.empty())
            continue;
        Rect r = control.GetWindowRect();
        window.ScreenToClient(r);
        if (TextReachesBorder(png, r))
            all += "\n  " + what + ": control " + std::to_string(control.GetDlgCtrlID()) + " \"" +
                   ax::WideToUtf8(text) + "\": its text runs into its border";
    }
    return all;
}

// The X id of the window as the X server shows it under its title of the moment; empty while it is not shown.
std::string ShownId(const Window& window) {
    return VisibleWindowId(ax::WideToUtf8(OnUi<std::wstring>([&] { return window.GetWindowText(); })));
}

// Whether the X server shows the page and no longer the main window: the window manager is done with the
// move between them. A page left before that is photographed before it is on the screen, and the way back
// queues behind the window manager's work on the way there, which a busy machine stretches past its bound.
bool PageOnScreen(const Window& page, const Window& main) {
    return page.IsWindowVisible() && !main.IsWindowVisible() && !ShownId(page).empty() &&
           VisibleWindowId("Ardelux 4").empty();
}

// The main window and each update page, shown as the page buttons show them, in the current language.
std::string CheckWindows(Window& main, const fs::path& folder, const std::string& language) {
    std::string faults =
        Faults(main, "the main window in " + language, folder / ("language_look_main_" + language + ".png"));
    for (const Page& page : kUpdatePages) {
        Window shown = FindWindow(page.lookupTitle);
        ax::update::Navigate(main, ax::update::kMainTitle, page.lookupTitle, true);
        if (!WaitUntil([&] { return PageOnScreen(shown, main); }))
            return faults + "\n  the page " + ax::WideToUtf8(page.lookupTitle) +
                   " did not come up; not run: the pages after it in " + language;
        faults += Faults(shown, std::string("the ") + page.name + " page in " + language,
                         folder / ("language_look_" + std::string(page.name) + "_" + language + ".png"));
        ax::update::Navigate(shown, page.lookupTitle, ax::update::kMainTitle, true);
        if (!WaitUntil([&] { return main.IsWindowVisible() && !VisibleWindowId("Ardelux 4").empty(); },
                       std::chrono::seconds(10)))
            return faults + "\n  the main window did not come back from the " + page.name +
                   " page; not run: the pages after it in " + language;
    }
    return faults;
}

// The control of a window that has the keyboard focus; 0 when none has.
int FocusedControl(const Window& window) {
    return OnUi<int>([&] {
        for (const Window& control : window.GetChildren())
            if (control.HasFocus()) return control.GetDlgCtrlID();
        return 0;
    });
}

// From the page's first control, the read-only feature text, Tab walks the automatic page's buttons to "Run QSX
// file", whose picture shows the focus frame; Space on it brings up the QSX file page.
std::string CheckPageKeyboard(Window& main, const fs::path& folder) {
    constexpr int kFeatures = 1020, kRunQsx = 1000;
    const Colour focusGreen = RGB(5, 182, 28);
    Window page = FindWindow(ax::update::kAutomaticTitle), next = FindWindow(ax::update::kProfileTitle);
    ax::update::Navigate(main, ax::update::kMainTitle, ax::update::kAutomaticTitle, true);
    if (!WaitUntil([&] { return PageOnScreen(page, main); })) return "the automatic page did not come up";
    if (!GiveKeys(ShownId(page))) return "the automatic page did not get the keys";
    OnUi([&] { page.GetDlgItem(kFeatures).SetFocus(); });
    for (int press = 0; press < 16 && FocusedControl(page) != kRunQsx; ++press) {
        const int before = FocusedControl(page);
        Xdotool({"key", "Tab"});
        WaitUntil([&] { return FocusedControl(page) != before; }, std::chrono::seconds(20));
    }
    if (FocusedControl(page) != kRunQsx) return "Tab never reached the automatic page's Run QSX file button";
    const fs::path png = folder / "language_look_automatic_focus.png";
    if (!SavePicture(page, png)) return "no picture of the automatic page";
    Rect button = page.GetDlgItem(kRunQsx).GetWindowRect();
    page.ScreenToClient(button);
    if (wx::PictureColourBounds(png, focusGreen, button).Width() <= 0)
        return "the automatic page's focused Run QSX file button shows no focus frame";
    Xdotool({"key", "space"});
    if (!WaitUntil([&] { return next.IsWindowVisible() && !page.IsWindowVisible(); }, std::chrono::seconds(10)))
        return "Space on the focused Run QSX file button did not bring up the QSX file page";
    ax::update::Navigate(next, ax::update::kProfileTitle, ax::update::kMainTitle, true);
    if (!WaitUntil([&] { return main.IsWindowVisible() && !VisibleWindowId("Ardelux 4").empty(); },
                   std::chrono::seconds(10)))
        return "the main window did not come back from the QSX file page";
    return "";
}

// Plays the user; returns what went wrong, or nothing.
std::string Drive(const fs::path& folder) {
    Window main;
    if (!WaitUntil([&] {
            main = FindWindow(L"Ardelux 4");
            const Menu* bar = main.IsValid() ? main.GetMenu() : nullptr;
            // The port check greys the menu bar while it runs.
            return bar && main.IsWindowVisible() && !VisibleWindowId("Ardelux 4").empty() &&
                   !(bar->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);
        }))
        return "the main window did not come up";
    MoveTo({1270, 10}); // the pointer rests away from the buttons
    std::string faults;
    for (const std::wstring language : {L"Castellano", L"English"}) {
        if (auto failure = ChooseLanguage(main, language, Hand::Pointer); !failure.empty()) {
            faults += "\n  " + failure + "; not run: the windows in " + ax::WideToUtf8(language);
            continue;
        }
        MoveTo({1270, 10});
        faults += CheckWindows(main, folder, ax::WideToUtf8(language));
    }
    if (auto failure = CheckPageKeyboard(main, folder); !failure.empty()) faults += "\n  " + failure;
    // Keys typed into the open menu reach it, not the port list, also while a flat button (which keeps the
    // keyboard through a window of its own) has the focus.
    const std::wstring port = main.GetDlgItemText(1015);
    OnUi([&] { main.GetDlgItem(1000).SetFocus(); });
    if (auto failure = ChooseLanguage(main, L"Castellano", Hand::Keys); !failure.empty())
        faults += "\n  with the keys: " + failure;
    if (main.GetDlgItemText(1015) != port) faults += "\n  the keys typed into the menu changed the port list";
    return faults;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = PictureFolder(argc, argv, "language_look");
    if (!folder) return 2;
    TempFolder temp;
    SetUpEmptyHome(temp.path());
    setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1); // the combo box's arrow in the pictures
    std::unique_ptr<Child> wm;
    if (::chdir(ARDELUX_BIN) != 0 || !StartWindowManager(wm, temp.path()))
        return std::fprintf(stderr, "language_look: the window manager did not start\n"), 1;

    WinVersionInfo versionDetection;
    ax::update::RegisterUpdatePages();
    CArdelux40App app;
    if (!StartDisplay(argc, argv, "language_look")) return 1;
    std::string failure = "not run";
    std::thread user([&] {
        failure = Drive(*folder);
        if (Window main = FindWindow(L"Ardelux 4"); main.IsValid()) main.PostMessage(WM_CLOSE);
    });
    SingleInstance instance;
    app.InitInstance({}, instance);
    user.join();
    wx::Stop();
    if (!failure.empty()) return std::fprintf(stderr, "language_look:%s\n", failure.c_str()), 1;
    std::printf("language_look: the main window and the update pages fit their texts in both languages\n");
    return 0;
}
