#pragma once
// The installation report dialog (template 352), shown by the report host beside the branch and type panel:
// the chosen data logger files (and, for an XML file, its channel sets and attenuation tests), a preview grid
// of the file with a broadcast name box and a measurement list per channel, and "Generate Report", which
// checks the panel and writes the CSV file and the report type's PDF or protocol XML document.
#include <memory>
#include <string>
#include <vector>

#include "reports/generic/ReportGrid.h"
#include "reports/ict/TdtReports.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

namespace ax {

class BranchType;

// Painted with the report dialog's background where it stands over the dialog: it hides the grid's rows that
// the scroll took above the branch and type panel's top, where the panel hides their names and lists.
class GridCover : public ui::Dialog {
public:
    explicit GridCover(ui::Window* parent);

protected:
    bool OnEraseBkgnd(ui::DC& dc) override;
};

class CTdt2006Dlg : public ui::Dialog {
public:
    static constexpr int kTemplate = 352, kCoverTemplate = 993;
    static constexpr int kFiles = 2133, kSets = 1015, kDate = 3841, kCsv = 1247, kPdf = 1248, kXml = 1249,
                         kCsvLabel = 1267, kPdfLabel = 1268, kXmlLabel = 1269, kGenerate = 1250, kSerial = 3840,
                         kAll = 3813, kAllLabel = 3823, kShown = 3814, kShownLabel = 3824, kBroadcastLabel = 1272,
                         kTestType = 2134, kSatIf = 1196, kSatIfLabel = 1279, kOwnBlock = 1253,
                         kBlockLabel = 1273, kTypeLabel = 1271, kBranchLabel = 1270;
    // Run-time controls; a channel's name box and list count from one past the first id, so channel 0 never
    // takes the id of another control.
    static constexpr int kGrid = 2126, kGridTitle = 33279, kGridRule = 33280, kFirstNameBox = 3176,
                         kFirstChannelList = 2918, kVerticalBar = 33281, kHorizontalBar = 33282;
    // The host's "Block:" check box and the areas the dialog and the panel are placed over.
    static constexpr int kHostBlock = 1219, kHostReportArea = 3798, kHostPanelArea = 3799;
    // The grid's top is level with the branch and type panel's list (the host's panel area begins 130 pixels
    // down), so the panel's rows stand beside the grid's test point rows.
    static constexpr int kColumnWidth = 102, kMinGridRows = 8, kGridTop = 153;

    explicit CTdt2006Dlg(ui::Window* parent);
    ~CTdt2006Dlg() override;

    // Set by the creator before the window exists.
    int ReportType = 0; // position in the report list: 0 TDT, 1 ICT, 2 and 3 protocol XML
    std::wstring DataFolder;
    std::wstring FileListText; // names each followed by ";"

    // The panel beside the grid: it scrolls with the grid, and the wheel turned over it scrolls both.
    void SetBranchTypeDlg(BranchType* panel);
    BranchType* BranchPanel() const { return m_panel; }
    CTdtReports& Report() const { return *m_report; }
    const std::wstring& CurrentFile() const { return m_currentFile; }
    ui::Point ScrollOffset() const { return m_scroller.Offset(); }
    // Every file the dialog was given held more test points than the panel has rows for and was refused: the
    // host does not open.
    bool LoadRefused() const { return m_loadRefused; }
    // Rebuilds the panel's rows from the writer and places the panel over the host's panel area.
    void AttachBranchPanel();
    // Places the dialog over the host's report area and sizes its scroll bars to it.
    void PlaceOverHost();

    void OnGenerateReport();
    // The branch and type check of the panel's rows: true when the report may be written (else after its box).
    bool CheckBranchTypes();
    void OnSelchangeFile();
    void OnSelchangeSet();
    void OnSelchangeMeasurement(int channel);

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    bool MergeChildFiles(const std::wstring& file) const;
    void ListSets(std::vector<SetEntry> entries);
    std::unique_ptr<CTdtReports> ReadChosenSet(const std::wstring& file, bool merged) const;
    bool RefusesTestPoints(const CTdtReports& report, const std::wstring& file);
    bool LoadOpeningFile(const std::wstring& file);
    void ShowLoaded(std::unique_ptr<CTdtReports> report);
    void ShowTestKind();
    void ShowSerialAndDate();
    void ShowTexts();
    void ApplyLabelLooks();
    void CheckOutputs();
    void DestroyGrid();
    void BuildGrid();
    void FillGrid();
    void FillGridRows();
    void FillGridColumn(const std::wstring& title, int channel);
    void PlaceCover();
    ui::Button BlockBox();
    // The report type's main document for the loaded file, when it has one: its result.
    bool WriteMainDocument(const std::wstring& path, int& result);

    std::unique_ptr<CTdtReports> m_report;
    BranchType* m_panel = nullptr;
    ui::ComboBox m_files, m_sets;
    ui::CXPButton m_generate;
    ui::ListCtrl m_grid;
    ui::Label m_gridTitle, m_gridRule;
    std::unique_ptr<GridCover> m_cover;
    PageScroller m_scroller;
    std::vector<std::unique_ptr<ui::ComboBox>> m_channelLists;
    std::vector<std::unique_ptr<ui::COwnerEdit>> m_nameBoxes;
    std::vector<std::wstring> m_fileNames;
    std::vector<SetEntry> m_setEntries; // the set list's entries, by item data
    std::wstring m_currentFile, m_currentSet;
    bool m_merged = false; // the chosen file's child files were joined into Files/TEMP
    bool m_loadRefused = false;
    int m_lastFileIndex = -1;
};

} // namespace ax
