/*
 * Hosts the report page as a child window over a placeholder control. The page is given its file
 * list and folder and splits the list before its window is created, because its own set-up reads
 * the first file.
 */
#include "reports/generic/GenericReportView.h"

#include "datalogger/DataLoggerTexts.h"

namespace ax {

using namespace ax::ui;

CGenericReportView::CGenericReportView(Window* parent, std::wstring fileList, std::wstring folder)
    : Dialog(kTemplate, parent), FileListText(std::move(fileList)), DataFolder(std::move(folder)),
      m_skin(*this, app::SkinVariant::CloseOnly) {}

CGenericReportView::~CGenericReportView() {
    // The page can close its own window when a file cannot be read, so the window is tested before
    // it is destroyed here.
    if (m_page && m_page->IsValid()) m_page->DestroyWindow();
}

bool CGenericReportView::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(kTemplate, L"IDD_GENERIC_REPORT");
    m_page = std::make_unique<CQZToolRepDlg>(this);
    m_page->FileListText = FileListText;
    m_page->DataFolder = DataFolder;
    m_page->SplitFileList();
    SetWindowText(LanguageText(500));
    GetDlgItem(kPageArea).SetCtlColors(kNoColour, RGB(192, 192, 192)); // the light grey stock brush
    if (m_page->Create(CQZToolRepDlg::kTemplate, this)) {
        Rect area = GetDlgItem(kPageArea).GetWindowRect();
        ScreenToClient(area);
        m_page->PlaceOver(area);
        Invalidate();
        UpdateWindow();
    } else {
        m_page->DestroyWindow();
        m_page.reset();
    }
    return true;
}

bool CGenericReportView::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

} // namespace ax
