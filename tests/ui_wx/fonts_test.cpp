// A font of the layer becomes the toolkit font of the same point size as the toolkit's own pixel-size font:
// dialogs keep their laid-out size whichever way the size is found. Each face is drawn in one family.
#include "platform/Text.h"
#include "ui/wx/WxBackend.h"
#include "ui/wx/WxDC.h"

#include <fontconfig/fontconfig.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <pango/pangofc-font.h>
#include <string>
#include <wx/font.h>
#include <wx/fontutil.h>

namespace {

// The full name of the font file the toolkit draws with for a description.
std::string LoadedFontName(const PangoFontDescription* description) {
    PangoContext* context = gdk_pango_context_get();
    PangoFont* loaded = pango_context_load_font(context, description);
    std::string name = "(none)";
    FcChar8* fullName = nullptr;
    if (loaded && PANGO_IS_FC_FONT(loaded) &&
        FcPatternGetString(pango_fc_font_get_pattern(PANGO_FC_FONT(loaded)), FC_FULLNAME, 0, &fullName) ==
            FcResultMatch)
        name = reinterpret_cast<const char*>(fullName);
    if (loaded) g_object_unref(loaded);
    g_object_unref(context);
    return name;
}

// Every face the program names is drawn in its one family whatever other fonts the machine holds (the layout
// tests run this under a desktop's fonts too, whose URW, Liberation and Noto families take these names), and
// so are the generic names the toolkit's own widgets and dialogs ask for.
TEST(WxFonts, EachFaceIsDrawnInItsPinnedFamily) {
    struct Case {
        const wchar_t* face;
        const char* family;
    };
    const Case cases[] = {
        {L"MS Shell Dlg", "DejaVu Sans Condensed"}, {L"MS Sans Serif", "DejaVu Sans Condensed"},
        {L"Tahoma", "DejaVu Sans Condensed"},       {L"Arial", "DejaVu Sans"},
        {L"Lucida Sans Unicode", "DejaVu Sans"},    {L"Courier New", "DejaVu Sans Mono"},
        {L"A face nobody installs", "DejaVu Sans"},
    };
    for (const Case& c : cases)
        for (int weight : {400, 700}) {
            SCOPED_TRACE(testing::Message() << ax::WideToUtf8(c.face) << " " << weight);
            const wxFont font = ax::ui::wx::ToWx(ax::ui::Font{c.face, -13, weight, false});
            EXPECT_EQ(LoadedFontName(font.GetNativeFontInfo()->description),
                      std::string(c.family) + (weight == 700 ? " Bold" : ""));
        }
    for (const auto& [generic, family] :
         {std::pair{"Sans 10", "DejaVu Sans"}, std::pair{"Monospace 10", "DejaVu Sans Mono"},
          std::pair{"Serif 10", "DejaVu Serif"}}) {
        SCOPED_TRACE(generic);
        PangoFontDescription* description = pango_font_description_from_string(generic);
        EXPECT_EQ(LoadedFontName(description), family);
        pango_font_description_free(description);
    }
}

// The toolkit's own widgets, and the room a native control keeps around its text, take the interface font the
// layouts were fitted to, not the desktop's: this test runs under a desktop whose GTK settings name "Noto Sans
// 12", which made drop-down lists, buttons, check boxes and radio buttons larger than their templates.
TEST(WxFonts, TheToolkitsWidgetsTakeTheProgramsInterfaceFont) {
    GtkWidget* label = gtk_label_new(nullptr);
    g_object_ref_sink(label);
    const PangoFontDescription* font = pango_context_get_font_description(gtk_widget_get_pango_context(label));
    EXPECT_EQ(LoadedFontName(font), "DejaVu Sans");
    EXPECT_EQ(pango_font_description_get_size(font), 10 * PANGO_SCALE);
    g_object_unref(label);
}

} // namespace
