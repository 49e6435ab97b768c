#pragma once
// The generic report view (template 347): a captioned window titled with the generic report's name, whose
// page area holds the generic report page. Opened with the files the user chose and their folder:
//   CGenericReportView(nullptr, L"a.dl;b.xml;", folder).DoModal();
#include <memory>
#include <string>

#include "app/CaptionSkin.h"
#include "reports/generic/QZToolRepDlg.h"
#include "ui/Dialog.h"

namespace ax {

class CGenericReportView : public ui::Dialog {
public:
    static constexpr int kTemplate = 347, kPageArea = 3953;

    CGenericReportView(ui::Window* parent, std::wstring fileList, std::wstring folder);
    ~CGenericReportView() override;

    std::wstring FileListText;
    std::wstring DataFolder;
    // The page; null when its window could not be made.
    CQZToolRepDlg* Page() const { return m_page.get(); }

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(ui::DC& dc) override;

private:
    app::CaptionSkin m_skin;
    std::unique_ptr<CQZToolRepDlg> m_page;
};

} // namespace ax
