// A list with an image list of several bitmaps, the pointer's shapes and radio buttons on a coloured ground,
// in real windows; saves pictures of the list and the radios in the gallery folder.
//   ui_look <folder for the PNG files>
// Exit code 0 when each row shows its own image in front of its text, each shape reaches the display and the
// radios' marks keep the toolkit's own colours.
#include "look/Look.h"
#include "ui/Controls.h"
#include "ui/Cursor.h"
#include "ui/Dialog.h"
#include "ui/TestTemplates.h"
#include "ui/wx/WxBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>
#include <X11/extensions/Xfixes.h>
#include <X11/Xlib.h>

using namespace ax::ui;
namespace fs = std::filesystem;

namespace {

enum { kList = 300, kFirstRadio = 301, kSecondRadio = 302 };

// The list's images: a folder (gold), a locked file (red), the root (blue), one colour of each to look for.
const std::vector<int> kBitmaps = {169, 332, 163};
const Colour kColours[] = {RGB(232, 184, 74), RGB(217, 83, 79), RGB(47, 109, 181)};

using Shape = std::vector<unsigned long>;

// The pointer's picture as the X server shows it.
Shape ShownShape(Display* display) {
    Shape picture;
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
        picture.assign({image->width, image->height, image->xhot, image->yhot});
        picture.insert(picture.end(), image->pixels, image->pixels + image->width * image->height);
        XFree(image);
    }
    return picture;
}

// The pointer's picture with the pointer at a screen point over `window`, once the toolkit has seen the
// pointer over that window and the picture is one `awaited` takes (the toolkit gives its windows a new shape
// as it turns); the picture as it stands after 10 s when none came.
Shape PointerAt(Display* display, const ax::ui::Window& window, Point screen,
                const std::function<bool(const Shape&)>& awaited) {
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, screen.x, screen.y);
    XSync(display, False);
    const Rect place = window.GetWindowRect();
    const auto over = [&] {
        const wx::PointerSeen seen = wx::LastPointerSeen();
        return seen.screen.x >= place.left && seen.screen.x < place.right && seen.screen.y >= place.top &&
               seen.screen.y < place.bottom;
    };
    WaitPumping(over, std::chrono::seconds(10));
    Shape shown;
    WaitPumping([&] { return awaited(shown = ShownShape(display)); }, std::chrono::seconds(10));
    return shown;
}

// Each shape reaches the windows, a window shown meanwhile included; the arrow gives the first look back. The
// watch may be animated, so it is told by being none of the others.
std::string CheckCursors(const Dialog& first) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return "no second connection to the display";
    const Rect at = first.GetWindowRect();
    const Point inside{at.left + 4, at.bottom - 4};
    std::string failure;
    const auto differs = [](std::vector<const Shape*> others) {
        return [others](const Shape& shape) {
            return !shape.empty() && std::none_of(others.begin(), others.end(),
                                                  [&](const Shape* other) { return *other == shape; });
        };
    };
    const auto arrow = PointerAt(display, first, inside, differs({}));
    SetCursor(ax::ui::Cursor::Wait);
    const auto wait = PointerAt(display, first, inside, differs({&arrow}));
    SetCursor(ax::ui::Cursor::No);
    const auto no = PointerAt(display, first, inside, differs({&arrow, &wait}));
    SetCursor(ax::ui::Cursor::Hand);
    const auto hand = PointerAt(display, first, inside, differs({&arrow, &wait, &no}));
    if (arrow.empty() || wait == arrow || no == arrow || hand == arrow || no == wait || hand == wait ||
        hand == no)
        failure = "the four shapes do not all differ on the display";

    SetCursor(ax::ui::Cursor::Wait);
    Dialog second(61300);
    second.Create();
    second.MoveWindow(at.right + 20, at.top, at.Width(), at.Height());
    second.ShowWindow(SW_SHOW);
    const Rect other = second.GetWindowRect();
    const auto shown =
        PointerAt(display, second, {other.left + 4, other.bottom - 4}, differs({&arrow, &no, &hand}));
    if (failure.empty() && (shown == arrow || shown == no || shown == hand))
        failure = "a window shown while waiting does not show the watch";
    SetCursor(ax::ui::Cursor::Arrow);
    if (failure.empty() &&
        PointerAt(display, first, inside, [&](const Shape& shape) { return shape == arrow; }) != arrow)
        failure = "the arrow does not come back";
    second.DestroyWindow();
    XCloseDisplay(display);
    return failure;
}

// Two radio buttons given a background colour, as the plan dialogs shade theirs: the colour shows behind them
// but must not reach their marks, where it would hide which one is ticked.
std::string CheckRadios(const fs::path& folder) {
    constexpr Colour kShade = RGB(255, 170, 0);
    DialogTemplate t = test::Template(120, 60);
    t.style |= WS_CAPTION;
    t.title = L"Radios";
    t.items = {test::Item(kFirstRadio, 0x80, BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 12, L"One"),
               test::Item(kSecondRadio, 0x80, BS_AUTORADIOBUTTON, 10, 30, 80, 12, L"Two")};
    test::AddTemplates({{61301, t}});
    Dialog dlg(61301);
    if (!dlg.Create()) return "the radio dialog was not created";
    for (int id : {kFirstRadio, kSecondRadio})
        dlg.GetDlgItem(id).SetCtlColors(kNoColour, kShade);
    dlg.Item<Button>(kFirstRadio).SetCheck(1);
    dlg.ShowWindow(SW_SHOW);
    const fs::path png = folder / "ui_radios.png";
    const bool pictured = look::PictureShowing(dlg, png, [&](const fs::path& picture) {
        return wx::PictureColourBounds(picture, kShade).Width() > 0;
    });
    const Rect frame = dlg.GetWindowRect();
    std::vector<Rect> marks;
    for (int id : {kFirstRadio, kSecondRadio}) {
        const Rect r = dlg.GetDlgItem(id).GetWindowRect();
        const int x = r.left - frame.left + 7, y = (r.top + r.bottom) / 2 - frame.top; // the mark's middle
        marks.push_back({x - 3, y - 3, x + 3, y + 3});
    }
    dlg.DestroyWindow();
    if (!pictured && !fs::exists(png)) return "no picture of the radios";
    if (wx::PictureColourBounds(png, kShade).Width() <= 0) return "the radios' background does not show";
    for (const Rect& mark : marks)
        if (wx::PictureColourBounds(png, kShade, mark).Width() > 0)
            return "a radio's mark is painted in its background";
    return "";
}

// Each row of the shown list `dlg` shows its own image in front of its text.
std::string CheckImages(const Dialog& dlg, const fs::path& folder) {
    const auto list = dlg.Item<ListCtrl>(kList);
    const fs::path png = folder / "ui_list_images.png";
    // Pictured once every row's image is drawn, or as it stands when not.
    const auto imagesDrawn = [](const fs::path& picture) {
        return std::all_of(std::begin(kColours), std::end(kColours), [&](Colour colour) {
            return wx::PictureColourBounds(picture, colour).Width() > 0;
        });
    };
    if (!look::PictureShowing(dlg, png, imagesDrawn) && !fs::exists(png)) return "no picture of the list";
    const Rect box = list.GetWindowRect(), frame = dlg.GetWindowRect();
    Rect previous;
    for (int row = 0; row < 3; ++row) {
        const Rect found = wx::PictureColourBounds(png, kColours[row]);
        std::printf("ui_look: image %d at %d,%d-%d,%d\n", row, found.left, found.top, found.right,
                    found.bottom);
        if (found.Width() <= 0 || found.Width() > 16 || found.Height() > 16)
            return "row " + std::to_string(row) + " shows no 16 x 16 image";
        if (found.left < box.left - frame.left || found.right > box.left - frame.left + 24)
            return "row " + std::to_string(row) + "'s image is not in front of its text";
        if (row > 0 && found.top <= previous.top) return "the rows' images are not in their order";
        previous = found;
    }
    return "";
}

// The list's images, the radios and the cursor shapes, each checked whatever the others found.
std::string Check(const fs::path& folder) {
    DialogTemplate t = test::Template(200, 120);
    t.style |= WS_CAPTION;
    t.title = L"List images";
    t.items = {test::Item(kList, 0, LVS_REPORT, 10, 10, 180, 100)};
    t.items[0].windowClass = {-1, kListViewClass};
    test::AddTemplates({{61300, t}});
    Dialog dlg(61300);
    if (!dlg.Create()) {
        std::string faults = look::StoppedAt("", "the dialog was not created", "its images, the cursors");
        look::AddFault(faults, CheckRadios(folder));
        return faults;
    }
    auto list = dlg.Item<ListCtrl>(kList);
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 150);
    list.SetImageList(ImageList(kBitmaps));
    for (int row = 0; row < 3; ++row)
        list.InsertItem(row, L"Row " + std::to_wstring(row), row);
    dlg.ShowWindow(SW_SHOW);
    std::string failure = CheckImages(dlg, folder);
    look::AddFault(failure, CheckRadios(folder));
    look::AddFault(failure, CheckCursors(dlg));
    return failure;
}

} // namespace

int main(int argc, char** argv) {
    const auto folder = look::PictureFolder(argc, argv, "ui_look");
    if (!folder) return 2;
    if (::chdir(ARDELUX_BIN) != 0 || !look::StartDisplay(argc, argv, "ui_look")) return 1;
    const std::string failure = Check(*folder);
    wx::Stop();
    if (!failure.empty()) {
        std::fprintf(stderr, "ui_look: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
