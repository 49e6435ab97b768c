#pragma once
// Plain value types of the ui layer: geometry, colours, fonts, message and style numbers.
// The numbers are the classic dialog-system values, so that ids and flags read as dialog code expects them.
#include <cstdint>
#include <string>

namespace ax::ui {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int cx = 0, cy = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool Intersects(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    void Offset(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void Deflate(int dx, int dy) { left += dx, right -= dx, top += dy, bottom -= dy; }
    bool operator==(const Rect&) const = default;
};

// 0x00BBGGRR like the classic COLORREF, so RGB(r, g, b) values compare as dialog code writes them.
using Colour = std::uint32_t;
constexpr Colour RGB(int r, int g, int b) {
    return Colour(r & 0xFF) | (Colour(g & 0xFF) << 8) | (Colour(b & 0xFF) << 16);
}
constexpr int GetRValue(Colour c) {
    return c & 0xFF;
}
constexpr int GetGValue(Colour c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(Colour c) {
    return (c >> 16) & 0xFF;
}
constexpr Colour kNoColour = 0xFFFFFFFF;

// A font as dialog code describes it: height in pixels (negative = character height, as in a logical font).
struct Font {
    std::wstring face = L"MS Shell Dlg";
    int height = -11;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool operator==(const Font&) const = default;
};

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
constexpr int LOWORD(std::uintptr_t v) {
    return int(v & 0xFFFF);
}
constexpr int HIWORD(std::uintptr_t v) {
    return int((v >> 16) & 0xFFFF);
}
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
    return WPARAM(std::uint16_t(lo)) | (WPARAM(std::uint16_t(hi)) << 16);
}
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return LPARAM(MAKEWPARAM(lo, hi));
}

// Messages.
enum : unsigned {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_WINDOWPOSCHANGED = 0x0047,
    WM_NOTIFY = 0x004E,
    WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086,
    WM_NCMOUSEMOVE = 0x00A0,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MOUSEWHEEL = 0x020A,  // HIWORD(wParam): the signed turn, WHEEL_DELTA a notch, positive away from the user
    WM_MOUSEHWHEEL = 0x020E, // the same, positive to the right
    WM_MOUSEHOVER = 0x02A1,
    WM_MOUSELEAVE = 0x02A3,
    WM_DROPFILES = 0x0233,
    // The layer's own: a key is about to act on the control `*reinterpret_cast<const Window*>(lParam)` within
    // the window. A window whose content scrolls brings the control whole into view and answers 1; the layer
    // asks the windows holding the control, nearest first, until one answers.
    WM_SHOWKEYED = 0x03F0,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

constexpr int WHEEL_DELTA = 120;

// Dialog results and message box answers.
enum : int { SM_CXSCREEN = 0, SM_CYSCREEN = 1 };
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Message box flags.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_TOPMOST = 0x40000,
};

// Window styles (high word) and control styles (low word).
enum : std::uint32_t {
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    DS_ABSALIGN = 0x01,
    DS_SETFONT = 0x40,
    DS_MODALFRAME = 0x80,
    DS_CENTER = 0x800,
    WS_EX_ACCEPTFILES = 0x10,
    WS_EX_TRANSPARENT = 0x20,
    WS_EX_CLIENTEDGE = 0x200,
    WS_EX_STATICEDGE = 0x20000,

    BS_PUSHBUTTON = 0x0,
    BS_DEFPUSHBUTTON = 0x1,
    BS_CHECKBOX = 0x2,
    BS_AUTOCHECKBOX = 0x3,
    BS_RADIOBUTTON = 0x4,
    BS_GROUPBOX = 0x7,
    BS_AUTORADIOBUTTON = 0x9,
    BS_OWNERDRAW = 0xB,
    BS_TYPEMASK = 0xF,
    BS_BITMAP = 0x80,

    ES_CENTER = 0x1,
    ES_RIGHT = 0x2,
    ES_MULTILINE = 0x4,
    ES_PASSWORD = 0x20,
    ES_AUTOVSCROLL = 0x40,
    ES_AUTOHSCROLL = 0x80,
    ES_READONLY = 0x800,
    ES_WANTRETURN = 0x1000,
    ES_NUMBER = 0x2000,

    SS_LEFT = 0x0,
    SS_CENTER = 0x1,
    SS_RIGHT = 0x2,
    SS_ICON = 0x3,
    SS_BLACKFRAME = 0x7,
    SS_ETCHEDHORZ = 0x10,
    SS_BITMAP = 0xE,
    SS_TYPEMASK = 0x1F,
    SS_NOTIFY = 0x100,
    SS_CENTERIMAGE = 0x200,

    CBS_SIMPLE = 0x1,
    CBS_DROPDOWN = 0x2,
    CBS_DROPDOWNLIST = 0x3,
    CBS_SORT = 0x100,

    LBS_NOTIFY = 0x1,
    LBS_SORT = 0x2,
    LBS_MULTIPLESEL = 0x8,
    LBS_EXTENDEDSEL = 0x800,

    LVS_ICON = 0x0,
    LVS_REPORT = 0x1,
    LVS_SMALLICON = 0x2,
    LVS_LIST = 0x3,
    LVS_TYPEMASK = 0x3,
    LVS_SINGLESEL = 0x4,
    LVS_SHOWSELALWAYS = 0x8,
    LVS_NOSCROLL = 0x2000,
    LVS_NOCOLUMNHEADER = 0x4000,
    LVS_NOSORTHEADER = 0x8000,

    SBS_HORZ = 0x0,
    SBS_VERT = 0x1,
    PBS_SMOOTH = 0x1,
};

// Extended list view styles.
enum : std::uint32_t {
    LVS_EX_GRIDLINES = 0x1,
    LVS_EX_CHECKBOXES = 0x4,
    LVS_EX_FULLROWSELECT = 0x20,
    LVS_EX_INFOTIP = 0x400,
};

// Notification codes: the command-style ones arrive with WM_COMMAND, the negative ones with WM_NOTIFY.
enum : int {
    BN_CLICKED = 0,
    BN_DOUBLECLICKED = 5,
    STN_CLICKED = 0,
    STN_DBLCLK = 1,
    EN_SETFOCUS = 0x100,
    EN_KILLFOCUS = 0x200,
    EN_CHANGE = 0x300,
    EN_UPDATE = 0x400,
    EN_MAXTEXT = 0x501,
    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5,
    CBN_DROPDOWN = 7,
    CBN_CLOSEUP = 8,
    CBN_SELENDOK = 9,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    NM_CLICK = -2,
    NM_DBLCLK = -3,
    NM_RCLICK = -5,
    NM_SETFOCUS = -7,
    NM_KILLFOCUS = -8,
    LVN_ITEMCHANGED = -101,
    LVN_COLUMNCLICK = -108,
    LVN_BEGINDRAG = -109,
    LVN_BEGINRDRAG = -111,
    LVN_KEYDOWN = -155,
    LVN_ENDDRAG = -190, // our own: the drag of LVN_BEGINDRAG ended over a point
    TCN_SELCHANGE = -551,
    TCN_SELCHANGING = -552,
    IPN_FIELDCHANGED = -860,
};

// List view item states and GetNextItem flags.
enum : unsigned {
    LVIS_FOCUSED = 0x1,
    LVIS_SELECTED = 0x2,
    LVIS_DROPHILITED = 0x8,
    LVNI_ALL = 0x0,
    LVNI_FOCUSED = 0x1,
    LVNI_SELECTED = 0x2,
};
enum : int { LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2 };
// Where on a row a point lies (ListCtrl::HitTest).
enum : unsigned {
    LVHT_NOWHERE = 0x1,
    LVHT_ONITEMICON = 0x2,
    LVHT_ONITEMLABEL = 0x4,
    LVHT_ONITEMSTATEICON = 0x8
};
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };

// ShowWindow commands.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_MAXIMIZE = 3,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_RESTORE = 9
};

// System commands.
enum : unsigned {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120
};

// WM_SIZE kinds.
enum : WPARAM { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1 };

// Virtual keys.
enum : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21, // Page Up
    VK_NEXT = 0x22,  // Page Down
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F5 = 0x74
};

// Menu flags.
enum : unsigned {
    MF_STRING = 0x0,
    MF_BYCOMMAND = 0x0,
    MF_ENABLED = 0x0,
    MF_UNCHECKED = 0x0,
    MF_GRAYED = 0x1,
    MF_DISABLED = 0x2,
    MF_CHECKED = 0x8,
    MF_POPUP = 0x10,
    MF_SEPARATOR = 0x800,
    MF_BYPOSITION = 0x400,
    TPM_RETURNCMD = 0x100,
};

// Background modes and text-drawing formats of the drawing context.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : unsigned {
    DT_LEFT = 0x0,
    DT_TOP = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
};

// Owner-draw item states.
enum : unsigned {
    ODS_SELECTED = 0x1,
    ODS_GRAYED = 0x2,
    ODS_DISABLED = 0x4,
    ODS_CHECKED = 0x8,
    ODS_FOCUS = 0x10,
    ODS_DEFAULT = 0x20
};

} // namespace ax::ui
