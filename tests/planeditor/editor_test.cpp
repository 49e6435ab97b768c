// The editor page as a user drives it: plans, default values, channels and their configurations through
// the real dialogs, the lists and button states that follow, deletes, the 255-plan limit and the modified flag.
#include "EditorFixture.h"

#include "planeditor/ChannelAttributesDialog.h"
#include "planeditor/ListValuesDialog.h"
#include "plans/SchemaReader.h"
#include "plans/XmlPlanReader.h"
#include "plans/XmlPlanWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

using plans::test::TextNo;

TEST_F(EditorTest, NewPageOffersOnlyNewPlanAndTheFileButtons) {
    for (int list : {kPlanList, kDefaultsList, kChannelList, kConfigList})
        EXPECT_TRUE(Rows(list).empty());
    for (int id : {kNewPlan, kLoadOnePlan, kLoadPlanSet, kSendOnePlan, kSendPlan, kReceivePlans, kPlanDownload})
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {kEditPlan, kDelPlan, kAddValues, kEditValues, kDeleteValue, kNewChannel, kEditChannel,
                   kDeleteChannel, kAddConfig, kEditConfig, kDeleteConfigValue, kSaveOnePlan, kSavePlanSet})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Item(kNewPlan).GetWindowText(), TextNo(204) + L" " + TextNo(296));
    EXPECT_EQ(Item(kPlanListLabel).GetWindowText(), TextNo(203));
}

TEST_F(EditorTest, PlanChannelsValuesAndConfigurationsThroughTheDialogs) {
    NewPlan(L"Madrid", false);
    EXPECT_EQ(Rows(kPlanList), std::vector<std::wstring>{L"(TER)Madrid(PROT)"});
    EXPECT_TRUE(g_bPlanModified);
    EXPECT_EQ(Plan(0).SourceFormat, L"NEW");
    EXPECT_TRUE(Enabled(kNewChannel));
    EXPECT_TRUE(Enabled(kAddValues));
    EXPECT_FALSE(Enabled(kAddConfig));

    // Channels are kept in centre order; a new one lands in its place and is selected with an empty
    // configuration.
    NewChannel(L"C21", L"474");
    NewChannel(L"C23", L"490");
    NewChannel(L"C22", L"482");
    EXPECT_EQ(Rows(kChannelList), (std::vector<std::wstring>{L"C21(474.00)", L"C22(482.00)", L"C23(490.00)"}));
    EXPECT_EQ(SelectedRows(kChannelList), std::vector<int>{1});
    EXPECT_TRUE(Rows(kConfigList).empty());
    EXPECT_TRUE(Enabled(kAddConfig));
    EXPECT_EQ(Plan(0).FrequencyList[1], L"479.250000"); // centre 482 - 2.75 for 8 MHz
    EXPECT_EQ(Plan(0).CentreFrequencyList[1], L"482.000000");

    // Default values: DVB-T2, 8 MHz.
    ClickWithDialog(kAddValues, 392, [&](ui::Window dialog) {
        drv().Click(dialog.GetDlgItem(1109));
        drv().SelectText(dialog.GetDlgItem(1014), L"DVB-T2");
        drv().Click(dialog.GetDlgItem(1195));
        drv().Type(dialog.GetDlgItem(1140), L"8");
        drv().Click(dialog.GetDlgItem(3921));
    });
    EXPECT_EQ(Rows(kDefaultsList), (std::vector<std::wstring>{L"DVB-T2", L"8.00 MHz BW"}));
    EXPECT_EQ(Plan(0).DefaultSignalType, L"DVB-T2");
    EXPECT_FALSE(Enabled(kAddValues));
    EXPECT_TRUE(Enabled(kEditValues));

    // A configuration for two channels at once: each vision carrier follows its own centre and 7 MHz.
    drv().SelectRows(Item(kChannelList), {0, 2});
    EXPECT_FALSE(Enabled(kNewChannel));
    EXPECT_TRUE(Enabled(kAddConfig));
    ClickWithDialog(kAddConfig, 391, [&](ui::Window dialog) {
        drv().Click(dialog.GetDlgItem(1109));
        drv().SelectText(dialog.GetDlgItem(3893), L"DVB-T2");
        drv().Click(dialog.GetDlgItem(1196));
        drv().SelectText(dialog.GetDlgItem(4039), L"7");
        drv().Click(dialog.GetDlgItem(3857));
    });
    EXPECT_EQ(Plan(0).SignalTypeList, (plans::TextList{L"DVB-T2", L"", L"DVB-T2"}));
    EXPECT_EQ(Plan(0).BandwidthList, (plans::TextList{L"7 MHz BW", L"", L"7 MHz BW"}));
    EXPECT_EQ(Plan(0).FrequencyList[0], L"471.750000");
    EXPECT_EQ(Plan(0).FrequencyList[2], L"487.750000");

    // Deleting one configuration value of the first channel.
    drv().SelectRows(Item(kChannelList), {0});
    EXPECT_EQ(Rows(kConfigList), (std::vector<std::wstring>{L"DVB-T2", L"7.00 MHz BW"}));
    drv().SelectRows(Item(kConfigList), {1});
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDeleteConfigValue));
    EXPECT_EQ(Rows(kConfigList), std::vector<std::wstring>{L"DVB-T2"});
    EXPECT_EQ(Plan(0).BandwidthList[0], L"");

    // Deleting channels 0 and 2 leaves the middle one selected.
    drv().SelectRows(Item(kChannelList), {0, 2});
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDeleteChannel));
    EXPECT_EQ(Rows(kChannelList), std::vector<std::wstring>{L"C22(482.00)"});
    EXPECT_EQ(Plan(0).Channels(), 1);
    EXPECT_EQ(Plan(0).SignalTypeList.size(), 1u);
    EXPECT_EQ(SelectedRows(kChannelList), std::vector<int>{0});
    EXPECT_NE(std::find(plans::test::LogLines().begin(), plans::test::LogLines().end(),
                        L"Channel C21deleted successfully"),
              plans::test::LogLines().end());
}

TEST_F(EditorTest, EditingAChannelBandwidthMovesItsVisionCarrier) {
    NewPlan(L"T", false);
    NewChannel(L"C21", L"474");
    EXPECT_EQ(Plan(0).FrequencyList[0], L"471.250000");
    ClickWithDialog(kAddConfig, 391, [&](ui::Window dialog) {
        drv().Click(dialog.GetDlgItem(1109));
        drv().SelectText(dialog.GetDlgItem(3893), L"DVB-T2");
        drv().Click(dialog.GetDlgItem(1196));
        drv().SelectText(dialog.GetDlgItem(4039), L"8");
        drv().Click(dialog.GetDlgItem(3857));
    });
    drv().SelectRows(Item(kChannelList), {0});
    ClickWithDialog(kEditConfig, 391, [&](ui::Window dialog) {
        EXPECT_EQ(dialog.GetDlgItem(3920).GetWindowText(), TextNo(549) + L" " + TextNo(221));
        drv().SelectText(dialog.GetDlgItem(4039), L"7");
        drv().Click(dialog.GetDlgItem(3857));
    });
    EXPECT_EQ(Plan(0).BandwidthList[0], L"7 MHz BW");
    EXPECT_EQ(Plan(0).FrequencyList[0], L"471.750000");
    EXPECT_EQ(Plan(0).CentreFrequencyList[0], L"474.000000");
}

TEST_F(EditorTest, EditingChannelsKeepsCentreOrderAndFollowsTheEditedChannel) {
    NewPlan(L"T", false);
    for (auto [name, centre] : {std::pair{L"A", L"482"}, {L"B", L"474"}, {L"C", L"490"}})
        NewChannel(name, centre);
    EXPECT_EQ(Rows(kChannelList), (std::vector<std::wstring>{L"B(474.00)", L"A(482.00)", L"C(490.00)"}));
    NewChannel(L"D", L"478");
    EXPECT_EQ(SelectedRows(kChannelList), std::vector<int>{1});
    // 474 becomes 486: behind 482, selected there.
    drv().SelectRows(Item(kChannelList), {0});
    ClickWithDialog(kEditChannel, 384, [&](ui::Window dialog) {
        EXPECT_EQ(dialog.GetDlgItem(3917).GetWindowText(), L"8.00");
        drv().Type(dialog.GetDlgItem(1085), L"486");
        drv().Click(dialog.GetDlgItem(1000));
    });
    EXPECT_EQ(Rows(kChannelList),
              (std::vector<std::wstring>{L"D(478.00)", L"A(482.00)", L"B(486.00)", L"C(490.00)"}));
    EXPECT_EQ(SelectedRows(kChannelList), std::vector<int>{2});
}

TEST_F(EditorTest, SatellitePlanDefaultsAndConfigurationRows) {
    NewPlan(L"Astra", true);
    EXPECT_EQ(Rows(kPlanList), std::vector<std::wstring>{L"(SAT)Astra(PROT)"});
    NewChannel(L"TP1", L"11250.25");
    NewChannel(L"TP0", L"10900");
    // Satellite channels made here have no centre: they keep the order they were added in.
    EXPECT_EQ(Rows(kChannelList), (std::vector<std::wstring>{L"TP1(11250.25)", L"TP0(10900.00)"}));
    ClickWithDialog(kAddValues, 392, [&](ui::Window dialog) {
        drv().Click(dialog.GetDlgItem(1109));
        drv().SelectText(dialog.GetDlgItem(1014), L"DVB-S2");
        drv().Click(dialog.GetDlgItem(1196));
        drv().Click(dialog.GetDlgItem(3981));
        drv().Type(dialog.GetDlgItem(3962), L"9750");
        drv().Type(dialog.GetDlgItem(3963), L"10600");
        drv().Click(dialog.GetDlgItem(3921));
    });
    EXPECT_EQ(Rows(kDefaultsList),
              (std::vector<std::wstring>{L"DVB-S2", L"13V LNB", L"Low : 9750 MHz High :10600 MHz"}));
    // The oscillator row clears the whole oscillator setting.
    drv().SelectRows(Item(kDefaultsList), {2});
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDeleteValue));
    EXPECT_EQ(Plan(0).LocOscBand, L"");
    EXPECT_EQ(Plan(0).LocOscLow, L"");
    EXPECT_EQ(Plan(0).LocOscHigh, L"");

    drv().SelectRows(Item(kChannelList), {0});
    ClickWithDialog(kAddConfig, 391, [&](ui::Window dialog) {
        drv().Click(dialog.GetDlgItem(1109));
        drv().SelectText(dialog.GetDlgItem(3893), L"DVB-S2");
        drv().Click(dialog.GetDlgItem(3937));
        drv().Type(dialog.GetDlgItem(3898), L"27500");
        drv().Click(dialog.GetDlgItem(4007));
        drv().SelectText(dialog.GetDlgItem(4010), L"VERTICAL");
        drv().Click(dialog.GetDlgItem(1196));
        drv().Type(dialog.GetDlgItem(3896), L"36");
        drv().Click(dialog.GetDlgItem(3857));
    });
    EXPECT_EQ(Rows(kConfigList), (std::vector<std::wstring>{L"DVB-S2", L"36.00 MHz BW", L"27500 SYMB.RATE",
                                                            L"SAT : LOW - VERTICAL"}));
    // The satellite row clears band and polarization together.
    drv().SelectRows(Item(kConfigList), {3});
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDeleteConfigValue));
    EXPECT_EQ(Plan(0).SatBandList[0], L"");
    EXPECT_EQ(Plan(0).PolarizationList[0], L"");
}

TEST_F(EditorTest, TheModifiedFlagFollowsEveryChangeAndDeletedPlans) {
    NewPlan(L"A", false);
    NewPlan(L"B", false);
    for (int i : {0, 1})
        Plan(i).Modified = 0;
    g_bPlanModified = false;
    // Default values count as a change of the plan.
    drv().SelectRows(Item(kPlanList), {1});
    ClickWithDialog(kAddValues, 392, [&](ui::Window dialog) {
        drv().Click(dialog.GetDlgItem(1194));
        drv().Click(dialog.GetDlgItem(3921));
    });
    EXPECT_TRUE(g_bPlanModified);
    EXPECT_EQ(Plan(1).Modified, 1);
    // Deleting the changed plan leaves only unchanged ones.
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDelPlan));
    EXPECT_FALSE(g_bPlanModified);
    EXPECT_EQ(Rows(kPlanList), std::vector<std::wstring>{L"(TER)A(PROT)"});
    // A refused delete changes nothing.
    drv().AnswerNextBox(ui::IDNO);
    drv().Click(Item(kDelPlan));
    EXPECT_EQ(Rows(kPlanList).size(), 1u);
    // The only plan deleted: four empty lists and only New Plan among the edit buttons.
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDelPlan));
    for (int list : {kPlanList, kDefaultsList, kChannelList, kConfigList})
        EXPECT_TRUE(Rows(list).empty());
    EXPECT_TRUE(Enabled(kNewPlan));
    EXPECT_FALSE(Enabled(kEditPlan));
    EXPECT_FALSE(Enabled(kSaveOnePlan));
}

TEST_F(EditorTest, DeletingPlansSelectsTheNeighbourAndMovesTheRecordsUp) {
    for (const wchar_t* name : {L"A", L"B", L"C"})
        NewPlan(name, false);
    drv().SelectRows(Item(kPlanList), {1});
    drv().AnswerNextBox(ui::IDYES);
    drv().PressKey(page, ui::VK_DELETE);
    EXPECT_EQ(Rows(kPlanList), (std::vector<std::wstring>{L"(TER)A(PROT)", L"(TER)C(PROT)"}));
    EXPECT_EQ(Plan(1).PlanName, L"C");
    EXPECT_EQ(Plan(2).PlanName, L"");
    EXPECT_EQ(SelectedRows(kPlanList), std::vector<int>{1});
    EXPECT_EQ(g_strPlanExchange[1], L"C");
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDelPlan));
    EXPECT_EQ(SelectedRows(kPlanList), std::vector<int>{0});
}

TEST_F(EditorTest, The256thPlanIsRefused) {
    // 255 plans as a load would list them.
    for (int n = 0; n < 255; ++n) {
        Plan(n).PlanName = L"P" + std::to_wstring(n);
        Plan(n).Band = L"TER";
        Plan(n).Protection = L"MOD";
        drv().Run([&] { page.AddPlanToList(n); });
    }
    NewPlan(L"One too many", false);
    EXPECT_EQ(Rows(kPlanList).size(), 255u);
    EXPECT_EQ(home.Messages().back(), TextNo(294));
    const auto log = plans::test::LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), L"Cannot add more than 255 Plans"), log.end());
}

TEST_F(EditorTest, RefusalsShowTheirMessages) {
    struct Case {
        int button;
        int text;
    } cases[] = {{kDelPlan, 304}, {kAddValues, 373}, {kDeleteChannel, 491}, {kAddConfig, 306}};
    // Buttons that are disabled here are reached through their keys or lists in use; the commands refuse alike.
    for (const Case& c : cases) {
        home.ClearMessages();
        drv().Run([&] { page.SendMessage(ui::WM_COMMAND, c.button, 0); });
        ASSERT_EQ(home.Messages().size(), 1u) << c.button;
        EXPECT_EQ(home.Messages()[0], TextNo(c.text));
    }
    EXPECT_FALSE(g_bPlanModified);
}

TEST_F(EditorTest, KeysMoveThroughPlansAndChannels) {
    NewPlan(L"A", false);
    NewChannel(L"C21", L"474");
    NewChannel(L"C22", L"482");
    NewPlan(L"B", false);
    drv().Focus(Item(kPlanList));
    drv().PressKey(page, ui::VK_UP);
    EXPECT_EQ(SelectedRows(kPlanList), std::vector<int>{0});
    EXPECT_EQ(Rows(kChannelList).size(), 2u);
    EXPECT_EQ(SelectedRows(kChannelList), std::vector<int>{0});
    drv().Focus(Item(kChannelList));
    drv().PressKey(page, ui::VK_DOWN);
    EXPECT_EQ(SelectedRows(kChannelList), std::vector<int>{1});
    EXPECT_EQ(g_strPlanExchange[13], L"C22");
    drv().PressKey(page, ui::VK_DOWN);
    EXPECT_EQ(SelectedRows(kChannelList), std::vector<int>{1});
}

TEST_F(EditorTest, TransfersDisableThePageAndEmptyingThePlansLeavesNothingUnsaved) {
    NewPlan(L"A", false);
    NewChannel(L"C21", L"474");
    drv().Run([&] { page.EnableControls(false); });
    for (int id : {kPlanList, kChannelList, kReceivePlans, kSendPlan, kNewPlan, kDelPlan, kDeleteValue})
        EXPECT_FALSE(Enabled(id)) << id;
    // Edit Channel keeps its state.
    EXPECT_TRUE(Enabled(kEditChannel));
    drv().Run([&] { page.EnableControls(true); });
    EXPECT_TRUE(Enabled(kSendPlan));

    EXPECT_TRUE(g_bPlanModified);
    drv().Run([&] { page.ClearAllPlans(); });
    EXPECT_EQ(Plan(0), plans::ChannelPlanRecord{});
    EXPECT_FALSE(g_bPlanModified);
}

TEST_F(EditorTest, FileButtonsRunThePlanTransferCommandsOnThePage) {
    // Load one Plan: the plan file's plan is listed and shown.
    drv().AnswerNextFileDialog(std::vector<std::wstring>{plans::test::FixtureW("ter_golden.CAN")});
    drv().Click(Item(kLoadOnePlan));
    ASSERT_EQ(Rows(kPlanList).size(), 1u);
    EXPECT_EQ(SelectedRows(kPlanList), std::vector<int>{0});
    EXPECT_EQ(Rows(kChannelList).size(), std::size_t(Plan(0).Channels()));
    EXPECT_TRUE(Enabled(kSaveOnePlan));
    // Send one Plan without a detected instrument refuses and changes nothing.
    home.ClearMessages();
    drv().Click(Item(kSendOnePlan));
    EXPECT_EQ(home.Messages().size(), 1u);
    EXPECT_EQ(Rows(kPlanList).size(), 1u);
}

TEST_F(EditorTest, EditButtonsDrawTheirTextInTheColourOfTheirState) {
    const ui::Colour black = ui::RGB(0, 0, 0), red = ui::RGB(255, 0, 0), white = ui::RGB(255, 255, 255);
    auto textColour = [&](int id) { return Item(id).GetCtlTextColor(); };
    // A new page: only New Plan of the edit buttons is enabled.
    EXPECT_EQ(textColour(kNewPlan), black);
    for (int id : {kEditPlan, kDelPlan, kDeleteChannel, kSaveOnePlan, kDeleteConfigValue})
        EXPECT_EQ(textColour(id), white) << id;
    ui::Window separator;
    for (ui::Window& child : page.GetChildren())
        if (child.GetDlgCtrlID() == -1) separator = child;
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator.GetCtlTextColor(), ui::RGB(0, 255, 0));

    NewPlan(L"A", false);
    NewChannel(L"C21", L"474");
    for (int id : {kNewPlan, kEditPlan, kNewChannel, kEditChannel, kAddValues, kAddConfig, kSaveOnePlan, kSavePlanSet})
        EXPECT_EQ(textColour(id), black) << id;
    for (int id : {kDelPlan, kDeleteChannel})
        EXPECT_EQ(textColour(id), red) << id;
    for (int id : {kEditValues, kDeleteValue, kEditConfig, kDeleteConfigValue})
        EXPECT_EQ(textColour(id), white) << id;
    // The owner-drawn button paints its text in that colour.
    const auto ops = drv().Paint(Item(kDelPlan));
    const auto text = std::find_if(ops.begin(), ops.end(), [](const auto& op) { return op.type == op.Text; });
    ASSERT_NE(text, ops.end());
    EXPECT_EQ(text->textColour, red);

    // A transfer disables the delete buttons and gives them back their red.
    drv().Run([&] { page.EnableControls(false); });
    EXPECT_EQ(textColour(kDelPlan), white);
    EXPECT_EQ(textColour(kEditChannel), black);
    drv().Run([&] { page.EnableControls(true); });
    EXPECT_EQ(textColour(kDelPlan), red);
}

// The program highlights another plan than the one shown, as Send Plan and the loads do: the page shows it, and
// Delete channel and Add Config act on it and its channels alone.
TEST_F(EditorTest, APlanHighlightedByTheProgramIsShownAndActedOn) {
    NewPlan(L"A", false);
    for (auto [name, centre] : {std::pair{L"C21", L"474"}, {L"C22", L"482"}, {L"C23", L"490"}, {L"C24", L"498"}})
        NewChannel(name, centre);
    NewPlan(L"B", false);
    NewChannel(L"C30", L"546");
    const plans::ChannelPlanRecord b = Plan(1);
    drv().Run([&] {
        ui::ListCtrl plans;
        static_cast<ui::Window&>(plans) = Item(kPlanList);
        plans.SetItemState(1, 0, ui::LVIS_SELECTED);
        plans.SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    });
    ASSERT_EQ(Rows(kChannelList),
              (std::vector<std::wstring>{L"C21(474.00)", L"C22(482.00)", L"C23(490.00)", L"C24(498.00)"}));
    EXPECT_EQ(g_strPlanExchange[1], L"A");

    drv().SelectRows(Item(kChannelList), {3});
    EXPECT_EQ(g_strPlanExchange[13], L"C24");
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDeleteChannel));
    EXPECT_EQ(Plan(0).ChannelNameList, (std::vector<std::wstring>{L"C21", L"C22", L"C23"}));

    drv().SelectRows(Item(kChannelList), {1});
    AddConfig(L"DVB-T2", L"7");
    EXPECT_EQ(Plan(0).SignalTypeList, (plans::TextList{L"", L"DVB-T2", L""}));
    EXPECT_EQ(Plan(0).FrequencyList[1], L"479.750000");
    EXPECT_EQ(Rows(kConfigList), (std::vector<std::wstring>{L"DVB-T2", L"7.00 MHz BW"}));
    EXPECT_EQ(Plan(1), b) << "the plan not shown is left alone";
}

// A row that names none of the values loaded for the plan and channel shown (the exchange was written over
// since it was filled): deleting it asks nothing, deletes nothing, keeps the row and logs nothing.
TEST_F(EditorTest, DeletingAValueThatIsNotThereClaimsNothing) {
    NewPlan(L"A", false);
    NewChannel(L"C21", L"474");
    ClickWithDialog(kAddValues, 392, [&](ui::Window dialog) {
        drv().Click(dialog.GetDlgItem(1109));
        drv().SelectText(dialog.GetDlgItem(1014), L"DVB-T2");
        drv().Click(dialog.GetDlgItem(3921));
    });
    AddConfig(L"DVB-T2");
    ASSERT_EQ(Rows(kDefaultsList), std::vector<std::wstring>{L"DVB-T2"});
    ASSERT_EQ(Rows(kConfigList), std::vector<std::wstring>{L"DVB-T2"});
    const struct {
        int list, button, exchange;
    } cases[] = {{kDefaultsList, kDeleteValue, 4}, {kConfigList, kDeleteConfigValue, 17}};
    for (const auto& c : cases) {
        g_strPlanExchange[std::size_t(c.exchange)] = L"DVB-T";
        Plan(0).Modified = 0;
        g_bPlanModified = false;
        const plans::ChannelPlanRecord before = Plan(0);
        const auto logBefore = plans::test::LogLines();
        home.ClearMessages();
        drv().SelectRows(Item(c.list), {0});
        drv().AnswerNextBox(ui::IDYES); // were it asked
        drv().Click(Item(c.button));
        EXPECT_TRUE(home.Messages().empty()) << c.button;
        EXPECT_EQ(Rows(c.list), std::vector<std::wstring>{L"DVB-T2"}) << c.button;
        EXPECT_EQ(Plan(0), before) << c.button;
        EXPECT_EQ(plans::test::LogLines(), logBefore) << c.button;
        EXPECT_FALSE(g_bPlanModified) << c.button;
    }
}

namespace {

// Plans P01.. as a load lists them, each of channels A01 (centre 474) and B01 (482); B01 carries a DVB-T/H
// configuration.
void ListPlans(ChannelPlanEditor& page, ui::headless::Driver& drv, int count) {
    for (int p = 0; p < count; ++p) {
        plans::ChannelPlanRecord& plan = page.Plans()[p];
        plan.PlanName = L"P0" + std::to_wstring(p + 1);
        plan.Band = L"TER";
        plan.Protection = L"MOD";
        for (auto [name, centre, video] : {std::tuple{L"A01", L"474.000000", L"471.250000"},
                                          {L"B01", L"482.000000", L"479.250000"}}) {
            plan.ChannelNameList.push_back(name);
            plan.CentreFrequencyList.push_back(centre);
            plan.FrequencyList.push_back(video);
            plan.AppendEmptyChannelEntries();
        }
        plan.SignalTypeList[1] = L"DVB-T/H";
        plan.AnalogStdList[1] = L"PAL BG";
        plan.BandwidthList[1] = L"8 MHz BW";
        plan.LnbList[1] = L"18V LNB";
        plan.SpInvList[1] = L"SP.INV.ON";
        plan.CarriersList[1] = L"8K CARRIERS";
        plan.GuardList[1] = L"1/4 GUARD";
        drv.Run([&] { page.AddPlanToList(p); });
    }
}

// A terrestrial plan as an XML file holds it, written there and read back.
plans::ChannelPlanRecord SavedAndRead(const plans::ChannelPlanRecord& plan, const std::filesystem::path& folder) {
    plans::SchemaReader schema(plans::test::Schema("TER"));
    plans::XmlPlanWriteContext context{schema, plan.PlanName, L"CHANNEL-SET"};
    const auto xml = folder / "SAVED.XML";
    plans::ChannelPlanRecord read;
    EXPECT_TRUE(plans::WriteXmlPlan(plan, ax::FromPath(xml), context) &&
                plans::ReadXmlPlanFile(ax::FromPath(xml), read, L"CHANNEL-SET"));
    return read;
}

} // namespace

// A command that must refuse shows its box (none for 0) and opens no dialog: one that comes up all the same is
// given up at once, and the test fails.
class RefusingEditorTest : public EditorTest {
protected:
    void Refuses(int command, int box) {
        home.ClearMessages();
        std::atomic<bool> done{false};
        std::atomic<int> opened{0};
        std::thread guard([&] {
            const std::pair<int, int> dialogs[] = {{384, ChannelPLan_NewChannel::kCancel}, {391, 3858}, {383, 1001},
                                                   {392, 1001}};
            while (!done) {
                for (auto [id, cancel] : dialogs)
                    if (ui::Window d = drv().FindDialog(id); d.IsValid() && d.IsWindowVisible()) {
                        opened = id;
                        drv().Click(d.GetDlgItem(cancel));
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        drv().Run([&] { page.SendMessage(ui::WM_COMMAND, command, 0); });
        done = true;
        guard.join();
        EXPECT_EQ(opened.load(), 0) << command << " opened its dialog";
        EXPECT_EQ(home.Messages(), box ? std::vector<std::wstring>{TextNo(box)} : std::vector<std::wstring>{})
            << command;
    }
};

// New channel empties the channel's values before its dialog: given up, the dialog leaves the channel shown
// whole, as every dialog given up does (Edit Channel writes a frequency left as the user tabs on), and Edit
// Config, Edit Channel and Delete selected act on it.
TEST_F(EditorTest, ADialogGivenUpLeavesTheChannelShownWhole) {
    ListPlans(page, drv(), 1);
    drv().SelectRows(Item(kPlanList), {0});
    drv().SelectRows(Item(kChannelList), {1});
    const std::vector<std::wstring> shown = {L"DVB-T/H",     L"PAL BG",      L"8.00 MHz BW", L"18V LNB",
                                             L"SP.INV.ON",   L"8K CARRIERS", L"1/4 GUARD"};
    ASSERT_EQ(Rows(kConfigList), shown);
    const plans::ChannelPlanRecord before = Plan(0);

    ClickWithDialog(kNewChannel, 384, [&](ui::Window dialog) {
        drv().Type(dialog.GetDlgItem(ChannelPLan_NewChannel::kNameEdit), L"NEW");
        drv().Click(dialog.GetDlgItem(ChannelPLan_NewChannel::kCancel));
    });
    EXPECT_EQ(SelectedRows(kChannelList), std::vector<int>{1});
    EXPECT_EQ(Rows(kConfigList), shown);
    EXPECT_EQ(g_strPlanExchange[13], L"B01");
    ClickWithDialog(kEditChannel, 384, [&](ui::Window dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(ChannelPLan_NewChannel::kNameEdit), L"B01");
        drv().Type(dialog.GetDlgItem(ChannelPLan_NewChannel::kFrequencyEdit), L"490");
        drv().Focus(dialog.GetDlgItem(ChannelPLan_NewChannel::kNameEdit));
        drv().Click(dialog.GetDlgItem(ChannelPLan_NewChannel::kCancel));
    });
    ClickWithDialog(kEditConfig, 391, [&](ui::Window dialog) {
        EXPECT_EQ(dialog.GetDlgItem(3893).GetWindowText(), L"DVB-T/H");
        drv().Click(dialog.GetDlgItem(3857));
    });
    plans::ChannelPlanRecord after = Plan(0);
    after.BandwidthList[1] = L"8 MHz BW"; // the dialog hands the bandwidth back as its choice list shows it
    EXPECT_EQ(after.ChannelNameList, before.ChannelNameList);
    EXPECT_EQ(after.FrequencyList, before.FrequencyList);
    EXPECT_EQ(after.CentreFrequencyList, before.CentreFrequencyList);
    for (auto list : plans::ChannelPlanRecord::ConfigurationLists)
        EXPECT_EQ(after.*list, before.*list);
    EXPECT_EQ(Rows(kChannelList), (std::vector<std::wstring>{L"A01(474.00)", L"B01(482.00)"}));

    drv().SelectRows(Item(kConfigList), {6});
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDeleteConfigValue));
    EXPECT_EQ(Plan(0).GuardList[1], L"");
    EXPECT_EQ(Rows(kConfigList), std::vector<std::wstring>(shown.begin(), shown.end() - 1));
}

// The plan shown is the plan highlighted: a click below the last plan highlights the plan shown again, and
// with none highlighted no plan is shown and every command that needs one refuses with its box.
TEST_F(RefusingEditorTest, ThePlanShownIsThePlanHighlighted) {
    ListPlans(page, drv(), 3);
    drv().SelectRows(Item(kPlanList), {1});
    drv().SelectRows(Item(kPlanList), {}); // the empty area below the last plan
    EXPECT_EQ(SelectedRows(kPlanList), std::vector<int>{1});
    EXPECT_EQ(g_strPlanExchange[1], L"P02");
    EXPECT_EQ(Rows(kChannelList).size(), 2u);
    // Up goes on from the plan highlighted.
    drv().PressKey(page, ui::VK_UP);
    EXPECT_EQ(SelectedRows(kPlanList), std::vector<int>{0});
    EXPECT_EQ(g_strPlanExchange[1], L"P01");

    // The highlight goes (the program's call here; a Ctrl+click in the real window).
    drv().Run([] { g_PlanListCtrl.SetItemState(-1, 0, ui::LVIS_SELECTED); });
    ASSERT_EQ(SelectedRows(kPlanList), std::vector<int>{});
    for (int list : {kDefaultsList, kChannelList, kConfigList})
        EXPECT_EQ(Rows(list), std::vector<std::wstring>{}) << list;
    const std::pair<int, int> refusals[] = {{kDelPlan, 304},        {kEditPlan, 298},  {kAddValues, 373},
                                            {kEditValues, 373},     {kDeleteValue, 309}, {kNewChannel, 302},
                                            {kSaveOnePlan, 275},    {kDeleteChannel, 491}};
    for (auto [command, box] : refusals)
        Refuses(command, box);
    EXPECT_EQ(Rows(kPlanList).size(), 3u);

    // A click below the plans brings the plan back; Save one Plan writes it and Del Plan deletes it.
    drv().SelectRows(Item(kPlanList), {});
    EXPECT_EQ(SelectedRows(kPlanList), std::vector<int>{0});
    std::filesystem::create_directories(home.Root() / "schema");
    std::filesystem::copy_file(ax::ToPath(plans::test::Schema("TER")), home.Root() / "schema" / "base_channels_TER.xsd");
    g_strMorvenResources = L"ChannelPlan*plans/*CHANNEL-SET*XML&";
    const auto saved = home.Root() / "SAVED.XML";
    drv().AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(saved)});
    drv().Click(Item(kSaveOnePlan));
    plans::ChannelPlanRecord read;
    ASSERT_TRUE(plans::ReadXmlPlanFile(ax::FromPath(saved), read, L"CHANNEL-SET"));
    EXPECT_EQ(read.ChannelNameList, Plan(0).ChannelNameList);
    EXPECT_EQ(read.PlanName, L"SAVED");
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDelPlan));
    EXPECT_EQ(Rows(kPlanList), (std::vector<std::wstring>{L"(TER)P02(MOD)", L"(TER)P03(MOD)"}));
}

// One rule for every command on a channel: Ctrl+Space on the only channel highlighted leaves none shown, and
// each command refuses as with none chosen; a click below the channels highlights it again.
TEST_F(RefusingEditorTest, WithNoChannelHighlightedEveryChannelCommandRefuses) {
    ListPlans(page, drv(), 1);
    drv().SelectRows(Item(kPlanList), {0});
    drv().SelectRows(Item(kChannelList), {1});
    drv().PressKey(page, ui::VK_SPACE, false, true);
    ASSERT_EQ(SelectedRows(kChannelList), std::vector<int>{});
    EXPECT_EQ(Rows(kConfigList), std::vector<std::wstring>{});
    const plans::ChannelPlanRecord before = Plan(0);
    const std::pair<int, int> refusals[] = {{kEditChannel, 270}, {kDeleteChannel, 491}, {kAddConfig, 306},
                                            {kEditConfig, 0},    {kDeleteConfigValue, 307}};
    for (auto [command, box] : refusals)
        Refuses(command, box);
    EXPECT_EQ(Plan(0), before);

    drv().SelectRows(Item(kChannelList), {});
    EXPECT_EQ(SelectedRows(kChannelList), std::vector<int>{1});
    EXPECT_EQ(Rows(kConfigList).size(), 7u);
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDeleteChannel));
    EXPECT_EQ(Plan(0).ChannelNameList, std::vector<std::wstring>{L"A01"});
}

// The plan files hold a signal's values under its standard: deleting the signal type row takes them off the
// list too, and the list shows what the plan saved holds.
TEST_F(EditorTest, DeletingTheSignalTypeTakesItsValuesAlong) {
    ListPlans(page, drv(), 1);
    drv().SelectRows(Item(kPlanList), {0});
    drv().SelectRows(Item(kChannelList), {1});
    Plan(0).FreqOffsetList[1] = L"100 FR OFFSET";
    drv().SelectRows(Item(kChannelList), {0});
    drv().SelectRows(Item(kChannelList), {1});
    ASSERT_EQ(Rows(kConfigList)[0], L"DVB-T/H");
    drv().SelectRows(Item(kConfigList), {0});
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDeleteConfigValue));
    EXPECT_EQ(Rows(kConfigList), (std::vector<std::wstring>{L"100 FR OFFSET", L"18V LNB"}));
    EXPECT_EQ(SelectedRows(kConfigList), std::vector<int>{0});

    const plans::ChannelPlanRecord read = SavedAndRead(Plan(0), home.Root());
    // What the list shows of B01 is what comes back: its LNB (the offset is in its frequency).
    for (std::size_t i = 0; i < plans::ChannelPlanRecord::ConfigurationLists.size(); ++i) {
        const auto list = plans::ChannelPlanRecord::ConfigurationLists[i];
        if (list == &plans::ChannelPlanRecord::FreqOffsetList) continue;
        EXPECT_EQ((read.*list).at(1), (Plan(0).*list).at(1)) << "configuration list " << i;
    }
    EXPECT_EQ(read.LnbList[1], L"18V LNB");
}

// Editing a DVB-T2 configuration's PLP list alone keeps its code rate, which the dialog offers no choice for
// and the plan files carry.
TEST_F(EditorTest, EditingADvbT2PlpListKeepsItsCodeRate) {
    ListPlans(page, drv(), 1);
    Plan(0).SignalTypeList[0] = L"DVB-T2";
    Plan(0).BandwidthList[0] = L"8 MHz BW";
    Plan(0).CodeRateList[0] = L"3/5 CODE RATE";
    Plan(0).PlpList[0] = L"NONE:1,2&";
    drv().SelectRows(Item(kPlanList), {0});
    ASSERT_EQ(Rows(kConfigList), (std::vector<std::wstring>{L"DVB-T2", L"8.00 MHz BW", L"3/5 CODE RATE",
                                                            L"PROFILE NONE : PLP 1,2"}));
    ClickWithDialog(kEditConfig, 391, [&](ui::Window dialog) {
        std::thread player([&] {
            ASSERT_TRUE(drv().WaitFor([&] { return drv().FindDialog(CListValues::kTemplate).IsWindowVisible(); }));
            ui::Window values = drv().FindDialog(CListValues::kTemplate);
            drv().SelectRows(values.GetDlgItem(CListValues::kChoices), {5});
            drv().Click(values.GetDlgItem(CListValues::kAdd));
            drv().Click(values.GetDlgItem(1));
        });
        drv().Click(dialog.GetDlgItem(4013));
        player.join();
        drv().Click(dialog.GetDlgItem(4038));
        drv().Click(dialog.GetDlgItem(3857));
    });
    EXPECT_EQ(Plan(0).PlpList[0], L"NONE:1,2,5&");
    EXPECT_EQ(Plan(0).CodeRateList[0], L"3/5 CODE RATE");
    EXPECT_EQ(Rows(kConfigList), (std::vector<std::wstring>{L"DVB-T2", L"8.00 MHz BW", L"3/5 CODE RATE",
                                                            L"PROFILE NONE : PLP 1,2,5"}));
    const plans::ChannelPlanRecord read = SavedAndRead(Plan(0), home.Root());
    EXPECT_EQ(read.CodeRateList[0], L"3/5 CODE RATE");
}

// A channel whose signal type was deleted keeps its offset, LNB, satellite band and DiSEqC; Edit Config and
// Ok without a change keep every one of them, and the plan saved is the plan saved before.
TEST_F(EditorTest, EditingAConfigurationWithoutSignalTypeKeepsIt) {
    ListPlans(page, drv(), 1);
    Plan(0).FreqOffsetList[1] = L"166666 FR OFFSET";
    Plan(0).SatBandList[1] = L"HIGH";
    Plan(0).PolarizationList[1] = L"VERTICAL";
    Plan(0).DiseqcList[1] = L"2";
    drv().SelectRows(Item(kPlanList), {0});
    drv().SelectRows(Item(kChannelList), {1});
    ASSERT_EQ(Rows(kConfigList)[0], L"DVB-T/H");
    drv().SelectRows(Item(kConfigList), {0});
    drv().AnswerNextBox(ui::IDYES);
    drv().Click(Item(kDeleteConfigValue));
    const plans::ChannelPlanRecord before = Plan(0);
    const plans::ChannelPlanRecord saved = SavedAndRead(before, home.Root());
    ASSERT_EQ(before.SignalTypeList[1], L"");

    ClickWithDialog(kEditConfig, 391, [&](ui::Window dialog) { drv().Click(dialog.GetDlgItem(3857)); });
    for (std::size_t i = 0; i < plans::ChannelPlanRecord::ConfigurationLists.size(); ++i) {
        const auto list = plans::ChannelPlanRecord::ConfigurationLists[i];
        EXPECT_EQ((Plan(0).*list)[1], (before.*list)[1]) << "configuration list " << i;
    }
    EXPECT_EQ(Plan(0).FrequencyList, before.FrequencyList);
    EXPECT_EQ(SavedAndRead(Plan(0), home.Root()), saved);
}

// New Plan and Edit Plan refuse the band and name of another listed plan with a box, and the dialog stays
// open for another name; the name in the other band, and a plan edited under its own name, are taken. A name
// that differs only by letter case or a point is the listed plan's name on the unit.
TEST_F(EditorTest, APlanNameIsListedOnceInEachBand) {
    NewPlan(L"TER01", false);
    NewPlan(L"TER01", true);
    const std::wstring refusal = TextNo(628) + L" TER01 (TER)\n\n" + TextNo(630);
    const auto nameAndOk = [&](ui::Window dialog, const std::wstring& name) {
        drv().Type(dialog.GetDlgItem(1020), name);
        drv().Click(dialog.GetDlgItem(1126));
        drv().Click(dialog.GetDlgItem(1000));
    };
    home.ClearMessages();
    ClickWithDialog(kNewPlan, 383, [&](ui::Window dialog) {
        nameAndOk(dialog, L"TER01");
        if (!dialog.IsWindowVisible()) return ADD_FAILURE() << "New Plan took TER01 again";
        nameAndOk(dialog, L"TER02");
    });
    EXPECT_EQ(home.Messages(), std::vector<std::wstring>{refusal});
    EXPECT_EQ(Rows(kPlanList), (std::vector<std::wstring>{L"(TER)TER01(PROT)", L"(SAT)TER01(PROT)",
                                                          L"(TER)TER02(PROT)"}));

    // TER02 is shown: renamed TER01 it is refused and given up; kept TER02 it is taken without a word.
    ClickWithDialog(kEditPlan, 383, [&](ui::Window dialog) {
        nameAndOk(dialog, L"TER01");
        if (!dialog.IsWindowVisible()) return ADD_FAILURE() << "Edit Plan renamed TER02 TER01";
        drv().Click(dialog.GetDlgItem(1001));
    });
    ClickWithDialog(kEditPlan, 383, [&](ui::Window dialog) { nameAndOk(dialog, L"TER02"); });
    EXPECT_EQ(home.Messages(), (std::vector<std::wstring>{refusal, refusal}));
    EXPECT_EQ(Rows(kPlanList), (std::vector<std::wstring>{L"(TER)TER01(PROT)", L"(SAT)TER01(PROT)",
                                                          L"(TER)TER02(PROT)"}));
    EXPECT_EQ(Plan(2).PlanName, L"TER02");

    // Names the unit keeps in TER01's file (its file names are case-blind, blanks and points are not sent)
    // are TER01 to New Plan and Edit Plan alike.
    home.ClearMessages();
    std::vector<std::wstring> refusals;
    for (const std::wstring name : {L"ter01", L"TER.01", L"T.er01"})
        for (const int command : {kNewPlan, kEditPlan}) {
            ClickWithDialog(command, 383, [&](ui::Window dialog) {
                nameAndOk(dialog, name);
                if (!dialog.IsWindowVisible()) return ADD_FAILURE() << "took " << ax::WideToUtf8(name);
                drv().Click(dialog.GetDlgItem(1001));
            });
            refusals.push_back(TextNo(628) + L" " + name + L" (TER)\n\n" + TextNo(630));
        }
    EXPECT_EQ(home.Messages(), refusals);
    EXPECT_EQ(Rows(kPlanList),
              (std::vector<std::wstring>{L"(TER)TER01(PROT)", L"(SAT)TER01(PROT)", L"(TER)TER02(PROT)"}));
}
