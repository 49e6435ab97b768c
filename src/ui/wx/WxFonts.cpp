#include "ui/wx/WxFonts.h"

#include "platform/Text.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>
#include <string_view>

namespace ax::ui::wx {
namespace {

constexpr std::string_view kSans = "DejaVu Sans";
// The toolkit's own default interface font; its "Sans" is pinned below.
constexpr char kInterfaceFont[] = "Sans 10";

struct Pin {
    std::string_view face;
    std::string_view family;
};

// The families the layouts were fitted to, from the set-up's font packages (scripts/deps). A face the machine
// lacks would otherwise go to whichever alias its other fonts bring (a desktop's URW fonts take "Arial" and
// "Courier New", and "Sans" itself), with other widths and heights.
constexpr Pin kPins[] = {
    // The dialog faces: the condensed sans has the templates' dialog base units (6 x 13 for the 8-point
    // font).
    {"MS Shell Dlg", "DejaVu Sans Condensed"},
    {"MS Shell Dlg 2", "DejaVu Sans Condensed"},
    {"MS Sans Serif", "DejaVu Sans Condensed"},
    {"Tahoma", "DejaVu Sans Condensed"},
    {"Arial", kSans},
    {"Lucida Sans Unicode", kSans},
    {"Courier New", "DejaVu Sans Mono"},
    // The generic names the toolkit's own widgets and dialogs ask for, in each of fontconfig's spellings.
    {"sans", kSans},
    {"sans serif", kSans},
    {"sans-serif", kSans},
    {"system-ui", kSans},
    {"mono", "DejaVu Sans Mono"},
    {"monospace", "DejaVu Sans Mono"},
    {"serif", "DejaVu Serif"},
};

// A pattern whose first family is the face gets the family alone. These rules come before the machine's, so
// no alias of the face or of a generic name is ever put before it.
std::string PinRules() {
    std::string rules = "<?xml version=\"1.0\"?><fontconfig>";
    for (const Pin& pin : kPins)
        rules += "<match target=\"pattern\"><test qual=\"first\" name=\"family\"><string>" +
                 std::string(pin.face) +
                 "</string></test><edit name=\"family\" mode=\"assign_replace\" binding=\"strong\"><string>" +
                 std::string(pin.family) + "</string></edit></match>";
    return rules + "</fontconfig>";
}

} // namespace

std::wstring PinnedFamily(const std::wstring& face) {
    const std::string name = WideToUtf8(face);
    for (const Pin& pin : kPins)
        if (pin.face == name) return Utf8ToWideLossy(pin.family);
    return Utf8ToWideLossy(kSans);
}

void PinFontFamilies() {
    FcConfig* config = FcConfigCreate();
    const std::string rules = PinRules();
    if (config &&
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue) &&
        FcConfigParseAndLoad(config, nullptr, FcTrue) && FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    if (config) FcConfigDestroy(config);
}

void KeepInterfaceFont() {
    // A value the program sets outranks the desktop's settings files and its settings daemon, now and later.
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-font-name", kInterfaceFont, nullptr);
}

} // namespace ax::ui::wx
