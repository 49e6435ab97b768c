// A font of the layer becomes the toolkit font of the same point size as the toolkit's own pixel-size font:
// dialogs keep their laid-out size whichever way the size is found.
#include "ui/wx/WxBackend.h"
#include "ui/wx/WxDC.h"

#include <gtest/gtest.h>
#include <wx/font.h>

namespace {

TEST(WxFonts, PointSizeIsTheToolkitsOwnForEachPixelHeight) {
    for (const wchar_t* face : {L"DejaVu Sans Condensed", L"DejaVu Sans", L"Courier New"})
        for (int weight : {400, 700})
            for (int height : {-8, -11, -13, -16, -20, -27, -40, 12, 15, 24}) {
                SCOPED_TRACE(testing::Message() << face << " " << weight << " " << height);
                const ax::ui::Font font{face, height, weight, false};
                const int cell = height < 0 ? -height + (-height * 2 + 5) / 11 : height;
                wxFontInfo info(wxSize(0, cell));
                info.FaceName(face);
                if (weight >= 600) info.Bold();
                const int expected = wxFont(info).GetPointSize();
                ASSERT_GT(expected, 0);
                EXPECT_EQ(ax::ui::wx::ToWx(font).GetPointSize(), expected);
            }
}

} // namespace
