// Where dialogs open and whom they belong to, the keyboard's walk over a dialog's tab stops, and the file
// dialogs' filters and first folder.
#include "TestTemplates.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/headless/Driver.h"

#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <optional>

using namespace ax::ui;

namespace {

enum : int { kPlain = 61400, kAtTemplatePlace = 61401, kCentred = 61402, kKeys = 61403 };
enum : int { kFlatA = 10, kEdit = 11, kHiddenFlat = 12, kDisabled = 13, kLabel = 14, kRadio1 = 15, kRadio2 = 16,
       kFlatB = 17, kMultiLine = 18, kTabs = 19 };

class PlacedDialog : public Dialog {
public:
    explicit PlacedDialog(int id, Window* parent = nullptr, std::optional<Point> moveTo = {})
        : Dialog(id, parent), moveTo_(moveTo) {}
    int clicked = 0;

protected:
    bool OnInitDialog() override {
        if (moveTo_) {
            const Rect r = GetWindowRect();
            MoveWindow(moveTo_->x, moveTo_->y, r.Width(), r.Height());
        }
        for (int id : {kFlatA, kFlatB})
            HandleCommand(id, [this, id] { clicked = id; });
        return true;
    }

private:
    std::optional<Point> moveTo_;
};

// Refuses what it was opened on in its initialisation, with a box, and ends before it shows.
class BoxBeforeShown : public Dialog {
public:
    explicit BoxBeforeShown(Window* parent) : Dialog(kPlain, parent) {}

protected:
    bool OnInitDialog() override {
        SetWindowText(L"refusing");
        MessageBox(this, L"refused");
        EndDialog(IDCANCEL);
        return true;
    }
};

class PlacementAndKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogTemplate plain = test::Template(100, 60);
        DialogTemplate atPlace = plain;
        atPlace.x = 20, atPlace.y = 8;
        DialogTemplate centred = plain;
        centred.style |= DS_CENTER;
        DialogTemplate keys = test::Template(240, 160);
        keys.items = {test::Item(kFlatA, kButtonClass, BS_OWNERDRAW | WS_TABSTOP, 5, 5, 40, 14, L"A"),
                      test::Item(kEdit, kEditClass, WS_TABSTOP, 50, 5, 40, 14),
                      test::Item(kHiddenFlat, kButtonClass, BS_OWNERDRAW | WS_TABSTOP, 95, 5, 40, 14, L"H"),
                      test::Item(kDisabled, kButtonClass, WS_TABSTOP | WS_DISABLED, 140, 5, 40, 14, L"D"),
                      test::Item(kLabel, kStaticClass, 0, 5, 25, 40, 10, L"label"),
                      test::Item(kRadio1, kButtonClass, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 40, 40, 10),
                      test::Item(kRadio2, kButtonClass, BS_AUTORADIOBUTTON | WS_TABSTOP, 50, 40, 40, 10),
                      test::Item(kFlatB, kButtonClass, BS_OWNERDRAW | WS_GROUP | WS_TABSTOP, 5, 60, 40, 14, L"B"),
                      test::Item(kMultiLine, kEditClass, ES_MULTILINE | WS_TABSTOP, 5, 80, 100, 40),
                      test::Item(IDOK, kButtonClass, BS_DEFPUSHBUTTON, 180, 140, 50, 14, L"OK"),
                      test::Item(kTabs, 0, WS_TABSTOP, 120, 80, 100, 40)};
        keys.items.back().windowClass = {-1, kTabClass};
        test::AddTemplates({{kPlain, plain}, {kAtTemplatePlace, atPlace}, {kCentred, centred}, {kKeys, keys}});
    }

    // A shown owner window at `at`, 400 by 300.
    std::unique_ptr<PlacedDialog> Owner(Point at) {
        auto owner = std::make_unique<PlacedDialog>(kPlain);
        EXPECT_TRUE(owner->Create());
        owner->MoveWindow(at.x, at.y, 400, 300);
        owner->ShowWindow(SW_SHOW);
        return owner;
    }

    // The place of the dialog while it runs modally.
    Rect ModalPlace(PlacedDialog& dialog) {
        auto run = driver.StartModal(dialog);
        const Rect place = dialog.GetWindowRect();
        dialog.EndDialog(IDOK);
        run.get();
        return place;
    }

    headless::Driver driver;
};

Rect CentredOn(const Rect& over, const Rect& r) {
    const int x = over.left + (over.Width() - r.Width()) / 2, y = over.top + (over.Height() - r.Height()) / 2;
    return {x, y, x + r.Width(), y + r.Height()};
}

TEST_F(PlacementAndKeysTest, ADialogWithoutParentBelongsToTheWindowTheUserCameToLast) {
    auto first = Owner({100, 100});
    auto second = Owner({500, 300});
    first->SetForegroundWindow();
    PlacedDialog dialog(kPlain);
    auto run = driver.StartModal(dialog);
    EXPECT_TRUE(dialog.GetParent() == *first);
    EXPECT_EQ(dialog.GetWindowRect(), CentredOn(first->GetWindowRect(), dialog.GetWindowRect()));
    dialog.EndDialog(IDOK);
    run.get();

    // Nothing shown: the dialog belongs to nobody and opens in the middle of the screen.
    first->ShowWindow(SW_HIDE);
    second->ShowWindow(SW_HIDE);
    PlacedDialog alone(kPlain);
    const Rect place = ModalPlace(alone);
    EXPECT_EQ(place, CentredOn({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, place));
}

TEST_F(PlacementAndKeysTest, ABoxWithoutOwnerStandsOverTheWindowTheUserCameToLast) {
    auto first = Owner({100, 100});
    auto second = Owner({500, 300});
    first->SetWindowText(L"first");
    second->SetWindowText(L"second");
    first->SetForegroundWindow();
    MessageBox(nullptr, L"over the first");
    second->SetForegroundWindow();
    MessageBox(nullptr, L"over the second");
    // A dialog that refuses in its initialisation, before it shows, puts its box over its shown owner.
    BoxBeforeShown refusing(second.get());
    driver.StartModal(refusing).get();
    // A hidden owner owned by nothing shown gives the box to the window the user came to last; with nothing
    // shown the owner keeps it, and a box given none stands alone.
    first->ShowWindow(SW_HIDE);
    MessageBox(first.get(), L"over the hidden first");
    second->ShowWindow(SW_MINIMIZE);
    MessageBox(first.get(), L"nothing shown");
    MessageBox(nullptr, L"alone");
    std::vector<std::pair<std::wstring, std::wstring>> boxes;
    for (const auto& box : driver.Boxes())
        boxes.emplace_back(box.text, box.owner);
    EXPECT_EQ(boxes, (std::vector<std::pair<std::wstring, std::wstring>>{{L"over the first", L"first"},
                                                                         {L"over the second", L"second"},
                                                                         {L"refused", L"second"},
                                                                         {L"over the hidden first", L"second"},
                                                                         {L"nothing shown", L"first"},
                                                                         {L"alone", L""}}));
}

// The owner goes first: the dialog keeps nothing of it, not even when a new window takes the owner's memory.
TEST_F(PlacementAndKeysTest, ADialogOutlivesTheWindowItBelongedTo) {
    auto owner = Owner({100, 100});
    PlacedDialog dialog(kPlain);
    ASSERT_TRUE(dialog.Create());
    ASSERT_TRUE(dialog.GetParent() == *owner);
    owner.reset();
    EXPECT_FALSE(dialog.GetParent().IsValid());
    std::vector<std::unique_ptr<PlacedDialog>> newcomers;
    for (int i = 0; i < 4; ++i) {
        newcomers.push_back(Owner({300, 300}));
        EXPECT_FALSE(dialog.GetParent().IsValid()) << "after new window " << i;
    }
}

TEST_F(PlacementAndKeysTest, PlacedFromTheTemplateOrCentredAndKeptOnTheScreen) {
    const Rect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    auto owner = Owner({300, 200});
    Point client{0, 0};
    owner->ClientToScreen(client);

    // Modeless beside a window the user still works in: the template's place counts from its client area.
    PlacedDialog modeless(kAtTemplatePlace, owner.get());
    ASSERT_TRUE(modeless.Create());
    EXPECT_EQ(modeless.GetWindowRect().left, client.x + 20 * 6 / 4);
    EXPECT_EQ(modeless.GetWindowRect().top, client.y + 8 * 13 / 8);

    // The template asks for the middle of the screen.
    PlacedDialog centred(kCentred, owner.get());
    ASSERT_TRUE(centred.Create());
    EXPECT_EQ(centred.GetWindowRect(), CentredOn(screen, centred.GetWindowRect()));

    // Modal: centred on its owner, unless its initialisation placed it.
    PlacedDialog modal(kAtTemplatePlace, owner.get());
    const Rect modalPlace = ModalPlace(modal);
    EXPECT_EQ(modalPlace, CentredOn(owner->GetWindowRect(), modalPlace));
    PlacedDialog placed(kPlain, owner.get(), Point{5, 7});
    EXPECT_EQ(ModalPlace(placed).left, 5);

    // An owner at the screen's corner: the dialog stays whole on the screen.
    owner->MoveWindow(screen.right - 50, screen.bottom - 30, 400, 300);
    PlacedDialog atEdge(kPlain, owner.get());
    const Rect edgePlace = ModalPlace(atEdge);
    EXPECT_EQ(edgePlace.right, screen.right);
    EXPECT_EQ(edgePlace.bottom, screen.bottom);
}

// The owner is not on the screen yet (a program's main window while it starts): the template's place would
// count from nowhere the user sees.
TEST_F(PlacementAndKeysTest, AModelessDialogOfAHiddenOwnerOpensInTheMiddleOfTheScreen) {
    auto owner = Owner({0, 0});
    owner->ShowWindow(SW_HIDE);
    PlacedDialog modeless(kAtTemplatePlace, owner.get());
    ASSERT_TRUE(modeless.Create());
    const Rect place = modeless.GetWindowRect();
    EXPECT_EQ(place, CentredOn({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, place));
}

TEST_F(PlacementAndKeysTest, TabVisitsEveryShownTabStopFlatButtonsIncluded) {
    PlacedDialog dialog(kKeys);
    auto run = driver.StartModal(dialog);
    dialog.GetDlgItem(kHiddenFlat).ShowWindow(SW_HIDE);
    const auto focused = [&] {
        for (int id : {int(kFlatA), int(kEdit), int(kHiddenFlat), int(kDisabled), int(kRadio1), int(kRadio2),
                       int(kFlatB), int(kMultiLine), int(IDOK), int(kTabs)})
            if (dialog.GetDlgItem(id).HasFocus()) return id;
        return 0;
    };
    const auto walk = [&](int presses, bool backwards) {
        std::vector<int> seen;
        for (int i = 0; i < presses; ++i) {
            driver.PressKey(dialog, VK_TAB, backwards);
            seen.push_back(focused());
        }
        return seen;
    };
    EXPECT_EQ(focused(), kFlatA);
    EXPECT_EQ(walk(5, false), (std::vector<int>{kEdit, kRadio1, kRadio2, kFlatB, kMultiLine}));
    // Of a group with a ticked radio button only that one; Shift goes back.
    driver.Click(dialog.GetDlgItem(kRadio2));
    EXPECT_EQ(walk(3, true), (std::vector<int>{kEdit, kFlatA, kTabs}));
    // A form's multi-line edit passes Tab on; one that wants Return (a document) keeps it, unless it is
    // read-only.
    driver.Click(dialog.GetDlgItem(kMultiLine));
    EXPECT_EQ(walk(1, false), (std::vector<int>{kTabs}));
    dialog.GetDlgItem(kMultiLine).ModifyStyle(0, ES_WANTRETURN);
    driver.Click(dialog.GetDlgItem(kMultiLine));
    EXPECT_EQ(walk(1, false), (std::vector<int>{kMultiLine}));
    dialog.Item<Edit>(kMultiLine).SetReadOnly(true);
    EXPECT_NE(walk(1, false), (std::vector<int>{kMultiLine}));

    // Space and Enter press the focused flat button, not the default one.
    driver.Click(dialog.GetDlgItem(kEdit));
    driver.PressKey(dialog, VK_TAB, true);
    driver.PressKey(dialog, VK_SPACE);
    EXPECT_EQ(dialog.clicked, kFlatA);
    walk(3, false);
    ASSERT_EQ(focused(), kFlatB);
    driver.PressKey(dialog, VK_RETURN);
    EXPECT_EQ(dialog.clicked, kFlatB);
    EXPECT_FALSE(dialog.IsEnded());

    // The arrows step through a focused tab control's tabs, no further than its ends.
    auto tabs = dialog.Item<TabCtrl>(kTabs);
    for (const wchar_t* text : {L"one", L"two"})
        tabs.InsertItem(tabs.GetItemCount(), text);
    tabs.SetCurSel(0);
    driver.Click(tabs);
    for (int key : {VK_RIGHT, VK_RIGHT})
        driver.PressKey(dialog, key);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    driver.PressKey(dialog, VK_LEFT);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    dialog.EndDialog(IDCANCEL);
    run.get();
}

// A multi-line edit without ES_WANTRETURN keeps Ctrl+Return for its line break and leaves Return to the
// default button; a read-only one leaves it both.
TEST_F(PlacementAndKeysTest, CtrlReturnBreaksTheLineWhereReturnPressesTheDefaultButton) {
    const struct {
        bool readOnly, ctrl, ends;
    } cases[] = {{false, true, false}, {false, false, true}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.readOnly ? "read-only, " : "") + (c.ctrl ? "Ctrl+Return" : "Return"));
        PlacedDialog dialog(kKeys);
        auto run = driver.StartModal(dialog);
        driver.Click(dialog.GetDlgItem(kMultiLine));
        dialog.Item<Edit>(kMultiLine).SetReadOnly(c.readOnly);
        driver.PressKey(dialog, VK_RETURN, false, c.ctrl);
        EXPECT_EQ(dialog.IsEnded(), c.ends);
        if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
        EXPECT_EQ(run.get(), c.ends ? IDOK : IDCANCEL);
    }
}

TEST(FileDialogFilters, PatternsMatchWithoutRegardToCase) {
    const auto patterns = CaseBlindFilterPatterns(L"Korvan INI(*.INI)|*.INI|Plans|*.xml;*.can|Any|[ab]*|All|*.*||");
    ASSERT_EQ(patterns.size(), 4u);
    EXPECT_EQ(patterns[0], std::vector<std::wstring>{L"*.[iI][nN][iI]"});
    EXPECT_EQ(patterns[1], (std::vector<std::wstring>{L"*.[xX][mM][lL]", L"*.[cC][aA][nN]"}));
    EXPECT_EQ(patterns[2], std::vector<std::wstring>{L"[ab]*"});
    EXPECT_EQ(patterns[3], std::vector<std::wstring>{L"*.*"});
    const struct {
        const char* pattern;
        const char* name;
    } matches[] = {{"*.[iI][nN][iI]", "update.ini"}, {"*.[iI][nN][iI]", "UPDATE.INI"},
                   {"*.[qQ][sS][xX]", "Profile.QSX"}, {"*.[xX][mM][lL]", "plan.Xml"}};
    for (const auto& m : matches)
        EXPECT_EQ(fnmatch(m.pattern, m.name, 0), 0) << m.pattern << " " << m.name;
    EXPECT_NE(fnmatch("*.[iI][nN][iI]", "update.inx", 0), 0);
}

TEST(FileDialogFolder, WithoutAFolderTheDialogOpensInTheUsersDataFolder) {
    headless::Driver driver;
    TempFolder home;
    const char* before = std::getenv("HOME");
    const std::string saved = before ? before : "";
    setenv("HOME", home.path().c_str(), 1);
    std::filesystem::create_directories(ax::DataFolder());
    const auto firstFolder = [&](FileDialog& dialog) {
        driver.AnswerNextFileDialog(std::nullopt);
        dialog.DoModal();
        return driver.FileDialogs().back().initialFolder;
    };
    FileDialog none(false, L"", L"", L"All Files(*.*)|*.*||");
    EXPECT_EQ(firstFolder(none), ax::FromPath(ax::DataFolder()));
    FileDialog given(true, L"", L"", L"All Files(*.*)|*.*||");
    given.SetInitialFolder(L"/somewhere/else");
    EXPECT_EQ(firstFolder(given), L"/somewhere/else");
    setenv("HOME", saved.c_str(), 1);
}

} // namespace
