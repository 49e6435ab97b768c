/*
 * Shows a list of plan web sites and opens the selected one in a browser. The list is built once,
 * when the dialog opens, and the row text itself is the address that is later used. The button and
 * a double click end in the same handler, which tests the address before handing it to the worker
 * that runs the browser.
 */
#include "planeditor/PlanDownloadDialog.h"

#include "app/DesktopOpener.h"
#include "foundation/Globals.h"
#include "foundation/WebPage.h"
#include "foundation/XmlDocument.h"
#include "planeditor/DialogLook.h"
#include "planeditor/EditorLists.h"

#include <algorithm>

using namespace ax::ui;
using namespace dialog_look;

std::vector<std::wstring> ChannelPlan_Download::PlanWebsites() {
    std::vector<std::wstring> sites;
    const XmlTreeNode top = XmlTreeNode::OpenFile(g_strDataFolder.Get() + L"/Client.xml", L"Client");
    const XmlTreeNode list = top.GetChildNodeByName(L"PlanWebsite");
    for (int i = 0; i < list.ChildCount(); ++i) {
        const wchar_t* text = list.GetChildNode(i).GetText(0);
        // An entry without text still gets a row, as an empty string, because GetText may return
        // null.
        sites.emplace_back(text ? text : L"");
    }
    // The built-in sites are a replacement, not an addition: a single entry in the file is enough
    // to leave them out.
    if (sites.empty())
        sites = {L"https://www.lyngsat.com/", L"https://www.kingofsat.net/", L"https://www.satbeams.com/"};
    return sites;
}

bool ChannelPlan_Download::OnInitDialog() {
    Dialog::OnInitDialog();
    SetIconAndBackground(*this);
    SubclassDlgItem(kGo, m_go);
    SubclassDlgItem(kExit, m_exit);
    SubclassDlgItem(kSites, m_sites);
    HandleCommand(kGo, [this] { OnGoButton(); });
    HandleCommand(kExit, [this] { EndDialog(IDCANCEL); });
    HandleNotify(kSites, NM_DBLCLK, [this](const Notify&) { OnSiteDoubleClick(); });
    // The whole width of the list, so that the addresses show in full.
    m_sites.InsertColumn(0, L"", LVCFMT_LEFT, std::max(120, m_sites.GetClientRect().Width() - 4));
    m_sites.DeleteAllItems();
    const std::vector<std::wstring> sites = PlanWebsites();
    for (std::size_t i = 0; i < sites.size(); ++i)
        m_sites.InsertItem(int(i), sites[i]);
    StyleLabels(*this, {kPrompt}, kTitleBlue, 14);
    StyleMessages(*this, {kMessage}, 12);
    SetDlgItemText(kGo, Text(271));
    SetDlgItemText(kExit, Text(29));
    SetDlgItemText(kPrompt, Text(353));
    return true;
}

bool ChannelPlan_Download::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(409, 0, 0);
    return true;
}

void ChannelPlan_Download::OnGoButton() {
    // A negative row means that nothing is selected; the user is then told so in the message line.
    const int row = editor_lists::FirstSelected(m_sites);
    if (row < 0) {
        SetDlgItemText(kMessage, Text(352));
        return;
    }
    // Only http and https addresses are opened, each as one argument of the opener (no shell); the message
    // line tells why another is not.
    const std::wstring site = m_sites.GetItemText(row, 0);
    if (!AcceptWebAddress(site)) {
        SetDlgItemText(kMessage, Text(606));
        return;
    }
    // Removes the message of an earlier refused attempt.
    SetDlgItemText(kMessage, L"");
    OpenWebPage(m_browser, site);
}

void ChannelPlan_Download::OnSiteDoubleClick() {
    // A double click on the empty part of the list is ignored here, where the button would show
    // the message about a missing selection.
    if (editor_lists::FirstSelected(m_sites) >= 0) OnGoButton();
}
