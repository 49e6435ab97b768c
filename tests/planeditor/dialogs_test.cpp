// The editor's dialogs on their own, each run modally as the page runs it: the signal-type rules of the
// channel configuration dialog, the checks of every typed value, and what each hands back in the exchange.
#include "planeditor/ChannelAttributesDialog.h"
#include "planeditor/ChannelConfigurationDialog.h"
#include "planeditor/ListValuesDialog.h"
#include "planeditor/PlanAttributesDialog.h"
#include "planeditor/PlanDefaultsDialog.h"
#include "planeditor/PlanDownloadDialog.h"
#include "planeditor/PlanExchange.h"
#include "plans/PlanTestSupport.h"
#include "platform/Files.h"
#include "ui/Cursor.h"

#include <gtest/gtest.h>

#include <thread>

namespace ui = ax::ui;
using namespace plan_exchange;
using plans::test::TextNo;

namespace {

// Plays each plan editor dialog the way the page does: a test fills the slots of the global
// exchange, Start runs the dialog modally and keeps its future, and the test thread works the
// controls through the headless driver. The mode and band slots must be set before Start, since
// the dialogs are built from them. Calling get() on the newest future waits for the dialog to
// close and gives its modal result; after that the exchange holds what the page would receive. The
// test owns the dialog object, so it can still ask it for its list after closing.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The slots are global, so text left by one test would otherwise reach the dialogs of the
        // next.
        for (std::wstring& text : g_strPlanExchange)
            text.clear();
    }
    ui::headless::Driver& drv() { return home.Ui(); }
    // Starts a dialog modally with the exchange as set; the test then plays it.
    template <class D, class... Args> std::unique_ptr<D> Start(Args&&... args) {
        auto dialog = std::make_unique<D>(std::forward<Args>(args)...);
        // The newest run is at the back, which is why tests collect a result with
        // runs.back().get() before they start another dialog. StartModal is given a reference, so
        // the returned pointer has to be kept until that run has ended.
        runs.push_back(drv().StartModal(*dialog));
        return dialog;
    }
    void TearDown() override {
        // get() leaves a future invalid, so this waits just for runs whose result no test
        // collected, and at most five seconds for each.
        for (auto& run : runs)
            if (run.valid()) run.wait_for(std::chrono::seconds(5));
    }
    std::wstring Text(ui::Window& dialog, int id) { return dialog.GetDlgItemText(id); }
    bool Visible(ui::Window& dialog, int id) { return dialog.GetDlgItem(id).IsWindowVisible(); }
    bool Enabled(ui::Window& dialog, int id) { return dialog.GetDlgItem(id).IsWindowEnabled(); }
    int Checked(ui::Window& dialog, int id) {
        ui::Button box;
        // GetDlgItem hands back a plain Window. Assigning through the base reference points the
        // Button at the same control, which makes GetCheck available; the list controls further
        // down are bound in the same way.
        static_cast<ui::Window&>(box) = dialog.GetDlgItem(id);
        return box.GetCheck();
    }

    // Declared before the futures, so it is destroyed after them: the driver outlives the runs it
    // started.
    plans::test::TempHome home;
    std::vector<std::future<int>> runs;
};

} // namespace

TEST_F(DialogTest, ConfigurationDialogOffersWhatEachSignalTypeAllows) {
    using namespace config_ids;
    // The parameter groups' check boxes, in the order of the rule table's columns.
    const int boxes[] = {kSystemBox, kLnbBox,    kSpInvBox, kCodeRateBox, kConstellationBox,
                         kCarriersBox, kGuardBox, kOffsetBox, kBandwidthBox, kSymbolRateBox,
                         kIsiBox,    kProfileBox, kLayerBox, kDsliceBox,   kSatBox};
    // Character g of the string belongs to boxes[g], so both need the same 15 entries in the same
    // order. For DVB-C, "+++.+...++....." has a plus at 0, 1, 2, 4, 8 and 9: system, LNB, spectral
    // inversion, constellation, bandwidth and symbol rate. The band counts as well as the type:
    // ANALOG shows the last group for SAT and hides it for TER.
    struct Case {
        const wchar_t* band;
        const wchar_t* type;
        const char* shown; // "+" shown, "." hidden, per group
    } cases[] = {
        {L"SAT", L"DSS", "+++.+....+....+"},    {L"SAT", L"DVB-S", "++++....++....+"},
        {L"SAT", L"DVB-S2", "+++++...+++...+"}, {L"SAT", L"ANALOG", "++......+.....+"},
        {L"SAT", L"OTHER", ".++.....+......"},  {L"TER", L"ANALOG", "++......+......"},
        {L"TER", L"ATSC(8-VSB)", "+++....++......"}, {L"TER", L"DVB-T/H", "+++..++++......"},
        {L"TER", L"ITU J.83B", "+++.+...++....."}, {L"TER", L"DVB-C", "+++.+...++....."},
        {L"TER", L"DVB-T2", "+++.....+..+..."}, {L"TER", L"ISDB-T", "++++.++.+...+.."},
        {L"TER", L"DVB-C2", ".+......+....+."}, {L"TER", L"DTMB", ".+......+......"},
        {L"TER", L"FM", ".+......+......"},     {L"TER", L"OTHER", ".++.....+......"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ax::WideToUtf8(std::wstring(c.band) + L" " + c.type));
        // Set again on each pass, because cancelling the previous dialog overwrote the mode slot.
        PlanExchange(kMode) = L"NEW";
        PlanExchange(kBand) = c.band;
        auto dialog = Start<ChannelPlan_ChConfiguration>(nullptr);
        // The type list stays disabled until its box is ticked, so the tick has to come before the
        // selection.
        drv().Click(dialog->GetDlgItem(kTypeBox));
        drv().SelectText(dialog->GetDlgItem(kTypeList), c.type);
        for (int g = 0; g < 15; ++g)
            EXPECT_EQ(Visible(*dialog, boxes[g]), c.shown[g] == '+') << "group " << g;
        drv().Click(dialog->GetDlgItem(kCancel));
        EXPECT_EQ(runs.back().get(), ui::IDCANCEL);
        // This dialog reports "Cancel" in mixed case, while the value list and default values
        // dialogs report "CANCEL". Code that compares the slot must use the spelling of the dialog
        // it ran.
        EXPECT_EQ(PlanExchange(kMode), L"Cancel");
    }
}

TEST_F(DialogTest, ConfigurationDialogBandwidthInputAndChecks) {
    using namespace config_ids;
    PlanExchange(kMode) = L"NEW";
    PlanExchange(kBand) = L"TER";
    auto dialog = Start<ChannelPlan_ChConfiguration>(nullptr);
    // The first half of the title follows the mode, text 218 for NEW and 549 for EDIT; text 221
    // follows in both.
    EXPECT_EQ(Text(*dialog, kTitle), TextNo(218) + L" " + TextNo(221));
    EXPECT_FALSE(Enabled(*dialog, kTypeList));
    drv().Click(dialog->GetDlgItem(kTypeBox));
    EXPECT_TRUE(Enabled(*dialog, kTypeList));
    // DVB-T2 chooses its bandwidth from a list, DVB-C types it.
    drv().SelectText(dialog->GetDlgItem(kTypeList), L"DVB-T2");
    // Ticked once, under DVB-T2. The tick survives the change to DVB-C, where the same value moves
    // from the list to the edit, and the bandwidth is still returned at the end.
    drv().Click(dialog->GetDlgItem(kBandwidthBox));
    EXPECT_TRUE(Visible(*dialog, kBandwidthList));
    EXPECT_FALSE(Visible(*dialog, kBandwidthEdit));
    EXPECT_EQ(Text(*dialog, kBandwidthLabel), L"BW(MHz)");
    drv().SelectText(dialog->GetDlgItem(kTypeList), L"DVB-C");
    EXPECT_TRUE(Visible(*dialog, kBandwidthEdit));
    // Leaving the edit rewrites an accepted value with two decimals. So 1.145 passes and reads
    // 1.15, while 1.14 is refused and stays as typed. At the upper end 8.28 passes and 8.29 does
    // not. Zero is not refused but replaced by 8.00.
    struct Check {
        const wchar_t* typed;
        bool passes;
        const wchar_t* shown;
    } checks[] = {{L"1.145", true, L"1.15"}, {L"1.15", true, L"1.15"}, {L"8.28", true, L"8.28"},
                  {L"1.14", false, L"1.14"}, {L"8.29", false, L"8.29"}, {L"0", true, L"8.00"},
                  {L"7.5", true, L"7.50"}};
    for (const Check& c : checks) {
        drv().Type(dialog->GetDlgItem(kBandwidthEdit), c.typed);
        // The range check runs when the edit loses the focus, so the focus is moved to another
        // control before the message is read.
        drv().Focus(dialog->GetDlgItem(kTypeList));
        EXPECT_EQ(Text(*dialog, kBandwidthMessage), c.passes ? L"" : TextNo(420) + L" 1.15 - 8.28") << c.typed;
        EXPECT_EQ(Text(*dialog, kBandwidthEdit), c.shown);
    }
    drv().Type(dialog->GetDlgItem(kBandwidthEdit), L"7a");
    // A character that is not part of a number is caught while typing, before the focus moves: the
    // whole edit is emptied, not just the letter removed.
    EXPECT_EQ(Text(*dialog, kBandwidthEdit), L"");
    EXPECT_EQ(Text(*dialog, kBandwidthMessage), TextNo(310));
    // Symbol rate and offset: the largest accepted values, and one above.
    drv().Click(dialog->GetDlgItem(kSymbolRateBox));
    drv().Type(dialog->GetDlgItem(kSymbolRateEdit), L"75000");
    // Typing here takes the focus from the symbol rate edit, and that is what makes its check run.
    // The limit named in the message is exclusive: 75000 is refused and cleared, 74999 is accepted
    // below.
    drv().Type(dialog->GetDlgItem(kBandwidthEdit), L"8");
    EXPECT_EQ(Text(*dialog, kSymbolRateMessage), TextNo(423) + L" 75000");
    EXPECT_EQ(Text(*dialog, kSymbolRateEdit), L"");
    drv().Click(dialog->GetDlgItem(kOk));
    // The refusal emptied the edit while its box stayed ticked. A ticked parameter without a value
    // keeps the dialog open with text 370.
    EXPECT_EQ(Text(*dialog, kSymbolRateMessage), TextNo(370));
    drv().Type(dialog->GetDlgItem(kSymbolRateEdit), L"74999");
    drv().Click(dialog->GetDlgItem(kOk));
    EXPECT_EQ(runs.back().get(), ui::IDOK);
    EXPECT_EQ(PlanExchange(kMode), L"OK");
    EXPECT_EQ(PlanExchange(kSignalType), L"DVB-C");
    // Values come back as display text with their unit: the typed 8 becomes "8.00 MHz BW". A
    // parameter whose box was not ticked, such as the offset below, comes back empty.
    EXPECT_EQ(PlanExchange(kBandwidth), L"8.00 MHz BW");
    EXPECT_EQ(PlanExchange(kSymbolRate), L"74999 SYMB.RATE");
    EXPECT_EQ(PlanExchange(kFreqOffset), L"");
}

TEST_F(DialogTest, ConfigurationDialogEditsAConfigurationAndItsLists) {
    using namespace config_ids;
    PlanExchange(kMode) = L"EDIT";
    PlanExchange(kBand) = L"TER";
    PlanExchange(kSignalType) = L"DVB-C2";
    PlanExchange(kFreqOffset) = L"100 FR OFFSET";
    // Entries are separated by "&", each a slice, a colon and a comma-separated PLP list. Here
    // slice 1 has 3, slice 2 has 4 and 5, and the last entry names 999. The blank after the first
    // 3 is deliberate: the edit shows "3" without it, yet the returned text must still contain it.
    PlanExchange(kDslice) = L"1:3 &2:4,5&999:7";
    auto dialog = Start<ChannelPlan_ChConfiguration>(nullptr);
    EXPECT_EQ(Text(*dialog, kTitle), TextNo(549) + L" " + TextNo(221));
    // DVB-C2 removes the offset: shown in its edit, but unticked and hidden.
    EXPECT_EQ(Text(*dialog, kOffsetEdit), L"100");
    EXPECT_EQ(Checked(*dialog, kOffsetBox), 0);
    EXPECT_FALSE(Visible(*dialog, kOffsetBox));
    EXPECT_EQ(Text(*dialog, kDslicePlpEdit), L"3");
    // Slice 2's list through the value list editor: a list not yet added refuses OK.
    drv().Select(dialog->GetDlgItem(kDsliceList), 1);
    EXPECT_EQ(Text(*dialog, kDslicePlpEdit), L"4,5");
    // The button opens a second modal dialog from within the first, and the click may not return
    // until that dialog closes. Another thread therefore has to be waiting for it before the
    // click; it is joined before any result is read, as it uses this test's variables by
    // reference.
    std::thread player([&] {
        ASSERT_TRUE(drv().WaitFor([&] { return drv().FindDialog(CListValues::kTemplate).IsWindowVisible(); }));
        ui::Window values = drv().FindDialog(CListValues::kTemplate);
        EXPECT_EQ(values.GetDlgItemText(CListValues::kTitle), L"Edit PLP");
        // For PLP the row number equals the value, so rows 1 and 9 add the values 1 and 9 to the
        // given 4,5.
        drv().SelectRows(values.GetDlgItem(CListValues::kChoices), {1, 9});
        drv().Click(values.GetDlgItem(CListValues::kAdd));
        drv().Click(values.GetDlgItem(1));
    });
    drv().Click(dialog->GetDlgItem(kDslicePlpButton));
    player.join();
    EXPECT_EQ(Text(*dialog, kDslicePlpEdit), L"1,4,5,9");
    // The editor's result has so far reached only the edit. The stored text for slice 2 changes
    // when the add button is clicked, so OK answers with text 515 until then and with a normal
    // close afterwards.
    EXPECT_TRUE(Enabled(*dialog, kAddDsliceList));
    drv().Click(dialog->GetDlgItem(kOk));
    EXPECT_EQ(Text(*dialog, kDsliceMessage), TextNo(515));
    drv().Click(dialog->GetDlgItem(kAddDsliceList));
    EXPECT_EQ(Text(*dialog, kDsliceMessage), TextNo(516));
    drv().Click(dialog->GetDlgItem(kOk));
    EXPECT_EQ(runs.back().get(), ui::IDOK);
    // The entry that names no data slice comes back as it was, and so does the offset that DVB-C2 offers no
    // check box for: the edit left it alone.
    EXPECT_EQ(PlanExchange(kDslice), L"1:3 &2:1,4,5,9&999:7");
    EXPECT_EQ(PlanExchange(kFreqOffset), L"100 FR OFFSET");
}

TEST_F(DialogTest, ConfigurationDialogColoursFollowTicksAndButtonStates) {
    using namespace config_ids;
    const ui::Colour white = ui::RGB(255, 255, 255);
    // Both helpers read the colours set on the control itself, so no painting is needed to check
    // them.
    auto background = [](ui::Window& dialog, int id) { return dialog.GetDlgItem(id).GetCtlBkColor(); };
    auto textColour = [](ui::Window& dialog, int id) { return dialog.GetDlgItem(id).GetCtlTextColor(); };
    PlanExchange(kMode) = L"NEW";
    PlanExchange(kBand) = L"TER";
    auto dialog = Start<ChannelPlan_ChConfiguration>(nullptr);
    // These labels share the id -1 and cannot be told apart by GetDlgItem, so the children are
    // walked instead. The count keeps the loop from passing when it finds no such label.
    int groups = 0;
    for (ui::Window& child : dialog->GetChildren())
        if (child.GetDlgCtrlID() == -1) {
            EXPECT_EQ(child.GetCtlTextColor(), ui::RGB(255, 0, 0));
            ++groups;
        }
    EXPECT_EQ(groups, 3);
    EXPECT_EQ(background(*dialog, kSymbolRateEdit), ui::kNoColour);
    // A ".." button that is not available has white text, and one that is enabled has black, as
    // the loaded configuration shows further down.
    EXPECT_EQ(textColour(*dialog, kIsiButton), white);
    // A ticked value's edit turns white, and back when the tick goes.
    drv().Click(dialog->GetDlgItem(kTypeBox));
    drv().SelectText(dialog->GetDlgItem(kTypeList), L"DVB-C");
    drv().Click(dialog->GetDlgItem(kSymbolRateBox));
    EXPECT_EQ(background(*dialog, kSymbolRateEdit), white);
    drv().Click(dialog->GetDlgItem(kSymbolRateBox));
    EXPECT_EQ(background(*dialog, kSymbolRateEdit), ui::kNoColour);
    drv().Click(dialog->GetDlgItem(kCancel));
    // Wait for the close before filling the exchange again; the closing dialog writes the mode
    // slot and could overwrite the new "EDIT".
    runs.back().get();

    // A loaded configuration: its ticked data slice list and the ".." button it enables.
    PlanExchange(kMode) = L"EDIT";
    PlanExchange(kSignalType) = L"DVB-C2";
    PlanExchange(kDslice) = L"1:3";
    auto edit = Start<ChannelPlan_ChConfiguration>(nullptr);
    EXPECT_EQ(background(*edit, kDslicePlpEdit), white);
    EXPECT_EQ(textColour(*edit, kDslicePlpButton), ui::RGB(0, 0, 0));
    EXPECT_EQ(textColour(*edit, kIsiButton), white);
    drv().Click(edit->GetDlgItem(kCancel));
    runs.back().get();
}

TEST_F(DialogTest, ValueListEditorAddsInOrderAndDeletes) {
    // Numbers are kept in ascending order without duplicates: 7,3 plus the picks 1 and 3 gives
    // 1,3,7. Layers keep their order and new ones go to the end, so C plus A and B gives C,A,B.
    // The ISI case picks nothing and shows that the empty item in "1,,2" is dropped on loading.
    struct Case {
        const wchar_t* kind;
        const wchar_t* given;
        std::vector<int> picked;
        const wchar_t* result;
    } cases[] = {{L"PLP", L"7,3", {1, 3}, L"1,3,7"},
                 {L"LAYER", L"C", {0, 1}, L"C,A,B"},
                 {L"ISI", L"1,,2", {}, L"1,2"}};
    for (const Case& c : cases) {
        auto dialog = Start<CListValues>(nullptr, c.kind, c.given);
        if (!c.picked.empty()) {
            drv().SelectRows(dialog->GetDlgItem(CListValues::kChoices), c.picked);
            drv().Click(dialog->GetDlgItem(CListValues::kAdd));
        }
        drv().Click(dialog->GetDlgItem(ui::IDOK));
        EXPECT_EQ(runs.back().get(), ui::IDOK);
        // Read after the dialog has closed: the list is kept in the dialog object, and the
        // exchange carries just the outcome.
        EXPECT_EQ(dialog->List(), c.result) << c.kind;
        EXPECT_EQ(PlanExchange(kMode), L"OK");
    }
    // Deleting the last value selects the one now last; Cancel keeps the given list.
    auto dialog = Start<CListValues>(nullptr, L"ISI", L"4,5,6");
    EXPECT_EQ(dialog->GetDlgItemText(CListValues::kTitle), L"Edit ISI");
    drv().SelectRows(dialog->GetDlgItem(CListValues::kChosen), {2});
    // Deleting asks for confirmation, so the answer has to be queued before the click that brings
    // up the box.
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(dialog->GetDlgItem(CListValues::kDelete));
    ui::ListCtrl chosen;
    static_cast<ui::Window&>(chosen) = dialog->GetDlgItem(CListValues::kChosen);
    EXPECT_EQ(chosen.GetItemCount(), 2);
    // Row 2, the value 6, is gone, so the selection moves to row 1, the value 5.
    EXPECT_TRUE(chosen.GetItemState(1, ui::LVIS_SELECTED));
    drv().PressKey(*dialog, ui::VK_ESCAPE);
    EXPECT_EQ(runs.back().get(), ui::IDCANCEL);
    // Deletions act on the rows shown; List() takes them over on OK, so Escape still leaves all
    // three values.
    EXPECT_EQ(dialog->List(), L"4,5,6");
    EXPECT_EQ(PlanExchange(kMode), L"CANCEL");
}

TEST_F(DialogTest, DefaultValuesDialogChecksItsRanges) {
    using CD = ChannelPlan_ChConfigurationDef;
    // Each case names the edit, the box that enables it and the message line that reports on it.
    // The limits are inclusive: 80 and 25000 pass, 80.01 and 25001 do not. The bandwidth limit
    // depends on the band, 80 for SAT and 8 for TER. Zero is refused here, unlike in the
    // configuration dialog, which turns it into 8.00.
    struct Case {
        const wchar_t* band;
        int edit;
        int box;
        const wchar_t* typed;
        int line;
        std::wstring message;
    } cases[] = {
        {L"SAT", CD::kBandwidth, CD::kBandwidthBox, L"80", CD::kError1, L""},
        {L"SAT", CD::kBandwidth, CD::kBandwidthBox, L"80.01", CD::kError1, TextNo(420) + L" 1 - 80"},
        {L"TER", CD::kBandwidth, CD::kBandwidthBox, L"8.5", CD::kError1, TextNo(420) + L" 1 - 8"},
        {L"TER", CD::kBandwidth, CD::kBandwidthBox, L"0.0", CD::kError1, TextNo(420) + L" 1 - 8"},
        {L"SAT", CD::kLoLow, CD::kLoBox, L"25001", CD::kError2, TextNo(420) + L" 0 - 25000"},
        {L"SAT", CD::kLoLow, CD::kLoBox, L"25000", CD::kError2, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ax::WideToUtf8(c.typed));
        PlanExchange(kMode) = L"NEW";
        PlanExchange(kBand) = c.band;
        auto dialog = Start<CD>(nullptr);
        drv().Click(dialog->GetDlgItem(CD::kTypeBox));
        // The type must be one that the band offers, hence one choice for each band.
        drv().SelectText(dialog->GetDlgItem(CD::kTypeList), PlanExchange(kBand) == L"SAT" ? L"DVB-S" : L"DVB-C");
        drv().Click(dialog->GetDlgItem(c.box));
        drv().Type(dialog->GetDlgItem(c.edit), c.typed);
        drv().Focus(dialog->GetDlgItem(CD::kTypeList));
        EXPECT_EQ(Text(*dialog, c.line), c.message);
        drv().Click(dialog->GetDlgItem(CD::kCancel));
        runs.back().get();
        EXPECT_EQ(PlanExchange(kMode), L"CANCEL");
    }
    // Low equal to high is refused on both edits; a terrestrial plan never returns oscillator values.
    PlanExchange(kMode) = L"NEW";
    PlanExchange(kBand) = L"SAT";
    auto dialog = Start<CD>(nullptr);
    drv().Click(dialog->GetDlgItem(CD::kLoBox));
    drv().Type(dialog->GetDlgItem(CD::kLoHigh), L"9750");
    drv().Type(dialog->GetDlgItem(CD::kLoLow), L"9750");
    // Moving the focus back to the high edit makes the low edit run its check, with 9750 now in
    // both.
    drv().Focus(dialog->GetDlgItem(CD::kLoHigh));
    EXPECT_EQ(Text(*dialog, CD::kError2), TextNo(419));
    drv().Type(dialog->GetDlgItem(CD::kLoHigh), L"10600");
    drv().PressKey(*dialog, ui::VK_RETURN);
    // The modal result is IDCANCEL even though the values were accepted. For this dialog the mode
    // slot, not the return value, tells OK from cancel.
    EXPECT_EQ(runs.back().get(), ui::IDCANCEL);
    EXPECT_EQ(PlanExchange(kMode), L"OK");
    // The test picks no oscillator band, so this is the dialog's own preset.
    EXPECT_EQ(PlanExchange(kLocOscBand), L"BAND_KUKA");
    EXPECT_EQ(PlanExchange(kLocOscLow), L"9750");
    EXPECT_EQ(PlanExchange(kLocOscHigh), L"10600");
    EXPECT_EQ(PlanExchange(kDefaultDiseqc), L"");

    // The oscillator slots still hold BAND_KUKA, 9750 and 10600 from the satellite run. They are
    // left filled on purpose, so the empty results below prove that the terrestrial run cleared
    // them.
    PlanExchange(kMode) = L"EDIT";
    PlanExchange(kBand) = L"TER";
    auto ter = Start<CD>(nullptr);
    EXPECT_FALSE(Visible(*ter, CD::kLoBox));
    drv().Click(ter->GetDlgItem(CD::kOk));
    runs.back().get();
    for (int index : {kLocOscBand, kLocOscLow, kLocOscHigh, kLocOscC})
        EXPECT_EQ(PlanExchange(index), L"");
}

TEST_F(DialogTest, ValueListEditorAddsChoicesDroppedOnTheChosenList) {
    using ui::Cursor;
    auto dialog = Start<CListValues>(nullptr, L"PLP", L"7");
    ui::ListCtrl choices, chosen;
    static_cast<ui::Window&>(choices) = dialog->GetDlgItem(CListValues::kChoices);
    static_cast<ui::Window&>(chosen) = dialog->GetDlgItem(CListValues::kChosen);
    auto values = [&] {
        std::vector<std::wstring> texts;
        for (int row = 0; row < chosen.GetItemCount(); ++row)
            texts.push_back(chosen.GetItemText(row, 0));
        return texts;
    };
    // Sends a mouse message as it arrives during a capture: to the dialog, in the dialog's client
    // coordinates, wherever the pointer is. The point (4,4) inside `over` is therefore converted
    // to screen coordinates first and then to the dialog's.
    auto send = [&](unsigned message, ui::Window over) {
        ui::Point point{4, 4};
        over.ClientToScreen(point);
        dialog->ScreenToClient(point);
        drv().Run([&] { dialog->SendMessage(message, 0, ui::MAKELPARAM(point.x, point.y)); });
    };
    // Stands in for the notification a list sends when a drag starts. The message carries the
    // address of the local `n`, which works because the send is finished before the lambda
    // returns.
    auto beginDrag = [&] {
        ui::Notify n;
        n.id = CListValues::kChoices;
        n.code = ui::LVN_BEGINDRAG;
        n.item = 1;
        drv().Run([&] { dialog->SendMessage(ui::WM_NOTIFY, CListValues::kChoices, ui::LPARAM(&n)); });
    };

    // Without a selection no drag starts.
    beginDrag();
    // The notification named item 1, yet nothing was selected: the selection decides whether a
    // drag starts, not the item in the notification.
    EXPECT_FALSE(ui::GetCapture());
    // While dragging the dialog holds the mouse; the pointer is a hand over a list and "no" elsewhere.
    drv().SelectRows(choices, {1, 3});
    beginDrag();
    EXPECT_EQ(ui::GetCapture(), *dialog);
    EXPECT_EQ(ui::GetCursor(), Cursor::Hand);
    send(ui::WM_MOUSEMOVE, dialog->GetDlgItem(CListValues::kTitle));
    EXPECT_EQ(ui::GetCursor(), Cursor::No);
    send(ui::WM_MOUSEMOVE, chosen);
    EXPECT_EQ(ui::GetCursor(), Cursor::Hand);
    // Released over the title: nothing added, the mouse free and the arrow back.
    send(ui::WM_LBUTTONUP, dialog->GetDlgItem(CListValues::kTitle));
    EXPECT_FALSE(ui::GetCapture());
    EXPECT_EQ(ui::GetCursor(), Cursor::Arrow);
    EXPECT_EQ(values(), std::vector<std::wstring>{L"7"});
    // Dropped back on the choices, then on the chosen list, which adds them as ">>" does.
    drv().DragRows(choices, {1, 3}, choices, {5, 5});
    EXPECT_EQ(values(), std::vector<std::wstring>{L"7"});
    drv().DragRows(choices, {1, 3}, chosen, {5, 5});
    // The dropped 1 and 3 are sorted in before the given 7, just as the add button would do it.
    EXPECT_EQ(values(), (std::vector<std::wstring>{L"1", L"3", L"7"}));
    EXPECT_FALSE(ui::GetCapture());
    // After a drop on a list the pointer is still the hand, whereas the release over the title
    // brought back the arrow. The freed capture is the sign that the drag has ended.
    EXPECT_EQ(ui::GetCursor(), Cursor::Hand);
    drv().Click(dialog->GetDlgItem(ui::IDOK));
    EXPECT_EQ(runs.back().get(), ui::IDOK);
    EXPECT_EQ(dialog->List(), L"1,3,7");

    // Escape in the middle of a drag closes the dialog and gives the pointer its arrow back.
    auto escaped = Start<CListValues>(nullptr, L"ISI", L"");
    drv().SelectRows(escaped->GetDlgItem(CListValues::kChoices), {2});
    // Built by hand because beginDrag is bound to the first dialog, which has closed.
    ui::Notify n;
    n.id = CListValues::kChoices;
    n.code = ui::LVN_BEGINDRAG;
    n.item = 2;
    drv().Run([&] { escaped->SendMessage(ui::WM_NOTIFY, CListValues::kChoices, ui::LPARAM(&n)); });
    EXPECT_EQ(ui::GetCursor(), Cursor::Hand);
    drv().PressKey(*escaped, ui::VK_ESCAPE);
    EXPECT_EQ(runs.back().get(), ui::IDCANCEL);
    // Cursor and capture belong to the whole user interface rather than to the dialog, so closing
    // in the middle of a drag has to reset both.
    EXPECT_EQ(ui::GetCursor(), Cursor::Arrow);
    EXPECT_FALSE(ui::GetCapture());
}

TEST_F(DialogTest, PlanAndChannelAttributes) {
    // A new plan: terrestrial and protected; a name of blanks is refused, commas never stay.
    PlanExchange(kMode) = L"NEW";
    auto plan = Start<ChannelPlan_NewPlan>(nullptr);
    EXPECT_EQ(Checked(*plan, ChannelPlan_NewPlan::kTer), 1);
    EXPECT_EQ(Checked(*plan, ChannelPlan_NewPlan::kProtected), 1);
    for (int radio : {ChannelPlan_NewPlan::kSat, ChannelPlan_NewPlan::kTer, ChannelPlan_NewPlan::kModifiable,
                      ChannelPlan_NewPlan::kProtected})
        EXPECT_EQ(plan->GetDlgItem(radio).GetCtlBkColor(), ui::RGB(246, 246, 246));
    drv().Type(plan->GetDlgItem(ChannelPlan_NewPlan::kName), L"   ");
    drv().Click(plan->GetDlgItem(ChannelPlan_NewPlan::kOk));
    EXPECT_EQ(Text(*plan, ChannelPlan_NewPlan::kMessage), TextNo(370));
    drv().Type(plan->GetDlgItem(ChannelPlan_NewPlan::kName), L"a,b c");
    // Typing replaces the former text, so the blanks are gone. The comma is removed and the inner
    // blank stays.
    EXPECT_EQ(Text(*plan, ChannelPlan_NewPlan::kName), L"ab c");
    drv().Click(plan->GetDlgItem(ChannelPlan_NewPlan::kModifiable));
    // The two protection choices exclude each other, so selecting one clears the other; the
    // modifiable one is returned as "MOD".
    EXPECT_EQ(Checked(*plan, ChannelPlan_NewPlan::kProtected), 0);
    drv().Click(plan->GetDlgItem(ChannelPlan_NewPlan::kOk));
    runs.back().get();
    EXPECT_EQ(PlanExchange(kPlanName), L"ab c");
    EXPECT_EQ(PlanExchange(kProtection), L"MOD");

    // A terrestrial channel: centre 500 and spacing 8 put the video carrier at 497.25; 7 MHz moves it.
    PlanExchange(kMode) = L"NEWCHANNEL";
    PlanExchange(kBand) = L"TER";
    using NC = ChannelPLan_NewChannel;
    auto channel = Start<NC>(nullptr);
    EXPECT_EQ(Text(*channel, NC::kFrequencyEdit), L"500.00");
    for (int radio : {NC::kVideo, NC::kCenter})
        EXPECT_EQ(channel->GetDlgItem(radio).GetCtlBkColor(), ui::RGB(246, 246, 246));
    drv().Click(channel->GetDlgItem(NC::kVideo));
    // The video carrier lies 1.25 MHz above the lower channel edge: 500 - 8/2 + 1.25 = 497.25.
    EXPECT_EQ(Text(*channel, NC::kFrequencyEdit), L"497.25");
    // Back to centre, so that the frequencies typed from here on are read as centres and not as
    // video carriers.
    drv().Click(channel->GetDlgItem(NC::kCenter));
    drv().Type(channel->GetDlgItem(NC::kSpacingEdit), L"7.00");
    drv().Type(channel->GetDlgItem(NC::kFrequencyEdit), L"4.99");
    drv().Type(channel->GetDlgItem(NC::kNameEdit), L"C1");
    drv().Click(channel->GetDlgItem(NC::kOk));
    EXPECT_EQ(Text(*channel, NC::kFrequencyMessage), TextNo(420) + L" 5 - 1000");
    drv().Type(channel->GetDlgItem(NC::kFrequencyEdit), L"12a");
    EXPECT_EQ(Text(*channel, NC::kFrequencyEdit), L"");
    drv().Type(channel->GetDlgItem(NC::kFrequencyEdit), L"500");
    drv().Click(channel->GetDlgItem(NC::kOk));
    runs.back().get();
    EXPECT_EQ(PlanExchange(kMode), L"OK");
    EXPECT_EQ(PlanExchange(kCentre), L"500.000000");
    // The video carrier is returned although the centre was entered, computed with the new
    // spacing: 500 - 7/2 + 1.25 = 497.75. Both frequencies have six decimals.
    EXPECT_EQ(PlanExchange(kFrequency), L"497.750000");
    EXPECT_EQ(PlanExchange(kSpacing), L"7.00");

    // Satellite channels: 950 to 27150 MHz, no spacing.
    PlanExchange(kMode) = L"NEWCHANNEL";
    PlanExchange(kBand) = L"SAT";
    auto sat = Start<NC>(nullptr);
    EXPECT_FALSE(Enabled(*sat, NC::kSpacingEdit));
    drv().Type(sat->GetDlgItem(NC::kNameEdit), L"TP");
    drv().Type(sat->GetDlgItem(NC::kFrequencyEdit), L"27150.01");
    drv().Click(sat->GetDlgItem(NC::kOk));
    EXPECT_EQ(Text(*sat, NC::kFrequencyMessage), TextNo(420) + L" 950 - 27150");
    drv().Type(sat->GetDlgItem(NC::kFrequencyEdit), L"950");
    drv().Click(sat->GetDlgItem(NC::kOk));
    runs.back().get();
    // A satellite frequency comes back as typed, without the six decimals of the terrestrial ones.
    // The lower limit 950 is itself accepted.
    EXPECT_EQ(PlanExchange(kFrequency), L"950");
    EXPECT_EQ(PlanExchange(kCarrierChoice), L"");
}

TEST_F(DialogTest, DownloadSitesComeFromClientXmlAndOnlyWebAddressesOpen) {
    // Without a Client.xml there are three preset sites. The two entries written next replace them
    // instead of being added.
    EXPECT_EQ(ChannelPlan_Download::PlanWebsites().size(), 3u);
    plans::test::WriteText(home.Root() / "Client.xml",
                           "<?xml version=\"1.0\"?>\n<Client><PlanWebsite><a>https://plans.example/one</a>"
                           "<b>/usr/bin/xterm</b></PlanWebsite></Client>\n");
    // The child elements are taken in document order whatever their tag names. The file path is
    // listed too, because the address is checked when it is opened and not when it is read.
    EXPECT_EQ(ChannelPlan_Download::PlanWebsites(),
              (std::vector<std::wstring>{L"https://plans.example/one", L"/usr/bin/xterm"}));
    auto dialog = Start<ChannelPlan_Download>(nullptr);
    // With no site selected the button just reports text 352.
    drv().Click(dialog->GetDlgItem(ChannelPlan_Download::kGo));
    EXPECT_EQ(Text(*dialog, ChannelPlan_Download::kMessage), TextNo(352));
    // A path is no web address: nothing is started, the message line and the log say why.
    drv().SelectRows(dialog->GetDlgItem(ChannelPlan_Download::kSites), {1});
    drv().Click(dialog->GetDlgItem(ChannelPlan_Download::kGo));
    EXPECT_EQ(Text(*dialog, ChannelPlan_Download::kMessage), TextNo(606));
    const auto log = plans::test::LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), L"Not a web address; the page is not opened"), log.end());
    // A web address goes to the browser; when none can open it, a box names the address.
    const std::filesystem::path bin = home.Root() / "bin";
    std::filesystem::create_directories(bin);
    ax::ReplaceFile(bin / "xdg-open", "#!/bin/sh\nexit 3\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer from getenv, and the old
    // value is needed again for restoring.
    const std::string path = std::getenv("PATH");
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    const size_t boxes = drv().Boxes().size();
    drv().SelectRows(dialog->GetDlgItem(ChannelPlan_Download::kSites), {0});
    drv().Click(dialog->GetDlgItem(ChannelPlan_Download::kGo));
    EXPECT_EQ(Text(*dialog, ChannelPlan_Download::kMessage), L"");
    EXPECT_TRUE(drv().WaitFor([&] { return drv().Boxes().size() > boxes; }));
    setenv("PATH", path.c_str(), 1);
    // An assertion that stops the test, because the next line reads the last box and needs it to
    // be the new one.
    ASSERT_EQ(drv().Boxes().size(), boxes + 1);
    EXPECT_EQ(drv().Boxes().back().text, TextNo(640) + L"\nhttps://plans.example/one");
    drv().Click(dialog->GetDlgItem(ChannelPlan_Download::kExit));
    EXPECT_EQ(runs.back().get(), ui::IDCANCEL);
}
