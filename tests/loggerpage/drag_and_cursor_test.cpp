// Rows dragged between the page's two lists, the equipment list's images and the page's cursors.
#include "PageFixture.h"
#include "datalogger/DlFileBuilder.h"
#include "datalogger/ReportLaunch.h"
#include "ui/Cursor.h"

using namespace datalogger_ids;

namespace {

// A point inside either list, below its first row.
constexpr ui::Point kInList{40, 30};

} // namespace

class DragTest : public PageTest {
protected:
    // The base comes first because it creates the folders that are filled here.
    void SetUp() override {
        PageTest::SetUp();
        for (const char* name : {"LOG1", "LOG2", "LOG3"}) {
            Put(equipment / name, Content(name));
            Put(equipment / "FI0A" / name, Content(name));
        }
        Put(PcFolder() / "a.dl", dltest::DlFile{}.Bytes());
        Put(PcFolder() / "b.dl", dltest::DlFile{}.Bytes());
    }
    // Launchers go first: one registered by a test may hold references to that test's local
    // variables, which no longer exist by now.
    void TearDown() override {
        ax::ClearReportLaunchers();
        PageTest::TearDown();
    }
    // Repeatable for a name, so a test can call it again for the expected bytes. The last
    // character sets the length too: LOG1 has 900 + 49 * 7 = 1243 bytes and LOG3 has 1257, so
    // mixed-up files cannot match.
    static std::string Content(const std::string& name) { return RandomBytes(900 + name.back() * 7, name.back()); }

    // Drags the rows of those texts from one list to a point of `target` and waits for what the drop started.
    void Drag(int from, const std::vector<std::wstring>& texts, const ui::Window& target, ui::Point to = kInList) {
        // Rows are found by their text at the time of the drag, so the list must already show
        // them.
        std::vector<int> rows;
        for (const auto& text : texts)
            rows.push_back(Row(from, text));
        drv.DragRows(List(from), rows, target, to);
        ASSERT_TRUE(drv.WaitFor([this] { return !page->IsBusy(); }, std::chrono::minutes(2)));
    }
    // Both are checked because a drag changes both: the hand cursor and the mouse capture have to
    // be given back however it ends.
    void ExpectNoDragLeft() {
        EXPECT_EQ(ui::GetCursor(), ui::Cursor::Arrow);
        EXPECT_FALSE(ui::GetCapture().IsValid());
    }
    std::vector<std::string> PcFiles() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(PcFolder()))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, and the lists are compared as a whole.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DragTest, EquipmentRowsDroppedOnThePcListAreReceivedByteExact) {
    Instrument("taliska.profile");
    OpenPage();
    ListEquipment();
    Drag(kEquipmentList, {L"LOG1", L"LOG3"}, List(kPcList));

    EXPECT_EQ(ax::ReadWholeFile(PcFolder() / "LOG1.dl").value_or(""), Content("LOG1"));
    EXPECT_EQ(ax::ReadWholeFile(PcFolder() / "LOG3.dl").value_or(""), Content("LOG3"));
    // LOG2 was listed but not dragged, so it must stay on the instrument.
    EXPECT_FALSE(fs::exists(PcFolder() / "LOG2.dl"));
    // One closing box for the whole drop, not one for each file.
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(293)});
    ExpectNoDragLeft();
}

TEST_F(DragTest, MorvenRowsDroppedOnThePcListOverTcpAreReceivedByteExact) {
    const fs::path kind = equipment / "CURRENT" / "DATALOGGER";
    std::string yard = "<?xml version=\"1.0\"?>\n<DATALOGGER>\n";
    // With the header and the closing tag this comes to about 7,700 bytes.
    for (int i = 0; i < 200; ++i) // more than one frame
        yard += "  <CHANNEL number=\"" + std::to_string(i) + "\" level=\"55.2\"/>\n";
    yard += "</DATALOGGER>\n";
    Put(kind / "YARD.xml", yard);
    Put(kind / "MAST.xml", "<DATALOGGER/>");
    Instrument("morven.profile", true);
    OpenPage();
    ListEquipment();
    Drag(kEquipmentList, {L"YARD.xml"}, List(kPcList));

    // An XML file keeps its name on the PC, unlike the classic files above, which get ".dl" added.
    EXPECT_EQ(ax::ReadWholeFile(PcFolder() / "YARD.xml").value_or(""), yard);
    EXPECT_FALSE(fs::exists(PcFolder() / "MAST.xml"));
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(293)});
    ExpectNoDragLeft();
}

// A drop on the PC list is the Send to PC button: it needs the equipment and a row below the first entry.
TEST_F(DragTest, ADropOnThePcListAsksWhatTheButtonAsks) {
    // The page opens with no equipment detected, which is the first thing the drop has to ask
    // about.
    OpenPage();
    Drag(kEquipmentList, {L"DATALOGGER"}, List(kPcList));
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(69)});

    // Detected while the page is open, so the second drop gets past the first question and is
    // refused for its row instead: DATALOGGER is the first entry. The box list still holds the
    // earlier text.
    Instrument("taliska.profile");
    Drag(kEquipmentList, {L"DATALOGGER"}, List(kPcList));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(69), Text(160)}));
    ExpectNoDragLeft();
}

TEST_F(DragTest, EveryOtherDropDoesNothing) {
    Instrument("taliska.profile");
    OpenPage();
    ListEquipment();
    // Taken after the listing, so that any difference later comes from a drop.
    const auto before = PcFiles();
    struct Case {
        const char* what;
        int from;
        std::vector<std::wstring> rows;
        ui::Window target;
        ui::Point to;
    } cases[] = {
        {"PC rows on the equipment list", kPcList, {L"a.dl", L"b.dl"}, List(kEquipmentList), kInList},
        {"PC rows on the PC list", kPcList, {L"b.dl"}, List(kPcList), kInList},
        {"equipment rows on the equipment list", kEquipmentList, {L"LOG2"}, List(kEquipmentList), kInList},
        {"equipment rows on the Send to PC button", kEquipmentList, {L"LOG2"}, page->GetDlgItem(kSendToPc), {5, 5}},
        {"equipment rows on the page beside the lists", kEquipmentList, {L"LOG2"}, *page, {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drag(c.from, c.rows, c.target, c.to);
        // Boxes add up over the test, so one that appears in an early case also fails the cases
        // after it.
        EXPECT_TRUE(drv.Boxes().empty());
        EXPECT_EQ(PcFiles(), before);
        ExpectNoDragLeft();
    }
    // Catches a receive that was begun but left neither a file nor a box.
    EXPECT_EQ(Log().find("Receiving Datalogger files"), std::string::npos);
}

// The kit's notice of a beginning drag, as a list sends it when the pointer leaves a pressed row.
TEST_F(DragTest, ADragNeedsASelectedRowAndHoldsTheHandAndTheCaptureUntilTheButtonIsReleased) {
    OpenPage();
    // Sends the notice directly to the page, without moving a pointer. SendMessage returns only
    // once it is handled, so the notice can live on the stack.
    const auto beginDrag = [this] {
        drv.Run([this] {
            ui::Notify n;
            n.id = kPcList;
            n.code = ui::LVN_BEGINDRAG;
            n.item = 0;
            n.point = {20, 5};
            page->SendMessage(ui::WM_NOTIFY, kPcList, reinterpret_cast<ui::LPARAM>(&n));
        });
    };
    // The notice names row 0, but no row is selected, so no drag may begin.
    beginDrag();
    EXPECT_EQ(ui::GetCursor(), ui::Cursor::Arrow);
    EXPECT_FALSE(ui::GetCapture().IsValid());

    drv.SelectRows(List(kPcList), {0});
    beginDrag();
    EXPECT_EQ(ui::GetCursor(), ui::Cursor::Hand);
    // The page itself holds the capture, not the list, so that the release reaches it wherever the
    // pointer is.
    EXPECT_EQ(ui::GetCapture(), *page);
    // The point (1, 1) lies beside the lists, so the release ends the drag without starting a
    // receive.
    drv.Run([this] { page->SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(1, 1)); });
    ExpectNoDragLeft();
}

TEST_F(DragTest, TheEquipmentListShowsItsEntriesWithTheirImages) {
    Instrument("taliska.profile");
    OpenPage();
    ui::ListCtrl list = List(kEquipmentList);
    // The order is part of the check, since rows refer to these bitmaps by position: image 1 is
    // bitmap 169 and image 2 is bitmap 167.
    EXPECT_EQ(list.GetImageBitmaps(), (std::vector<int>{163, 169, 167, 241, 242}));
    const auto images = [&] {
        std::vector<int> shown;
        for (int i = 0; i < list.GetItemCount(); ++i)
            shown.push_back(list.GetItemImage(i));
        return shown;
    };
    EXPECT_EQ(images(), std::vector<int>{1});
    ListEquipment();
    // The first row keeps image 1 after the listing, and the three log files below it have image
    // 2.
    EXPECT_EQ(images(), (std::vector<int>{1, 2, 2, 2}));
    drv.SelectRows(list, {0});
    drv.DoubleClick(list);
    EXPECT_EQ(Rows(kEquipmentList), std::vector<std::wstring>{L"DATALOGGER"});
    EXPECT_EQ(images(), std::vector<int>{1});
}

// The watch shows while View reads the checked files; the report's window and every ending have the arrow.
TEST_F(DragTest, ViewShowsTheWatchWhileItChecksTheFiles) {
    // Records the cursor at the moment a report is launched, which the test cannot see from
    // outside the click.
    std::vector<ui::Cursor> inReport;
    ax::RegisterReportLauncher(ax::ReportKind::Generic, [&](const ax::ReportRequest&) {
        inReport.push_back(ui::GetCursor());
        return std::make_shared<int>(1);
    });
    OpenPage();
    for (const wchar_t* name : {L"a.dl", L"b.dl"})
        drv.CheckRow(List(kPcList), Row(kPcList, name), true);
    fs::remove(PcFolder() / "b.dl"); // its box comes while the files are checked
    drv.Select(page->GetDlgItem(kReportList), 4);

    std::optional<ui::Cursor> underBox;
    // With boxes held, the click on View does not return until its box is answered, so a second
    // thread has to look at the cursor and answer.
    drv.HoldBoxes(true);
    std::thread user([&] {
        // If no box comes, `underBox` stays empty and the comparison with the watch fails, instead
        // of the test hanging on the join.
        if (!drv.WaitForBox()) return;
        underBox = ui::GetCursor();
        drv.AnswerBox(ui::IDOK);
    });
    drv.Click(page->GetDlgItem(kView));
    // Joined before `underBox` is read, so that the two threads never touch it at once.
    user.join();
    EXPECT_EQ(underBox, ui::Cursor::Wait);
    // Exactly one entry: the missing b.dl does not stop the report for a.dl.
    EXPECT_EQ(inReport, std::vector<ui::Cursor>{ui::Cursor::Arrow});
    EXPECT_EQ(ui::GetCursor(), ui::Cursor::Arrow);

    // No file passes: its own box is the last.
    drv.HoldBoxes(false);
    // Only b.dl remains ticked, and its file is gone, so nothing is left to report.
    drv.CheckRow(List(kPcList), Row(kPcList, L"a.dl"), false);
    drv.Click(page->GetDlgItem(kView));
    EXPECT_EQ(drv.Boxes().back().text, L"b.dl: " + Text(91));
    EXPECT_EQ(ui::GetCursor(), ui::Cursor::Arrow);
}
