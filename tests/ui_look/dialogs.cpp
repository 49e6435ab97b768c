// Dialogs in real windows under a real window manager (jwm): a dialog given no parent belongs to the window
// the user works in (WM_TRANSIENT_FOR read from the X server) and opens over it, not over its title bar; so
// does a box given no owner while another program has the keyboard; a dialog with a caption moves when its
// caption is dragged, and the layer knows where it went; Tab reaches every flat button of the main window's
// template and shows its focus, Space presses it; the file dialog lists files whatever the case of their
// extension and opens in the user's data folder when given none; the splash window is as large as its
// picture.
//   dialog_look <folder for the PNG files>
// Exit code 0 when all of it holds.
#include "look/Answers.h"
#include "look/Gtk.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/WindowManager.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "ui/CommonDialogs.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"
#include "ui/Resources.h"
#include "ui/TestTemplates.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

using namespace ax::ui;
using namespace look;
namespace fs = std::filesystem;

namespace {

constexpr int kModeButtons[] = {1057, 1058, 1000, 1059, 1069};
constexpr int kFlatButtons[] = {1079, 1057, 1058, 1000, 1059, 1069};
const Colour kFocusGreen = RGB(5, 182, 28);

// The main window's template with its flat buttons.
class MainTemplate : public Dialog {
public:
    MainTemplate() : Dialog(102) {}
    std::atomic<int> pressed{0};

protected:
    bool OnInitDialog() override {
        for (std::size_t i = 0; i < std::size(kFlatButtons); ++i) {
            SubclassDlgItem(kFlatButtons[i], buttons_[i]);
            const int id = kFlatButtons[i];
            HandleCommand(id, [this, id] { pressed = id; });
        }
        return true;
    }

private:
    CXPButton buttons_[std::size(kFlatButtons)];
};

// A dialog titled for the X tools; of the program's templates without an owner, or of the tests' own.
class Titled : public Dialog {
public:
    Titled(int id, Window* owner, std::wstring title) : Dialog(id, owner), title_(std::move(title)) {}

protected:
    bool OnInitDialog() override {
        SetWindowText(title_);
        return true;
    }

private:
    std::wstring title_;
};

unsigned long IdOf(const std::string& title) {
    std::string id;
    WaitUntil([&] { return !(id = VisibleWindowId(title)).empty(); }, std::chrono::seconds(20));
    return id.empty() ? 0 : std::stoul(id);
}

// The X window the window `id` is transient for; 0 when none.
unsigned long TransientFor(unsigned long id) {
    const std::string prop = Output("xprop -id " + std::to_string(id) + " WM_TRANSIENT_FOR");
    const std::size_t at = prop.find("# 0x");
    return at == std::string::npos ? 0 : std::stoul(prop.substr(at + 2), nullptr, 16);
}

// What is wrong with the window `id` as one standing over the window `ownerId`: it is transient for it and
// opens over its middle, not over its title bar.
std::string OverTheMiddle(unsigned long id, const std::string& what, unsigned long ownerId,
                          const std::string& owner) {
    const XPlace under = PlaceOf(ownerId), placed = PlaceOf(id);
    std::printf("dialog_look: %s at %d,%d %dx%d over %s at %d,%d %dx%d\n", what.c_str(), placed.x, placed.y,
                placed.width, placed.height, owner.c_str(), under.x, under.y, under.width, under.height);
    const int dx = (placed.x + placed.width / 2) - (under.x + under.width / 2),
              dy = (placed.y + placed.height / 2) - (under.y + under.height / 2);
    if (TransientFor(id) != ownerId) return what + " is not transient for " + owner;
    if (std::abs(dx) > 40 || std::abs(dy) > 40 || placed.y <= under.y)
        return what + " does not open over the middle of " + owner;
    return "";
}

// A box given no owner, asked while another program has the keyboard, stands over the window the user came to
// last: here a window shown in the hidden main window's place, as the program's pages are.
std::string CheckUnownedBox(MainTemplate& main) {
    Titled page(383, nullptr, L"Page look");
    OnUi([&] {
        page.Create();
        page.MoveWindow(600, 500, page.GetWindowRect().Width(), page.GetWindowRect().Height());
        page.ShowWindow(SW_SHOW);
        main.ShowWindow(SW_HIDE);
    });
    Child other({"xmessage", "-title", "other", "-geometry", "300x80+20+20", "another program"});
    const unsigned long pageId = IdOf("Page look"), otherId = IdOf("other");
    std::string failure = pageId && otherId ? "" : "the page or the other program did not come up";
    if (failure.empty()) {
        Xdotool({"windowactivate", "--sync", std::to_string(otherId)});
        std::atomic<bool> answered{false};
        std::thread asker([&] {
            MessageBox(nullptr, L"A box nobody owns", L"Box look", MB_OK | MB_ICONINFORMATION);
            answered = true;
        });
        const unsigned long boxId = IdOf("Box look");
        failure = boxId ? OverTheMiddle(boxId, "a box without owner", pageId, "the page")
                        : "the box did not come up";
        WaitUntil([&] {
            return AnswerBox("Box look") &&
                   WaitUntil([&] { return answered.load(); }, std::chrono::seconds(2));
        });
        asker.join();
    }
    OnUi([&] {
        page.DestroyWindow();
        main.ShowWindow(SW_SHOW);
    });
    return failure;
}

// The splash window is exactly as large as its picture: no band of the window's own grey right of it or
// below.
std::string CheckSplash() {
    Titled splash(293, nullptr, L"Splash look");
    std::atomic<bool> ended{false};
    RunOnUiThread([&] {
        splash.DoModal();
        ended = true;
    });
    const unsigned long id = IdOf("Splash look");
    const XPlace shown = id ? PlaceOf(id) : XPlace{};
    splash.EndDialog(IDCANCEL);
    WaitUntil([&] { return ended.load(); });
    const std::optional<Size> picture = BitmapSize(368);
    if (!id || !picture) return "the splash window did not come up";
    if (shown.width != picture->cx || shown.height != picture->cy)
        return "the splash window is " + std::to_string(shown.width) + "x" + std::to_string(shown.height) +
               ", its picture " + std::to_string(picture->cx) + "x" + std::to_string(picture->cy);
    return "";
}

int FocusedButton(const MainTemplate& main) {
    return OnUi<int>([&] {
        for (int id : kFlatButtons)
            if (main.GetDlgItem(id).HasFocus()) return id;
        return 0;
    });
}

std::string CheckKeyboard(MainTemplate& main, unsigned long mainId, const fs::path& folder) {
    GiveKeys(std::to_string(mainId));
    std::set<int> visited;
    for (int press = 0; press < 12 && FocusedButton(main) != 1069; ++press) {
        Xdotool({"key", "Tab"});
        if (!WaitUntil([&] { return FocusedButton(main) != 0; }, std::chrono::seconds(5))) continue;
        visited.insert(FocusedButton(main));
    }
    // Each check runs whatever the one before found.
    std::string failures;
    const auto fail = [&](const std::string& fault) { look::AddFault(failures, fault, "\n  "); };
    for (int id : kModeButtons)
        if (!visited.count(id)) fail("Tab never reached mode button " + std::to_string(id));
    if (FocusedButton(main) != 1069)
        return failures + "\n  Tab did not reach flat button 1069; not run: its focus frame, Space on it";
    const fs::path png = folder / "dialog_look_focus.png";
    Rect button = main.GetDlgItem(1069).GetWindowRect();
    main.ScreenToClient(button);
    if (!SavePicture(main, png))
        fail("no picture of the main window");
    else if (wx::PictureColourBounds(png, kFocusGreen, button).Width() <= 0)
        fail("the focused flat button shows no focus frame");
    Xdotool({"key", "space"});
    if (!WaitUntil([&] { return main.pressed == 1069; }, std::chrono::seconds(10)))
        fail("Space did not press the focused flat button");
    if (failures.empty())
        std::printf("dialog_look: Tab visited %zu flat buttons, Space pressed the focused one\n", visited.size());
    return failures;
}

// Runs a dialog without a parent; checks its owner and its place over the main window.
std::string CheckUnowned(int templateId, const std::string& title, unsigned long mainId, bool dragCaption) {
    Titled dialog(templateId, nullptr, std::wstring(title.begin(), title.end()));
    std::atomic<bool> ended{false};
    RunOnUiThread([&] {
        dialog.DoModal();
        ended = true;
    });
    std::string failure;
    const unsigned long id = IdOf(title);
    if (!id) return title + " did not come up";
    const XPlace placed = PlaceOf(id);
    failure = OverTheMiddle(id, title, mainId, "the main window");
    if (failure.empty() && dragCaption) {
        // The user drags the caption: the window manager moves the window and the layer follows.
        const XPlace frame = PlaceOf(FrameOf(id));
        const Point grip{frame.x + 60, (frame.y + placed.y) / 2};
        const Rect before = dialog.GetWindowRect();
        MoveTo(grip);
        Xdotool({"mousedown", "1"});
        for (int step = 1; step <= 10; ++step)
            MoveTo({grip.x + 15 * step, grip.y + 10 * step});
        Xdotool({"mouseup", "1"});
        const bool moved = WaitUntil([&] { return PlaceOf(id).x >= placed.x + 140; }, std::chrono::seconds(10));
        const XPlace after = PlaceOf(id);
        std::printf("dialog_look: %s dragged to %d,%d\n", title.c_str(), after.x, after.y);
        if (!moved || std::abs(after.y - placed.y - 100) > 5)
            failure = title + " did not move with its caption";
        else if (!WaitUntil([&] { return dialog.GetWindowRect().left - before.left == after.x - placed.x; },
                            std::chrono::seconds(10)))
            failure = title + " moved, but the program does not know where to";
    }
    dialog.EndDialog(IDCANCEL);
    WaitUntil([&] { return ended.load(); });
    return failure;
}

// Where the layer says the main window and its flat buttons are is where the X server shows them: the window's
// rectangle is its window manager frame, and a click just inside the top of a button's rectangle presses that
// button.
std::string CheckScreenPlaces(MainTemplate& main, unsigned long mainId) {
    // Each check runs whatever the one before found.
    std::string failures;
    const auto fail = [&](const std::string& fault) { look::AddFault(failures, fault, "\n  "); };
    const XPlace frame = PlaceOf(FrameOf(mainId));
    const Rect framed{frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
    if (!WaitUntil([&] { return main.GetWindowRect() == framed; }, std::chrono::seconds(10))) {
        const Rect r = main.GetWindowRect();
        fail("the main window is at " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
             std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + " for the layer, its frame at " +
             std::to_string(frame.x) + "," + std::to_string(frame.y) + " " + std::to_string(frame.width) + "x" +
             std::to_string(frame.height));
    }
    for (int id : kModeButtons) {
        main.pressed = 0;
        const Window button = main.GetDlgItem(id);
        const Rect r = button.GetWindowRect();
        if (!ClickOn(button, {(r.left + r.right) / 2, r.top + 3}))
            fail("flat button " + std::to_string(id) + " did not see the pointer at its top");
        else if (!WaitUntil([&] { return main.pressed == id; }, std::chrono::seconds(10)))
            fail("a click at the top of flat button " + std::to_string(id) + " pressed " +
                 std::to_string(main.pressed.load()));
    }
    Point origin{0, 0};
    main.ClientToScreen(origin);
    main.ScreenToClient(origin);
    if (origin.x != 0 || origin.y != 0) fail("ScreenToClient does not undo ClientToScreen");
    if (failures.empty())
        std::printf("dialog_look: the main window's frame and its flat buttons are where the layer says\n");
    return failures;
}

// The main window held by a dialog that runs modally, itself held by one that the user minimised (each with
// its own task list button): one click on the main window, or a press on its task list button, brings back
// the innermost dialog, restored and in front, and the keys typed next reach it.
std::string CheckHeldTwoDeep(MainTemplate& main, unsigned long mainId) {
    enum : int { kHolder = 61600, kInnermost = 61601, kField = 100 };
    DialogTemplate holder = test::Template(160, 60);
    holder.style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    DialogTemplate innermost = holder;
    innermost.items.push_back(
        test::Item(kField, kEditClass, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 140, 14));
    OnUi([&] { test::AddTemplates({{kHolder, holder}, {kInnermost, innermost}}); });
    Titled middle(kHolder, &main, L"Holder look"), inner(kInnermost, &middle, L"Innermost look");
    std::atomic<int> ended{0};
    RunOnUiThread([&] {
        middle.DoModal();
        ++ended;
    });
    const unsigned long middleId = IdOf("Holder look");
    RunOnUiThread([&] {
        inner.DoModal();
        ++ended;
    });
    const unsigned long innerId = IdOf("Innermost look");
    const XPlace place = PlaceOf(mainId);
    const struct {
        const char* how;
        std::function<bool()> press;
    } presses[] = {
        {"one click on the main window",
         [&] {
             return MoveTo({place.x + 10, place.y + place.height - 10}) && Xdotool({"mousedown", "1"}) &&
                    Xdotool({"mouseup", "1"});
         }},
        // The main window's button comes first in the panel's task list.
        {"a press on the main window's task list button",
         [] { return Click({100, GetSystemMetrics(SM_CYSCREEN) - 16}); }},
    };
    // What is wrong after the press, or nothing.
    Edit field = inner.Item<Edit>(kField);
    const auto handsOn = [&](const char* how, const std::function<bool()>& press) -> std::string {
        OnUi([&] { field.SetWindowText(L""); });
        // Minimised as the window manager shows it, so that it takes the press that follows.
        if (const std::string fault = MinimiseWindow(inner, std::to_string(innerId), "innermost dialog");
            !fault.empty())
            return fault;
        if (const std::string fault = StaysMinimised(inner, std::to_string(innerId), "innermost dialog");
            !fault.empty())
            return fault;
        if (!press()) return std::string(how) + " could not be made";
        if (!WaitUntil([&] { return ShownOnScreen(inner); }, std::chrono::seconds(20)))
            return std::string(how) + " held two deep did not bring the minimised innermost dialog back";
        if (!Xdotool({"type", "--delay", "40", "held"}) ||
            !WaitUntil([&] { return field.GetWindowText() == L"held"; }, std::chrono::seconds(10)))
            return "the keys typed after " + std::string(how) + " reached the innermost dialog as \"" +
                   ax::WideToUtf8(field.GetWindowText()) + "\"";
        return "";
    };
    std::string failures = middleId && innerId ? "" : "the dialogs did not come up";
    for (const auto& press : presses) {
        if (!middleId || !innerId) break;
        look::AddFault(failures, handsOn(press.how, press.press), "\n  ");
    }
    inner.EndDialog(IDCANCEL);
    middle.EndDialog(IDCANCEL);
    WaitUntil([&] { return ended == 2; });
    if (failures.empty())
        std::printf("dialog_look: a window held two deep hands its input to the innermost dialog\n");
    return failures;
}

// A dialog whose modal run ends (its Cancel clicked) leaves the screen at once, though a modal run started
// after it, over the same main window, keeps its loop from returning.
std::string CheckEndedRunLeaves(MainTemplate& main) {
    enum : int { kFirst = 61602, kSecond = 61603 };
    DialogTemplate second = test::Template(160, 60);
    second.style |= WS_CAPTION | WS_SYSMENU;
    DialogTemplate first = second;
    first.items.push_back(test::Item(IDCANCEL, kButtonClass, WS_TABSTOP, 50, 20, 60, 14, L"Cancel"));
    OnUi([&] { test::AddTemplates({{kFirst, first}, {kSecond, second}}); });
    Titled earlier(kFirst, &main, L"Earlier run look"), later(kSecond, &main, L"Later run look");
    std::atomic<int> ended{0};
    RunOnUiThread([&] {
        earlier.DoModal();
        ++ended;
    });
    std::string failure = IdOf("Earlier run look") ? "" : "the first dialog did not come up";
    RunOnUiThread([&] {
        later.DoModal();
        ++ended;
    });
    const unsigned long laterId = IdOf("Later run look");
    if (failure.empty() && !laterId) failure = "the second dialog did not come up";
    // Clear of the first one, as the X server shows it, before the click.
    OnUi([&] { later.MoveWindow(20, 20, later.GetWindowRect().Width(), later.GetWindowRect().Height()); });
    if (failure.empty() && !WaitUntil([&] { return PlaceOf(laterId).x < 60 && PlaceOf(laterId).y < 80; },
                                      std::chrono::seconds(10)))
        failure = "the second dialog could not be moved clear of the first";
    if (failure.empty()) {
        if (!ClickOn(earlier.GetDlgItem(IDCANCEL)))
            failure = "the first dialog's Cancel did not see the pointer";
        else if (!WaitUntil([] { return VisibleWindowId("Earlier run look").empty(); }, std::chrono::seconds(10)))
            failure = "a dialog whose modal run ended stayed on the screen while a later modal run went on";
    }
    earlier.EndDialog(IDCANCEL);
    later.EndDialog(IDCANCEL);
    WaitUntil([&] { return ended == 2; });
    return failure;
}

// Opens a file dialog, selects every file it lists with the keys and opens them; the paths it gave.
std::vector<std::wstring> ListedFiles(FileDialog& dialog, const std::string& title) {
    std::atomic<bool> ended{false};
    RunOnUiThread([&] {
        dialog.DoModal();
        ended = true;
    });
    if (const unsigned long id = IdOf(title)) {
        GiveKeys(std::to_string(id));
        // It has the keys and has read its folder; a dialog that lists nothing is answered all the same.
        WaitUntil([&] { return HasKeys(title) && !FileChooserNames().empty(); }, std::chrono::seconds(20));
        Xdotool({"key", "ctrl+a"});
        Xdotool({"key", "Return"});
        if (!WaitUntil([&] { return ended.load(); }, std::chrono::seconds(10))) Xdotool({"key", "Escape"});
    }
    WaitUntil([&] { return ended.load(); });
    return dialog.GetPathNames();
}

std::string CheckFileDialogs(const MainTemplate& main, const fs::path& updates) {
    FileDialog ini(true, L"Korvan", L"", L"Korvan INI(*.INI)|*.INI||", &main, true);
    ini.SetTitle(L"Select firmware  file");
    ini.SetInitialFolder(ax::FromPath(updates));
    const auto inis = ListedFiles(ini, "Select firmware  file");
    // Each dialog is tried whatever the other found.
    std::string failures;
    if (inis != std::vector<std::wstring>{ax::FromPath(updates / "update.ini")})
        failures = "\"*.INI\" does not list update.ini alone (" + std::to_string(inis.size()) + " files)";

    FileDialog plans(true, L"", L"", L"XML Files(*.XML)|*.XML||", &main, true);
    plans.SetTitle(L"Open plan");
    auto xmls = ListedFiles(plans, "Open plan");
    std::sort(xmls.begin(), xmls.end());
    const fs::path data = ax::DataFolder();
    if (xmls != std::vector<std::wstring>{ax::FromPath(data / "Plan2.Xml"), ax::FromPath(data / "plan.xml")})
        look::AddFault(failures,
                       std::string("a file dialog without a folder does not list the data folder's plans (") +
                           std::to_string(xmls.size()) + " files)",
                       "\n  ");
    if (failures.empty()) std::printf("dialog_look: the file dialogs list update.ini and the data folder's plans\n");
    return failures;
}

// Every check runs; what went wrong, one line each.
std::string Drive(MainTemplate& main, const fs::path& folder, const fs::path& updates) {
    const unsigned long mainId = IdOf("Ardelux 4");
    if (!mainId) return "the main window did not come up";
    MoveTo({1270, 10}); // the pointer rests away from the buttons
    std::string failures;
    for (const std::string& failure :
         {CheckUnowned(383, "New Plan look", mainId, false), CheckUnowned(501, "Picker look", mainId, true),
          CheckKeyboard(main, mainId, folder), CheckScreenPlaces(main, mainId),
          CheckFileDialogs(main, updates), CheckSplash(), CheckHeldTwoDeep(main, mainId),
          CheckEndedRunLeaves(main),
          CheckUnownedBox(main)})
        if (!failure.empty()) failures += "\n  " + failure;
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = PictureFolder(argc, argv, "dialog_look");
    if (!folder) return 2;
    TempFolder temp;
    SetUpEmptyHome(temp.path());
    setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1); // the file dialog's icons
    const fs::path updates = temp.path() / "updates";
    fs::create_directories(updates);
    fs::create_directories(ax::DataFolder());
    for (const fs::path& file : {updates / "update.ini", updates / "readme.txt", ax::DataFolder() / "plan.xml",
                                 ax::DataFolder() / "Plan2.Xml", ax::DataFolder() / "notes.txt"})
        std::ofstream(file) << "x\n";
    std::unique_ptr<Child> wm;
    if (::chdir(ARDELUX_BIN) != 0 || !StartWindowManager(wm, temp.path()))
        return std::fprintf(stderr, "dialog_look: the window manager did not start\n"), 1;
    if (!StartDisplay(argc, argv, "dialog_look")) return 1;

    MainTemplate main;
    main.Create();
    const Rect r = main.GetWindowRect();
    main.MoveWindow(200, 150, r.Width(), r.Height());
    main.ShowWindow(SW_SHOW);
    std::string failure = "not run";
    std::atomic<bool> done{false};
    std::thread user([&] {
        failure = Drive(main, *folder, updates);
        done = true;
        GetBackend().Wake();
    });
    GetBackend().RunLoopUntil([&] { return done.load(); });
    user.join();
    main.DestroyWindow();
    wx::Stop();
    if (!failure.empty()) return std::fprintf(stderr, "dialog_look: %s\n", failure.c_str()), 1;
    return 0;
}
