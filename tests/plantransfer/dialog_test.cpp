// The plan details dialog in the headless ui against the instrument double: listing on opening, receiving,
// deleting, and how it ends.
#include "PlanTransferFixture.h"

#include "plantransfer/ReceivePlans.h"

using namespace receive_plans_ids;

class DialogTest : public PlanTransferTest {
protected:
    // The dialog, shown modally on a ui thread of its own, once its listing has ended.
    std::future<int> Open(ReceivePlans& dialog) {
        auto run = ui.StartModal(dialog);
        EXPECT_TRUE(ui.WaitFor([&] { return dialog.IsEnded() || dialog.GetDlgItem(kReceive).IsWindowEnabled(); }));
        return run;
    }
    ax::ui::ListCtrl List(ReceivePlans& dialog) { return dialog.Item<ax::ui::ListCtrl>(kPlanList); }
    std::vector<std::wstring> Rows(ReceivePlans& dialog) {
        std::vector<std::wstring> rows;
        for (int i = 0; i < List(dialog).GetItemCount(); ++i)
            rows.push_back(List(dialog).GetItemText(i, 0));
        return rows;
    }
};

// Equipment that does not answer: the error box, and the dialog closes.
TEST_F(DialogTest, FailedListingClosesTheDialog) {
    settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_Name = L"TALISKA-HD";
        r.E_FileFormat = L"BINARY";
        r.E_ComPort = ax::FromPath(tmp.path() / "no-such-port");
        r.CommandType = 0;
    });
    ReceivePlans dialog;
    auto run = Open(dialog);
    ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(run.get(), ax::ui::IDCANCEL);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"[312]"});
    EXPECT_TRUE(LogHas("XON not received from the Equipment before sending Command"));
}

// Three plans received, the second refused by the instrument: the first is in the data folder and in the
// received paths, the error box shows, and the dialog ends.
TEST_F(DialogTest, ReceiveStopsAtTheFirstFailedPlan) {
    auto& instrument = Instrument(false, false);
    for (const char* name : {"A", "B", "C"})
        ax::ReplaceFile(store / "FI02" / name, std::string(120, *name));
    instrument.AddCommand({"*?FL02B               ", false,
                           [](sim::Session&, const sim::Request&) { return sim::Reply{false, {}, {}}; }});
    ReceivePlans dialog;
    auto run = Open(dialog);
    ASSERT_EQ(Rows(dialog).size(), 3u);
    ui.SelectRows(dialog.GetDlgItem(kPlanList), {0, 1, 2});
    ui.Click(dialog.GetDlgItem(kReceive));
    ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(run.get(), kReceiveEnded);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"[63]"});
    ASSERT_EQ(dialog.ReceivedPaths.size(), 1u);
    EXPECT_EQ(ax::ToPath(dialog.ReceivedPaths[0]), data / "Files" / "C.CAN") << "the newest row is on top";
    EXPECT_EQ(ax::ReadWholeFile(data / "Files" / "C.CAN").value_or("-"), std::string(120, 'C'));
    EXPECT_FALSE(std::filesystem::exists(data / "Files" / "B.CAN"));
    EXPECT_TRUE(LogHas("Failed to receive file(s) : B"));
}

// Delete: answered No nothing goes; answered Yes the rows and the plans go. Enter and Escape leave the dialog
// open; the close button ends it.
TEST_F(DialogTest, DeleteAskedFirstAndKeysDoNotClose) {
    Instrument(false, false);
    ax::ReplaceFile(store / "FI01" / "A", "a");
    ax::ReplaceFile(store / "FI04" / "S", "s");
    ReceivePlans dialog;
    auto run = Open(dialog);
    ASSERT_EQ(Rows(dialog), (std::vector<std::wstring>{L"(SAT)S               (PROT)", L"(TER)A               (PROT)"}));
    ui.Click(dialog.GetDlgItem(kDelete));
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"[160]"}) << "nothing selected";
    ui.SelectRows(dialog.GetDlgItem(kPlanList), {1});
    ui.AnswerNextBox(ax::ui::IDNO);
    ui.Click(dialog.GetDlgItem(kDelete));
    EXPECT_EQ(Rows(dialog).size(), 2u);
    EXPECT_EQ(dialog.GetDlgItemText(kStatus), L"");
    EXPECT_TRUE(std::filesystem::exists(store / "FI01" / "A"));
    ui.AnswerNextBox(ax::ui::IDYES);
    ui.Click(dialog.GetDlgItem(kDelete));
    EXPECT_EQ(Rows(dialog), std::vector<std::wstring>{L"(SAT)S               (PROT)"});
    EXPECT_FALSE(std::filesystem::exists(store / "FI01" / "A"));
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"[111]", L"[111]", L"[176]"}));

    ui.PressKey(dialog, ax::ui::VK_ESCAPE);
    ui.PressKey(dialog, ax::ui::VK_RETURN);
    EXPECT_EQ(run.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    ui.Close(dialog);
    ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(run.get(), ax::ui::IDCANCEL);
}
