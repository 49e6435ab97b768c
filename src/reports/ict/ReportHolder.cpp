/*
 * Hosts the report dialog and the branch panel as child windows of one modal window and links the
 * two. OnInitDialog embeds the report dialog first, since the panel builds its rows from that
 * dialog's report, and then hands the panel back to the dialog. If either window cannot be made,
 * the host opens without it; a refused file ends the host at once.
 */
#include "reports/ict/ReportHolder.h"

#include "datalogger/DataLoggerTexts.h"
#include "reports/ict/BranchType.h"
#include "reports/ict/Tdt2006Dlg.h"

namespace ax {

using namespace ax::ui;

ReportHolder::ReportHolder(Window* parent, CTdt2006Dlg* report, int reportType)
    : Dialog(kTemplate, parent), m_skin(*this, app::SkinVariant::CloseOnly), m_report(report),
      m_reportType(reportType) {}

ReportHolder::~ReportHolder() {
    // The window goes while the panel object behind it still exists; the member is freed after
    // this body.
    if (m_panel && m_panel->IsValid()) m_panel->DestroyWindow();
}

std::wstring ReportHolder::Title(int reportType) {
    switch (reportType) {
    case 0:
        return L"España: Actualizaciones ICT. Orden ITC/1644/2011, de 10 de junio.";
    case 1:
        return L"España: Nuevas ICT. Orden ITC/1644/2011, de 10 de junio.";
    case 2:
        return L"FENITEL DIGITAL - Protocolo Nuevas ICT";
    case 3:
        return L"FENITEL DIGITAL - Protocolo Actualizaciones ICT";
    default:
        return L"";
    }
}

bool ReportHolder::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(kTemplate, L"IDD_DL_REPORTHOLDER", kLogo);
    constexpr Colour kGrey204 = RGB(204, 204, 204);
    for (int id : {kBlockLabel, kBroadcastLabel}) {
        Label label = Item<Label>(id);
        label.SetBkColor(kGrey204, kGrey204, true);
        label.SetTransparent(true);
    }
    EmbedReportDialog();
    // A file the report dialog refused as it opened: the host ends before it is shown.
    if (m_report && m_report->LoadRefused()) {
        EndDialog(IDCANCEL);
        return true;
    }
    EmbedBranchPanel();
    // An unknown report type gives an empty title, and the window keeps the caption it already
    // has.
    if (const std::wstring title = Title(m_reportType); !title.empty()) SetWindowText(title);
    m_toolTips = std::make_unique<ToolTipCtrl>();
    m_toolTips->Create(*this);
    m_toolTips->AddTool(GetDlgItem(kBlock), LanguageText(399));
    m_toolTips->Activate(true);
    SetDlgItemText(kBroadcastLabel, LanguageText(248));
    SetDlgItemText(kBlockLabel, LanguageText(249));
    return true;
}

bool ReportHolder::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

void ReportHolder::OnClose() {
    EndDialog(IDCANCEL);
}

// When the report dialog's window cannot be made, the report area stays empty and the host forgets it.
void ReportHolder::EmbedReportDialog() {
    if (!m_report) return;
    if (!m_report->Create(CTdt2006Dlg::kTemplate, this)) {
        m_report = nullptr;
        return;
    }
    m_report->PlaceOverHost();
}

void ReportHolder::EmbedBranchPanel() {
    if (!m_report) return;
    m_panel = std::make_unique<BranchType>(this);
    // The report must be set before Create: the panel makes its rows in OnInitDialog and makes
    // none without a report.
    m_panel->SetReport(&m_report->Report());
    if (!m_panel->Create(BranchType::kTemplate, this)) {
        m_panel.reset();
        return;
    }
    Rect area = GetDlgItem(kPanelArea).GetWindowRect();
    // A child window is placed in its parent's client coordinates, while GetWindowRect gives
    // screen coordinates.
    ScreenToClient(area);
    m_panel->MoveWindow(area);
    // The dialog gets a plain pointer; the panel still belongs to the host.
    m_report->SetBranchTypeDlg(m_panel.get());
    Invalidate();
}

} // namespace ax
