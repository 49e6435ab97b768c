// The certificate information dialog: its two modes, the in-place editor, and its files.
#include "reports/ReportsTestEnv.h"
#include "ui/UnsavedWork.h"
#include "reports/generic/ReportInfoDlg.h"
#include "ui/Controls.h"

using namespace ax;
using namespace ax::ui;

namespace {


struct Info : ReportsTestEnv {
    Info() {
        std::filesystem::create_directories(ConfigFolder());
        for (const char* name : {"Generic_Config.xml", "Zell_Config.xml"})
            std::filesystem::copy_file(std::filesystem::path(ARDELUX_BIN) / "ConfigFiles" / name, ConfigFolder() / name);
    }
    ~Info() override {
        if (dialog && dialog->IsValid() && !dialog->IsEnded()) driver_.Close(*dialog);
        if (run.valid()) run.get();
    }
    static std::filesystem::path ConfigFolder() { return ToPath(g_strDataFolder.Get()) / "ConfigFiles"; }
    CReportInfoDlg& Open(int rows) {
        dialog = std::make_unique<CReportInfoDlg>(nullptr);
        dialog->RowCount = rows;
        run = driver_.StartModal(*dialog);
        return *dialog;
    }
    ListCtrl Table() { return dialog->Item<ListCtrl>(CReportInfoDlg::kTable); }
    // Types a value into a row's cell the way the user does: a click on the row, typing, the focus elsewhere.
    void EditRow(int row, const std::wstring& text) {
        driver_.SelectRows(Table(), {row});
        const Window editor = dialog->GetDlgItem(CReportInfoDlg::kEditor);
        ASSERT_TRUE(editor.IsWindowVisible());
        driver_.Run([&] { Window(editor).SetWindowText(L""); });
        driver_.Type(editor, text);
        driver_.Focus(dialog->GetDlgItem(CReportInfoDlg::kLoad));
    }
    std::wstring Press(int button) {
        driver_.Click(dialog->GetDlgItem(button));
        return MessageBoxes().empty() ? L"" : MessageBoxes().back().text;
    }
    std::unique_ptr<CReportInfoDlg> dialog;
    std::future<int> run;
};

TEST_F(Info, TableFollowsTheMode) {
    struct Case {
        int rows, captionWidth;
        const wchar_t* first;
    } cases[] = {{3, 180, L"Identification"}, {11, 260, L"Analogue Transmitter"}};
    for (const auto& c : cases) {
        Open(c.rows);
        EXPECT_EQ(Table().GetItemCount(), c.rows);
        EXPECT_EQ(Table().GetColumnWidth(0), c.captionWidth);
        EXPECT_EQ(Table().GetColumnWidth(1), 200);
        EXPECT_EQ(Table().GetItemText(0, 0), c.first);
        EXPECT_EQ(dialog->GetWindowText(), Text(305));
        EXPECT_EQ(Table().GetWindowRect().Height(), c.rows * 18 + 36);
        driver_.Close(*dialog);
        EXPECT_EQ(run.get(), IDCANCEL);
    }
}

TEST_F(Info, EditedValuesReachTheCallerAndEscapeKeepsTheDialogOpen) {
    Open(3);
    EditRow(1, L"Calle Mayor 1");
    const Window editor = dialog->GetDlgItem(CReportInfoDlg::kEditor);
    EXPECT_FALSE(editor.IsWindowVisible());
    EXPECT_EQ(Table().GetItemText(1, 1), L"Calle Mayor 1");
    driver_.SelectRows(Table(), {0});
    driver_.Type(editor, std::wstring(40, L'x'));
    EXPECT_EQ(editor.GetWindowText().size(), size_t(CReportInfoDlg::kEditorLimit));
    driver_.PressKey(*dialog, VK_ESCAPE);
    EXPECT_FALSE(dialog->IsEnded());
    driver_.Click(dialog->GetDlgItem(IDOK));
    EXPECT_EQ(run.get(), IDOK);
    EXPECT_EQ(dialog->Values, (std::vector<std::wstring>{std::wstring(35, L'x'), L"Calle Mayor 1", L""}));
}

TEST_F(Info, TheProgramsEndAsksBeforeItDropsValuesFilledIn) {
    const auto settle = [&] {
        bool settled = false;
        driver_.Run([&] { settled = ax::ui::SettleUnsavedWork(); });
        return settled;
    };
    Open(3);
    const size_t boxes = MessageBoxes().size();
    EXPECT_TRUE(settle()); // nothing filled in: nothing to ask
    EXPECT_EQ(MessageBoxes().size(), boxes);
    // A value typed, still in the cell's editor or taken into the row: Yes stays, with the dialog and the value.
    driver_.SelectRows(Table(), {2});
    driver_.Type(dialog->GetDlgItem(CReportInfoDlg::kEditor), L"Mast");
    for (bool taken : {false, true}) {
        if (taken) driver_.Focus(dialog->GetDlgItem(CReportInfoDlg::kLoad));
        driver_.AnswerNextBox(IDYES);
        EXPECT_FALSE(settle());
        ASSERT_EQ(MessageBoxes().size(), boxes + 1 + taken);
        EXPECT_EQ(MessageBoxes().back().text, Text(696));
        EXPECT_EQ(MessageBoxes().back().caption, Text(74));
        EXPECT_FALSE(dialog->IsEnded());
    }
    EXPECT_EQ(dialog->Values[2], L"Mast");
    driver_.AnswerNextBox(IDNO);
    EXPECT_TRUE(settle());
    // Once the dialog has ended it has nothing to ask.
    driver_.Click(dialog->GetDlgItem(IDOK));
    EXPECT_EQ(run.get(), IDOK);
    EXPECT_TRUE(settle());
    EXPECT_EQ(MessageBoxes().size(), boxes + 3);
}

TEST_F(Info, GenericFilesLoadAndSaveByElementName) {
    Open(3);
    // Element names in any letter case; a missing OBS gives an empty value.
    WriteFile(L"mine.xml", "<?xml version=\"1.0\"?><genericreport><ADDRESS>Here</ADDRESS>"
                           "<identification>Site 9</identification></genericreport>");
    driver_.AnswerNextFileDialog(std::vector<std::wstring>{Out(L"mine.xml")});
    EXPECT_EQ(Press(CReportInfoDlg::kLoad), Text(566));
    EXPECT_EQ(dialog->Values, (std::vector<std::wstring>{L"Site 9", L"Here", L""}));
    EXPECT_EQ(Table().GetItemText(0, 1), L"Site 9");
    // A click on a loaded cell opens the editor with the caret at the end of its text: typing adds to it.
    driver_.SelectRows(Table(), {0});
    int start = -1, end = -1;
    dialog->Item<Edit>(CReportInfoDlg::kEditor).GetSel(start, end);
    EXPECT_EQ(std::pair(start, end), std::pair(6, 6));

    EditRow(2, L"Dish & mast");
    // A name typed without an extension is saved with the one Load looks for.
    driver_.AnswerNextFileDialog(std::vector<std::wstring>{Out(L"saved")});
    EXPECT_EQ(Press(CReportInfoDlg::kSave), Text(568));
    const std::string saved = Utf16File(Out(L"saved.XML"));
    EXPECT_LT(saved.find("<OBS>Dish &amp; mast</OBS>"), saved.find("<Address>Here</Address>"));
    EXPECT_EQ(Run("xmllint --noout '" + ToPath(Out(L"saved.XML")).string() + "'"), 0);

    // A cancelled load changes nothing and reports nothing; the saved file gives the values back.
    const size_t boxes = MessageBoxes().size();
    driver_.AnswerNextFileDialog(std::nullopt);
    Press(CReportInfoDlg::kLoad);
    EXPECT_EQ(MessageBoxes().size(), boxes);
    EXPECT_EQ(dialog->Values, (std::vector<std::wstring>{L"Site 9", L"Here", L"Dish & mast"}));
    EXPECT_EQ(Table().GetItemText(2, 1), L"Dish & mast");
    EditRow(0, L"");
    driver_.AnswerNextFileDialog(std::vector<std::wstring>{Out(L"saved.XML")});
    Press(CReportInfoDlg::kLoad);
    EXPECT_EQ(dialog->Values, (std::vector<std::wstring>{L"Site 9", L"Here", L"Dish & mast"}));
    // A cancelled save is a failure.
    driver_.AnswerNextFileDialog(std::nullopt);
    EXPECT_EQ(Press(CReportInfoDlg::kSave), Text(569));
}

TEST_F(Info, BroadcasterValuesRoundTripThroughZellConfig) {
    Open(11);
    for (int row = 0; row < 11; ++row)
        EditRow(row, L"v" + std::to_wstring(row));
    EXPECT_EQ(Press(CReportInfoDlg::kSave), Text(568));
    const std::string file = Utf16File(FromPath(ConfigFolder() / "Zell_Config.xml"));
    EXPECT_NE(file.find("<AnalogueCH5Transmitter>v1</AnalogueCH5Transmitter>"), std::string::npos);
    EXPECT_NE(file.find("<TerAnalogMin>570</TerAnalogMin>"), std::string::npos); // the limits stay
    driver_.Run([&] { dialog->Values.assign(11, L""); });
    EXPECT_EQ(Press(CReportInfoDlg::kLoad), Text(566));
    EXPECT_EQ(dialog->Values[1], L"v1");
    EXPECT_EQ(dialog->Values[10], L"v10");
}

TEST_F(Info, BroadcasterSaveWithoutItsFileOrElementIsReported) {
    // An element the file lacks keeps its value out of the file; the others are stored.
    std::string zell = Utf16File(FromPath(ConfigFolder() / "Zell_Config.xml"));
    zell.erase(zell.find("\t<SatPosTwo/>"), 14);
    std::filesystem::remove(ConfigFolder() / "Zell_Config.xml");
    std::ofstream(ConfigFolder() / "Zell_Config.xml") << zell;
    Open(11);
    EditRow(6, L"19.2E");
    EditRow(7, L"Eng");
    EXPECT_EQ(Press(CReportInfoDlg::kSave), Text(568));
    const std::string file = Utf16File(FromPath(ConfigFolder() / "Zell_Config.xml"));
    EXPECT_EQ(file.find("19.2E"), std::string::npos);
    EXPECT_NE(file.find("<ProjectEngr>Eng</ProjectEngr>"), std::string::npos);

    // No file at all: a failure, not the success an empty document would give.
    std::filesystem::remove(ConfigFolder() / "Zell_Config.xml");
    EXPECT_EQ(Press(CReportInfoDlg::kSave), Text(569));
    EXPECT_FALSE(std::filesystem::exists(ConfigFolder() / "Zell_Config.xml"));
}

} // namespace
