// The plan details dialog in the headless ui against the instrument double: listing on opening, receiving,
// deleting, and how it ends.
#include "PlanTransferFixture.h"

#include "plantransfer/ReceivePlans.h"
#include "ui/Cursor.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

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

// The watch shows while the listing runs and goes with it, here a listing the instrument refuses.
TEST_F(DialogTest, WatchShowsWhileTheListingRuns) {
    auto& instrument = Instrument(false, false);
    // The listing waits for the held answer however slowly this test reads the cursor.
    settings.SetClientValue(L"XON", L"600", L"TimeOut");
    settings.SetClientValue(L"ACK", L"600", L"TimeOut");
    LoadTimeouts();
    std::promise<void> asked, answer;
    std::once_flag first;
    auto answered = answer.get_future().share();
    instrument.AddCommand({"*?FI01", false, [&](sim::Session&, const sim::Request&) {
                               std::call_once(first, [&] { asked.set_value(); });
                               answered.wait();
                               return sim::Reply{false, {}, {}};
                           }});
    ReceivePlans dialog;
    auto run = ui.StartModal(dialog);
    ASSERT_EQ(asked.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(ax::ui::GetCursor(), ax::ui::Cursor::Wait);
    answer.set_value();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"[312]"});
    EXPECT_EQ(ax::ui::GetCursor(), ax::ui::Cursor::Arrow);
}

// No code for the Morven command type: nothing goes in its place before the listing (a bare CR only earns a
// NAK), the log says why, and the plans are listed.
TEST_F(DialogTest, WithoutAnAccessCodeNothingGoesInItsPlace) {
    std::ofstream(program / "Server.xml", std::ios::trunc)
        << "<?xml version=\"1.0\"?>\n<Server>\n<AccessCode0>*4321&amp;</AccessCode0>\n</Server>\n";
    auto& instrument = Instrument(true, false);
    ax::ReplaceFile(store / "plans" / "SAT" / "A.xml", "<plan/>");
    instrument.GetTranscript().Clear();
    ReceivePlans dialog;
    auto run = Open(dialog);
    EXPECT_EQ(Rows(dialog), std::vector<std::wstring>{L"(SAT)A.xml"});
    const std::string sent = instrument.GetTranscript().FromPc();
    EXPECT_EQ(sent.rfind("*?DIR PATH=", 0), 0u) << "the listing is the first thing sent";
    EXPECT_EQ(sent.find("\r\r"), std::string::npos) << "no bare CR between the commands";
    EXPECT_TRUE(LogHas("No access code configured for command type 2"));
    EXPECT_TRUE(Boxes().empty());
    ui.Close(dialog);
    ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

// Closing the dialog during a long Morven listing ends the listing at the next name, so the dialog goes at
// once. The names are counted from the stop the close makes (both run flags cleared), which the double sees:
// at most the one already on its way follows it, however late this thread comes to the close.
TEST_F(DialogTest, ClosingDuringALongMorvenListingEndsIt) {
    auto& instrument = Instrument(true, true);
    std::atomic<int> asked{0}, askedAfterTheStop{0};
    instrument.AddCommand({"*?DIR PATH=", true, [&](sim::Session&, const sim::Request& r) {
                               if (r.line.find("NUMBER=") == std::string::npos)
                                   return sim::Reply{true, std::string("*DIR FILES=5000\r\x11"), {}};
                               ++asked;
                               if (!g_bRun && !g_bSendRunning) ++askedAfterTheStop;
                               std::this_thread::sleep_for(std::chrono::milliseconds(5));
                               return sim::Reply{true, std::string("*DIR NAME=P.xml\r\x11"), {}};
                           }});
    ReceivePlans dialog;
    auto run = ui.StartModal(dialog);
    ASSERT_TRUE(ui.WaitFor([&] { return asked > 20; }, std::chrono::seconds(30)));
    ui.Close(dialog);
    ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(run.get(), ax::ui::IDCANCEL);
    EXPECT_LE(askedAfterTheStop.load(), 1);
    EXPECT_TRUE(Boxes().empty());
}

// A second press of Receive while a receive runs (a click queued before the buttons went grey) starts nothing:
// one receive, one closing box, one received path.
TEST_F(DialogTest, ReceivePressedTwiceReceivesOnce) {
    Instrument(false, false);
    ax::ReplaceFile(store / "FI02" / "A", std::string(64, 'A'));
    ReceivePlans dialog;
    auto run = Open(dialog);
    EXPECT_EQ(ax::ui::GetCursor(), ax::ui::Cursor::Arrow) << "the listing ended";
    ui.SelectRows(dialog.GetDlgItem(kPlanList), {0});
    ui.HoldBoxes(true);
    ui.Click(dialog.GetDlgItem(kReceive));
    ASSERT_TRUE(ui.WaitForBox()) << "the receive waits on its closing box, so it still runs";
    dialog.SendMessage(ax::ui::WM_COMMAND, ax::ui::MAKEWPARAM(kReceive, ax::ui::BN_CLICKED), 0);
    ASSERT_TRUE(ui.AnswerBox(ax::ui::IDOK));
    ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(run.get(), kReceiveEnded);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"[313]"});
    EXPECT_EQ(dialog.ReceivedPaths.size(), 1u);
    const std::string log = Log(), started = "Started receiving file(s) from equipment";
    EXPECT_EQ(log.find(started), log.rfind(started));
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

class DialogOnEitherLink : public DialogTest, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Links, DialogOnEitherLink, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tcp" : "Pty"; });

// A listed name holding a control character would end the command early ("*RM plans/SAT/pl" on a unit that
// ends its commands at a line feed): Delete and Receive refuse it with their boxes and one log line each, and
// nothing of the name reaches the unit.
TEST_P(DialogOnEitherLink, AListedNameWithAControlCharacterIsNeverSent) {
    const struct {
        std::string listed, logged;
    } cases[] = {{"pl\nan.xml", "pl\\nan.xml"},
                 {"pl\x7f" "an.xml", "pl\\x7Fan.xml"},
                 {"pl\x01" "an.xml", "pl\\x01an.xml"}};
    auto& instrument = Instrument(true, GetParam());
    ax::ReplaceFile(store / "plans" / "SAT" / "pl", "another plan");
    std::string listed;
    instrument.AddCommand(
        {"*?DIR PATH=plans/SAT/", true, [&](sim::Session&, const sim::Request& r) {
             const bool count = r.line.find("NUMBER=") == std::string::npos;
             return sim::Reply{
                 true, count ? std::string("*DIR FILES=1\r\x11") : "*DIR NAME=" + listed + "\r\x11", {}};
         }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        listed = c.listed;
        ReceivePlans dialog;
        auto run = Open(dialog);
        EXPECT_EQ(Rows(dialog), std::vector<std::wstring>{L"(SAT)" + ax::AnsiToWide(c.listed)});
        instrument.GetTranscript().Clear();
        const size_t logged = Log().size();
        ui.SelectRows(dialog.GetDlgItem(kPlanList), {0});
        ui.AnswerNextBox(ax::ui::IDYES);
        ui.Click(dialog.GetDlgItem(kDelete));
        EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"[111]", L"MORVEN-8 [62]"}));
        ui.Click(dialog.GetDlgItem(kReceive));
        ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"[63]"});

        const std::string sent = instrument.GetTranscript().FromPc();
        EXPECT_EQ(sent.find("*RM"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("*?FILE"), std::string::npos) << sent;
        EXPECT_TRUE(std::filesystem::exists(store / "plans" / "SAT" / "pl"));
        const std::string log = Log().substr(logged),
                          refusal = "Refused the equipment's file name : " + c.logged + "<-->";
        size_t refusals = 0;
        for (size_t at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1))
            ++refusals;
        EXPECT_EQ(refusals, 2u) << "once for the delete, once for the receive\n" << log;
        EXPECT_EQ(log.find(c.listed), std::string::npos) << "the name keeps to its line";
    }
}
