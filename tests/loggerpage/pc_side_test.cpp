// The page's PC list and its report launch.
#include "PageFixture.h"
#include "datalogger/DlFileBuilder.h"
#include "datalogger/ReportLaunch.h"
#include "reports/InstallationFile.h"
#include "reports/ict/InstallationReportLaunch.h"
#include "reports/ict/ReportHolder.h"
#include "reports/ict/Tdt2006Dlg.h"

#include <thread>

using namespace datalogger_ids;

// Drives the page's PC list and the buttons that act on its ticked rows: View, delete, and the
// transfer buttons where they refuse to start. SetUp fills the PC folder but leaves the page
// closed, so a test can add files or register a report launcher before it calls OpenPage. Ticks
// and the chosen report kind then go into a click on View, and the outcome is read from the
// requests a launcher captured, from the boxes shown and from the list's rows. Boxes accumulate
// over a test, so later steps compare against the last box or an earlier count.
class PcSideTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        Put(PcFolder() / "b.dl", dltest::DlFile{}.Bytes());
        Put(PcFolder() / "a.DL", dltest::DlFile{}.Bytes());
        // Its extension gets it into the list; its content is refused only when View checks it.
        Put(PcFolder() / "bad.dl", "not a data logger file");
        fs::copy_file(fs::path(ARDELUX_FIXTURES) / "datalogger" / "two_sets.xml", PcFolder() / "sets.xml");
        // An XML file with another root, so the root and not the extension has to decide.
        Put(PcFolder() / "other.xml", "<?xml version=\"1.0\"?>\n<PLAN></PLAN>\n");
        Put(PcFolder() / "notes.txt", "text");
        // A folder whose name ends like a data logger file, which must not be listed as one.
        fs::create_directories(PcFolder() / "folder.dl");
    }
    void TearDown() override {
        // The registered lambdas refer to locals of the test body, which are gone by now; left
        // registered, a later View could call into them.
        ax::ClearReportLaunchers();
        PageTest::TearDown();
    }
    // Adds ticks to those already set and clears none. Each name must already have a row, so files
    // written after the page opened need a new listing first.
    void Check(const std::vector<std::wstring>& names) {
        for (const auto& name : names)
            drv.CheckRow(List(kPcList), Row(kPcList, name), true);
    }
};

TEST_F(PcSideTest, ListsDataLoggerFilesOnlyAndXmlFilesOnlyWithTheDataLoggerRoot) {
    OpenPage();
    EXPECT_EQ(Rows(kPcList), (std::vector<std::wstring>{L"a.DL", L"b.dl", L"bad.dl", L"sets.xml"}));

    g_strMorvenResources = L"";
    // Showing the page again makes it read the folder anew; sets.xml drops out while the .dl files
    // stay.
    drv.Run([this] { ShowNotified(*page, true); });
    EXPECT_EQ(Rows(kPcList), (std::vector<std::wstring>{L"a.DL", L"b.dl", L"bad.dl"}));
}

TEST_F(PcSideTest, ViewHandsTheCheckedFilesThatPassToTheRegisteredReport) {
    std::vector<ax::ReportRequest> requests;
    ax::RegisterReportLauncher(ax::ReportKind::Certificate, [&](const ax::ReportRequest& r) {
        requests.push_back(r);
        return std::make_shared<int>(1);
    });
    OpenPage();
    Check({L"b.dl", L"bad.dl", L"sets.xml"});
    // The row and its tick remain, so View itself has to notice that the file is missing.
    fs::remove(PcFolder() / "b.dl"); // gone since it was listed
    drv.Select(page->GetDlgItem(kReportList), 5);
    drv.Click(page->GetDlgItem(kView));

    ASSERT_EQ(requests.size(), 1u);
    // Of three ticked files one is gone and one is refused, leaving a single name. Each name in
    // the list ends with a semicolon, the last one too.
    EXPECT_EQ(requests[0].fileList, L"sets.xml;");
    EXPECT_EQ(requests[0].folder, ax::FromPath(PcFolder()));
    // The request carries the index chosen in the report list.
    EXPECT_EQ(requests[0].type, 5);
    EXPECT_EQ(requests[0].title, Text(252));
    EXPECT_EQ(page->ReportTitle, Text(252));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"b.dl: " + Text(91), L"bad.dl:" + Text(320)}));
}

// The list takes extensions without regard to case, and so does View.
TEST_F(PcSideTest, ViewTakesTheListedFilesWhateverTheCaseOfTheirExtension) {
    Put(PcFolder() / "run.Dl", dltest::DlFile{}.Bytes());
    fs::copy_file(fs::path(ARDELUX_FIXTURES) / "datalogger" / "two_sets.xml", PcFolder() / "x.Xml");
    std::vector<ax::ReportRequest> requests;
    ax::RegisterReportLauncher(ax::ReportKind::Certificate, [&](const ax::ReportRequest& r) {
        requests.push_back(r);
        return std::make_shared<int>(1);
    });
    OpenPage();
    Check({L"run.Dl", L"x.Xml"});
    drv.Select(page->GetDlgItem(kReportList), 5);
    drv.Click(page->GetDlgItem(kView));
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].fileList, L"run.Dl;x.Xml;");
}

TEST_F(PcSideTest, AReportKindWithoutItsReportSaysSoAndARefusedFileGivesOnlyItsOwnBox) {
    OpenPage();
    Check({L"a.DL"});
    // No launcher is registered in this test, so choosing this kind ends in the page's own
    // message.
    drv.Select(page->GetDlgItem(kReportList), 2);
    drv.Click(page->GetDlgItem(kView));
    ASSERT_EQ(drv.Boxes().size(), 1u);
    EXPECT_NE(drv.Boxes()[0].text.find(L"FENITEL DIGITAL - Protocolo Nuevas ICT"), std::wstring::npos);
    EXPECT_NE(drv.Boxes()[0].text.find(L"not available"), std::wstring::npos);

    // The refused file's box is the only one; the tick and the kind stay, and so does View.
    drv.CheckRow(List(kPcList), Row(kPcList, L"a.DL"), false);
    Check({L"bad.dl"});
    // Counting from here shows that the refusal adds exactly one box: with no file left, the "not
    // available" message must not follow.
    const size_t boxes = drv.Boxes().size();
    drv.Click(page->GetDlgItem(kView));
    ASSERT_EQ(drv.Boxes().size(), boxes + 1);
    EXPECT_EQ(drv.Boxes().back().text, L"bad.dl:" + Text(320));
    EXPECT_EQ(page->Item<ui::ComboBox>(kReportList).GetCurSel(), 2);
    EXPECT_TRUE(page->GetDlgItem(kReportList).IsWindowEnabled());
    EXPECT_TRUE(page->GetDlgItem(kView).IsWindowEnabled());
}

// The installation report has rows for 255 test points: a ticked file of more is left out with its box and the
// report opens on the ticked files that remain; when none remains, nothing opens.
TEST_F(PcSideTest, AFileTheInstallationReportRefusesIsLeftOutAndTheReportOpensOnTheRest) {
    // 256 test points, one more than the report has rows for.
    Put(PcFolder() / "big.dl", InstallationFile(7, 256));
    Put(PcFolder() / "good.dl", InstallationFile(7));
    ax::RegisterInstallationReport();
    OpenPage();
    Check({L"big.dl", L"good.dl"});
    drv.Select(page->GetDlgItem(kReportList), 1);
    // The user looks at the report that opens, then closes it.
    using D = ax::CTdt2006Dlg;
    bool opened = false;
    std::vector<std::wstring> offered;
    std::wstring chosen;
    int gridRows = -1;
    // The open report holds up the click on View, so a second thread has to read and close it. It
    // is started before the click, and its results are read only after the join.
    std::thread user([&] {
        ui::Window host;
        opened = drv.WaitFor([&] {
            host = drv.FindDialog(ax::ReportHolder::kTemplate);
            // Being visible is not enough: the dialog's loop must be running before the thread
            // reads the report and closes it.
            return host.IsWindowVisible() && drv.Backend().LoopRunning();
        });
        if (!opened) return;
        for (const ui::Window& child : host.GetChildren()) {
            // Only the child window that has the file box is the report's page; others are passed
            // over.
            if (!child.GetDlgItem(D::kFiles)) continue;
            const ui::ComboBox files = child.Item<ui::ComboBox>(D::kFiles);
            for (int i = 0; i < files.GetCount(); ++i)
                offered.push_back(files.GetLBText(i));
            // A negative selection means none, and asking for its text is avoided.
            chosen = files.GetCurSel() >= 0 ? files.GetLBText(files.GetCurSel()) : L"";
            gridRows = child.Item<ui::ListCtrl>(D::kGrid).GetItemCount();
        }
        drv.Close(host);
    });
    drv.Click(page->GetDlgItem(kView));
    user.join();
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"big.dl: " + Text(596)});
    ASSERT_TRUE(opened) << "no report opened";
    EXPECT_EQ(offered, std::vector<std::wstring>{L"good.dl"});
    EXPECT_EQ(chosen, L"good.dl");
    EXPECT_EQ(gridRows, 5);

    // Only refused files ticked: their boxes and no report.
    Put(PcFolder() / "big2.dl", InstallationFile(5, 300));
    // big2.dl was written after the page opened, so it has no row to tick until the folder is
    // listed again.
    drv.Run([this] { page->ListPcFiles(); });
    Check({L"big.dl", L"big2.dl"});
    drv.Select(page->GetDlgItem(kReportList), 1);
    const size_t boxes = drv.Boxes().size();
    drv.Click(page->GetDlgItem(kView));
    const std::vector<std::wstring> texts = BoxTexts();
    // Skips the boxes of the first half, leaving one refusal for each ticked file.
    EXPECT_EQ(std::vector<std::wstring>(texts.begin() + boxes, texts.end()),
              (std::vector<std::wstring>{L"big.dl: " + Text(596), L"big2.dl: " + Text(596)}));
    EXPECT_FALSE(drv.FindDialog(ax::ReportHolder::kTemplate).IsWindowVisible());
}

TEST_F(PcSideTest, ReportObjectsLastUntilTheKindChanges) {
    auto kept = std::make_shared<int>(0);
    std::weak_ptr<int> watch = kept;
    // The exchange hands over the only strong reference and leaves `kept` null, so from then on
    // the weak pointer shows whether the page still holds the report object.
    ax::RegisterReportLauncher(ax::ReportKind::Generic, [&](const ax::ReportRequest&) { return std::exchange(kept, nullptr); });
    OpenPage();
    Check({L"a.DL"});
    drv.Select(page->GetDlgItem(kReportList), 4);
    drv.Click(page->GetDlgItem(kView));
    EXPECT_FALSE(watch.expired());
    drv.Select(page->GetDlgItem(kReportList), 0);
    // Choosing another kind is enough to release the object; no second View is needed.
    EXPECT_TRUE(watch.expired());
}

TEST_F(PcSideTest, DeleteFromPcRemovesTheCheckedFilesAfterTheQuestion) {
    OpenPage();
    Check({L"a.DL", L"sets.xml"});
    // The answer is queued before the click because the question comes up during it.
    drv.AnswerNextBox(ui::IDNO);
    drv.Click(page->GetDlgItem(kDeleteFromPc));
    EXPECT_TRUE(fs::exists(PcFolder() / "a.DL"));

    drv.AnswerNextBox(ui::IDYES);
    // The ticks survived the refusal, so the same two files are deleted without being ticked
    // again.
    drv.Click(page->GetDlgItem(kDeleteFromPc));
    EXPECT_FALSE(fs::exists(PcFolder() / "a.DL"));
    EXPECT_FALSE(fs::exists(PcFolder() / "sets.xml"));
    EXPECT_EQ(Rows(kPcList), (std::vector<std::wstring>{L"b.dl", L"bad.dl"}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{Text(111), Text(111)}));
}

TEST_F(PcSideTest, EquipmentOperationsNeedADetectedEquipmentAndAFileBelowTheFirstEntry) {
    OpenPage();
    drv.Click(page->GetDlgItem(kSendToPc));
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{Text(69)});

    Instrument("taliska.profile");
    // Row 0 is the entry above the files and names none, so there is nothing to receive.
    drv.SelectRows(List(kEquipmentList), {0});
    drv.Click(page->GetDlgItem(kSendToPc));
    // The click can return while the page is still busy, so the box is read only after it has
    // finished.
    ASSERT_TRUE(drv.WaitFor([this] { return !page->IsBusy(); }));
    EXPECT_EQ(drv.Boxes().back().text, Text(160));
}

TEST_F(PcSideTest, SendToEquipmentTakesOnlyTheFormatOfTheEquipment) {
    Instrument("taliska.profile");
    OpenPage();
    EXPECT_FALSE(page->GetDlgItem(kSendToEquipment).IsWindowVisible());
    Check({L"sets.xml"});
    // The button is hidden, so the handler is called directly, on the page's side through the
    // driver.
    drv.Run([this] { page->OnSendToEquipment(); });
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"sets.xml : " + Text(142)});
    // The refusal comes before any transfer is started.
    EXPECT_FALSE(page->IsBusy());
}

// View can be pressed while a file is ticked and a report kind chosen, however many files are ticked, and
// draws black then, white otherwise; the kinds are offered while a file is ticked.
TEST_F(PcSideTest, ViewFollowsWhatIsTickedAndChosen) {
    OpenPage();
    const ui::Window view = page->GetDlgItem(kView), kinds = page->GetDlgItem(kReportList);
    EXPECT_EQ(page->GetDlgItem(kFolder).GetCtlBkColor(), ui::RGB(255, 255, 255));
    EXPECT_FALSE(view.IsWindowEnabled());
    EXPECT_EQ(view.GetCtlTextColor(), ui::RGB(255, 255, 255));
    Check({L"a.DL"});
    EXPECT_TRUE(kinds.IsWindowEnabled());
    EXPECT_FALSE(view.IsWindowEnabled());
    drv.Select(kinds, 4);
    EXPECT_TRUE(view.IsWindowEnabled());
    EXPECT_EQ(view.GetCtlTextColor(), ui::RGB(0, 0, 0));
    Check({L"b.dl"});
    EXPECT_TRUE(view.IsWindowEnabled());
    for (const wchar_t* name : {L"a.DL", L"b.dl"})
        drv.CheckRow(List(kPcList), Row(kPcList, name), false);
    // Clearing the last tick disables both controls but leaves the chosen kind in place.
    EXPECT_FALSE(kinds.IsWindowEnabled());
    EXPECT_FALSE(view.IsWindowEnabled());
    EXPECT_EQ(view.GetCtlTextColor(), ui::RGB(255, 255, 255));
    Check({L"b.dl"}); // the kind chosen before still counts
    EXPECT_TRUE(view.IsWindowEnabled());
    // Deleting the ticked file leaves nothing ticked.
    drv.AnswerNextBox(ui::IDYES);
    drv.Click(page->GetDlgItem(kDeleteFromPc));
    EXPECT_FALSE(kinds.IsWindowEnabled());
    EXPECT_FALSE(view.IsWindowEnabled());
}
