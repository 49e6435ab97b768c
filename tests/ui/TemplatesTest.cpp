// The compiled templates of the program: every control lies inside its dialog and over no other control.
#include "ui/DialogTemplate.h"
#include "ui/Resources.h"

#include <gtest/gtest.h>

using namespace ax::ui;

namespace {

// Turns an item's position and size into edges, in template units, for both the dialog and the
// overlap checks. A combo box at y 20 with a template height of 100 gets bottom 34, not 120, so
// controls placed under its closed line don't count as overlapped.
Rect Bounds(const TemplateItem& i) {
    // A combo box's template height is its dropped-down list; closed it is one line high.
    const int cy = KindOfItem(i) == Kind::ComboBox ? 14 : i.cy;
    return {i.x, i.y, i.x + i.cx, i.y + cy};
}

// True when `outer` is a kind that may hold other controls and `inner` lies wholly within it;
// shared edges count as inside. It doesn't try the reverse, so the caller asks both ways round.
bool Encloses(const TemplateItem& outer, const TemplateItem& inner) {
    const Kind k = KindOfItem(outer);
    // The static type is a number in the low style bits, not a set of flags, so it is masked and
    // compared whole.
    const bool container = k == Kind::GroupBox || k == Kind::Tab ||
                           (k == Kind::Label && (outer.style & SS_TYPEMASK) == SS_BLACKFRAME);
    const Rect o = Bounds(outer), i = Bounds(inner);
    return container && o.left <= i.left && o.top <= i.top && i.right <= o.right && i.bottom <= o.bottom;
}

TEST(Templates, ControlsLieInsideTheirDialogAndDoNotOverlap) {
    int dialogs = 0;
    for (const ResourceEntry& e : Resources().Entries()) {
        // Test templates go into the same resources with ids from 61000, so they are skipped here.
        if (e.type != ResourceType::Dialog || e.id >= 61000) continue;
        ++dialogs;
        auto t = ReadTemplate(e.bytes);
        ASSERT_TRUE(t) << e.id;
        EXPECT_EQ(e.bytes[0], 1) << "extended layout";
        const Rect dialog{0, 0, t->cx, t->cy};
        for (std::size_t a = 0; a < t->items.size(); ++a) {
            const Rect ra = Bounds(t->items[a]);
            EXPECT_TRUE(ra.left >= 0 && ra.top >= 0 && ra.right <= dialog.right && ra.bottom <= dialog.bottom)
                << "template " << e.id << " control " << t->items[a].id << " lies outside its dialog";
            EXPECT_NE(KindOfItem(t->items[a]), Kind::Custom) << e.id << " control " << t->items[a].id;
            // Starting at a + 1 takes each pair once and never compares a control with itself.
            for (std::size_t b = a + 1; b < t->items.size(); ++b) {
                if (Encloses(t->items[a], t->items[b]) || Encloses(t->items[b], t->items[a])) continue;
                EXPECT_FALSE(ra.Intersects(Bounds(t->items[b])))
                    << "template " << e.id << ": controls " << t->items[a].id << " and " << t->items[b].id
                    << " overlap";
            }
        }
    }
    // Without this the test would pass with no dialogs found.
    EXPECT_GE(dialogs, 3);
}

TEST(Templates, TheEthernetDialogHasItsControls) {
    const ResourceEntry* e = Resources().FindDialog(L"IDD_TELNET");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, 353);
    auto t = ReadTemplate(e->bytes);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->cx, 240);
    EXPECT_EQ(t->cy, 160);
    EXPECT_EQ(t->face, L"MS Shell Dlg");
    EXPECT_EQ(t->pointSize, 8);
    std::vector<int> ids;
    for (auto& i : t->items)
        ids.push_back(i.id);
    // Controls beyond these ids don't fail the test.
    for (int id : {3456, 3491, 3853, 3855, 3856, 3857, 3858, 3872, 3876, 3934, 3935})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

TEST(Templates, BinaryLayoutRoundTrips) {
    DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 10, t.cy = 20;
    t.title = L"Title";
    t.menu.ordinal = 318;
    t.face = L"Arial";
    TemplateItem i;
    i.id = -1;
    i.windowClass.text = kListViewClass;
    i.title.ordinal = 368;
    i.creationData = {1, 2, 3};
    // The item goes in twice because the second reads back correctly only if the reader steps
    // exactly over the first one's three odd bytes of creation data.
    t.items = {i, i};
    auto back = ReadTemplate(WriteTemplate(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->items.size(), 2u);
    EXPECT_EQ(back->items[1].id, -1);
    EXPECT_EQ(back->items[1].windowClass.text, kListViewClass);
    EXPECT_EQ(back->items[1].title.ordinal, 368);
    EXPECT_EQ(back->items[1].creationData, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(back->menu.ordinal, 318);
    auto bytes = WriteTemplate(t);
    // Cuts as many bytes as the last item's creation data holds.
    bytes.resize(bytes.size() - 3);
    EXPECT_FALSE(ReadTemplate(bytes)); // cut short
}

} // namespace
