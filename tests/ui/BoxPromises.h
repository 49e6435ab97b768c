#pragma once
// What Escape and a box's own close button answer, written once as a table and kept by both backends:
// BoxPromisesTest runs the rows headless, box_look with real keys and the window manager's close button. A
// box with Cancel answers Cancel, a box of OK alone OK; a box without either stays until a button is pressed,
// so that no answer the user did not give, a No that drops work, comes from a key or a click beside the
// buttons.
#include "ui/Types.h"

#include <optional>

namespace ax::ui::test::boxes {

struct BoxPromise {
    const char* name;
    unsigned flags;
    std::optional<int> dismissed; // nothing: the box stays
};

inline constexpr BoxPromise kBoxPromises[] = {
    {"OK", MB_OK | MB_ICONINFORMATION, IDOK},
    {"OK/Cancel", MB_OKCANCEL | MB_ICONWARNING, IDCANCEL},
    {"Yes/No/Cancel", MB_YESNOCANCEL | MB_ICONINFORMATION, IDCANCEL},
    {"Retry/Cancel", MB_RETRYCANCEL | MB_ICONERROR, IDCANCEL},
    {"Yes/No", MB_YESNO | MB_ICONQUESTION, std::nullopt},
    {"Yes/No with No the default", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, std::nullopt},
    {"Abort/Retry/Ignore", MB_ABORTRETRYIGNORE | MB_ICONERROR, std::nullopt},
};

// The answer a row's box is given by a button once it stood a dismissal: one it offers.
inline int ButtonAnswer(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDRETRY;
    default:
        return IDOK;
    }
}

} // namespace ax::ui::test::boxes
