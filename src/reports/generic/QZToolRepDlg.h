#pragma once
// The generic report page (template 351): the chosen data logger files (and, for an XML file, its channel
// sets and attenuation tests), a preview grid of the file read with one measurement list per channel, and
// "Generate report" writing the CSV, PDF and XML outputs. It lives inside the generic report view.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reports/generic/QzToolReports.h"
#include "reports/generic/ReportGrid.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

namespace ax {

class CQZToolRepDlg : public ui::Dialog {
public:
    static constexpr int kTemplate = 351;
    static constexpr int kCsv = 1109, kPdf = 1194, kXml = 1195, kGenerate = 1000, kFiles = 2133, kSets = 1014,
                         kTestType = 2134, kDate = 3839, kShown = 3808, kAll = 3807, kSerial = 3838,
                         kBlock = 1219, kGrid = 2126, kGridTitle = 33279, kGridRule = 33280,
                         kFirstChannelList = 2402, kVerticalBar = 33281, kHorizontalBar = 33282;
    // The grid block (title, rule, channel lists, grid) stands below the page's controls, whose combo boxes
    // are taller here than the layout's 14 units.
    static constexpr int kColumnWidth = 120, kBlockTop = 68, kGridTop = kBlockTop + 60, kMinGridRows = 8;

    explicit CQZToolRepDlg(ui::Window* parent);
    ~CQZToolRepDlg() override;

    std::wstring FileListText; // names each followed by ";"
    std::wstring DataFolder;
    // Splits FileListText into FileNames; false (after an error box) when it names no file.
    bool SplitFileList();

    // Places the page over `area` (its parent's client coordinates) and sizes its scroll bars to it.
    void PlaceOver(const ui::Rect& area);

    const CQzToolReports& Report() const { return *m_report; }
    const std::vector<std::wstring>& FileNames() const { return m_fileNames; }
    const std::wstring& CurrentFile() const { return m_currentFile; }
    static int RowHeight();

    void GenerateReport();
    void OnFileChange();
    void OnSetChange();
    void OnMeasurementChange(int channel);

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(ui::Message& msg) override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void ReadSetList(const std::wstring& file, const std::wstring& mode);
    void AddSetEntry(const SetEntry& entry);
    void ReadChosenSet();
    void MoveOverViewArea();
    void DestroyGrid();
    void BuildGrid();
    void FillChannelLists();
    void InsertPointRows();
    void FillColumn(const std::wstring& title, int channel);
    void ShowFileInfo();
    void ShowTexts();
    void AddToolTips();
    void ApplyLabelLooks();

    std::unique_ptr<CQzToolReports> m_report;
    ui::ListCtrl m_grid;
    std::unique_ptr<ui::ToolTipCtrl> m_toolTips;
    ui::ComboBox m_files, m_sets;
    ui::Rect m_gridRect;
    ui::CXPButton m_generate;
    ui::Label m_gridTitle, m_gridRule;
    PageScroller m_scroller;
    std::wstring m_currentFile, m_currentSet;
    std::vector<SetEntry> m_setEntries; // the set list's entries, by item data
    int m_lastFileIndex = -1;
    std::vector<std::unique_ptr<ui::ComboBox>> m_channelLists;
    std::vector<std::wstring> m_fileNames;
};

// Whether a data logger file of that kind ("XML" or "DL") lies in the folder (names without regard to case).
bool FindDataLoggerFile(const std::wstring& folder, const std::wstring& name, const std::wstring& kind);

// The path a report's files are named from: the path chosen in the save dialog, trimmed, without one of
// `endings` (".csv") it ends in, compared without regard to case.
std::wstring ReportBasePath(const std::wstring& chosen, std::initializer_list<std::wstring_view> endings);

} // namespace ax
