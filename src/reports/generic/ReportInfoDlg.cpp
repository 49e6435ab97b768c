/*
 * Lets the user fill in the descriptive texts of a report in a two-column table, and loads them
 * from or saves them to XML. Generic() picks one of two forms: three rows with a file the user
 * chooses, or the broadcaster's rows with a fixed configuration file. Values holds the texts, one
 * per table row; an edit is copied into it when the cell editor closes, and loading fills it
 * before the table is redrawn from it. Captions, element names and Values are matched by index
 * alone, so their orders must agree.
 */
#include "reports/generic/ReportInfoDlg.h"

#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"

#include <algorithm>

namespace ax {

using namespace ax::ui;

namespace {

// In the order of the generic captions, so that index i names the element for row i and Values[i].
const wchar_t* const kGenericElements[] = {L"Identification", L"Address", L"OBS"};
constexpr const wchar_t* kXmlFilter = L"XML file(*. XML)|*.XML||";

std::wstring ConfigFile(const wchar_t* name) {
    return DataFolderPath() + L"/ConfigFiles/" + name;
}

} // namespace

// The element sought can be the top node itself or a child of it, depending on how the document
// was read. The top node's name is compared without regard to case. Callers can test the result
// with IsEmpty when neither fits.
XmlTreeNode DocumentElement(const XmlTreeNode& top, const wchar_t* name) {
    if (top.GetName() && EqualsNoCase(top.GetName(), name)) return top;
    return top.GetChildNodeByName(name);
}

// Entry i belongs to row i of the broadcaster captions set in OnInitDialog. Adding or moving a
// name here without doing the same there would load and save texts under the wrong caption.
const std::vector<const wchar_t*>& CReportInfoDlg::BroadcasterElements() {
    static const std::vector<const wchar_t*> elements = {
        L"AnalogueTransmitter", L"AnalogueCH5Transmitter", L"DigitalTransmitter", L"FMTransmitter",
        L"DABTransmitter",      L"SatPosOne",              L"SatPosTwo",          L"ProjectEngr",
        L"SiteAddress",         L"EngrName",               L"OnBehalfOf"};
    return elements;
}

CReportInfoDlg::CReportInfoDlg(Window* parent)
    : Dialog(kTemplate, parent), m_skin(*this, app::SkinVariant::CloseOnly) {}

bool CReportInfoDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_skin.SetUp(kTemplate, L"IDD_DLG_INFO");
    m_width0 = Generic() ? 180 : 260;
    m_width1 = 200;

    // The right edge is the sum of both column widths plus the left margin of 1, so the columns
    // fill the table: 180 + 200 + 1 = 381 for the generic form. The height grows by 18 pixels a
    // row.
    const Rect tableRect{1, 25, m_width0 + m_width1 + 1, RowCount * 18 + 61};
    m_table.Create(Kind::ListView, L"", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, tableRect, *this, kTable);
    m_table.InsertColumn(0, LanguageText(234), LVCFMT_LEFT, m_width0);
    m_table.InsertColumn(1, LanguageText(226), LVCFMT_LEFT, m_width1);
    m_table.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    SetWindowText(LanguageText(305));

    Captions.clear();
    if (Generic()) {
        Captions = {ReportText(235, L"336"), ReportText(278, L"379"), LanguageText(286)};
    } else {
        Captions = {L"Analogue Transmitter", L"Analogue Channel 5 Transmitter", L"Digital Transmitter",
                    L"FM Transmitter",       L"DAB Transmitter",                L"Satellite Position One",
                    L"Satellite Position Two", L"Project Engineer",             L"Site Address",
                    L"Engineers Name",       L"On Behalf of"};
    }
    // Sized to the captions, so a row number that passes the check against Values.size() is also a
    // row of the table.
    Values.assign(Captions.size(), L"");
    for (int i = 0; i < int(Captions.size()); ++i) {
        m_table.InsertItem(i, Captions[i]);
        m_table.SetItemText(i, 1, Values[i]);
    }

    SubclassDlgItem(kLoad, m_load);
    SubclassDlgItem(kSave, m_save);
    SubclassDlgItem(IDOK, m_done);
    // The size of the load button sets the layout: save gets the same size and done half its
    // width. All three stand 5 pixels below the table, and the dialog is resized around them.
    const Rect loadRect = m_load.GetWindowRect();
    const int buttonWidth = loadRect.Width(), buttonHeight = loadRect.Height();
    const int below = tableRect.bottom + 5;
    const Rect window = GetWindowRect();
    MoveWindow(window.left, window.top, tableRect.right + 7, tableRect.bottom + buttonHeight + 40);
    m_load.MoveWindow(5, below, buttonWidth, buttonHeight);
    m_save.MoveWindow((tableRect.Width() - buttonWidth / 2) / 2, below, buttonWidth, buttonHeight);
    m_done.MoveWindow(tableRect.right - buttonWidth / 2 - 5, below, buttonWidth / 2, buttonHeight);
    CenterWindow();

    // One editor serves all cells. It is made after the table so that it lies above it, and stays
    // hidden with a dummy size until OnCellClick places it over a cell.
    m_editor.Create(Kind::Edit, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, Rect{0, 0, 10, 10},
                    *this, kEditor);
    m_editor.ShowWindow(SW_HIDE);
    const Font courier{L"Courier New", 10};
    m_table.SetFont(courier);
    m_editor.SetFont(courier);
    m_editor.LimitText(kEditorLimit);

    Label prompt = Item<Label>(kPrompt);
    prompt.SetWindowText(LanguageText(383));
    prompt.SetFont(L"Arial", 14, 700);
    prompt.SetTransparent(true);
    m_load.SetWindowText(LanguageText(384));
    m_save.SetWindowText(LanguageText(385));
    m_done.SetWindowText(LanguageText(380));

    // The handlers are connected last, when the table, the editor and Values they work on are all
    // set up.
    HandleNotify(kTable, NM_CLICK, [this](const Notify& n) { OnCellClick(n); });
    HandleCommand(kEditor, [this] { OnEditKillFocus(); }, EN_KILLFOCUS);
    HandleCommand(kLoad, [this] { LoadFromFile(); });
    HandleCommand(kSave, [this] { SaveToFile(); });
    return true;
}

bool CReportInfoDlg::PreTranslateMessage(Message& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return true; // Escape does not cancel
    return Dialog::PreTranslateMessage(msg);
}

bool CReportInfoDlg::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

void CReportInfoDlg::OnOK() {
    // "Done" takes the cell being edited, as its losing the focus would.
    if (m_editor.IsWindowVisible()) OnEditKillFocus();
    Dialog::OnOK();
}

// A click on a value cell opens the editor over it; captions cannot be edited. A click the list reports
// without its column (a whole-row click) edits the value of that row.
void CReportInfoDlg::OnCellClick(const Notify& n) {
    m_row = n.item;
    // A whole-row click on row 2 arrives as item 2, subitem -1 and becomes column 1. A click below
    // the rows has no item, so its column is left alone and the next check ends the call.
    m_column = n.item >= 0 && n.subItem < 0 ? 1 : n.subItem;
    // The row and column stay stored after the call, because OnEditKillFocus uses them to know
    // which cell the text belongs to.
    if (m_column <= 0 || m_row < 0 || m_row >= int(Values.size())) return;
    // The editor covers the cell: the cell's place in the table, the table's in this dialog's client area.
    Rect cell;
    m_table.GetSubItemRect(m_row, m_column, cell);
    Rect table = m_table.GetWindowRect();
    ScreenToClient(table);
    m_editor.MoveWindow(table.left + cell.left, table.top + cell.top, cell.Width(), cell.Height());
    const std::wstring text = m_table.GetItemText(m_row, m_column);
    m_editor.SetWindowText(text);
    m_editor.ShowWindow(SW_SHOW);
    m_editor.SetFocus();
    // Typing adds to the cell's text: the caret at its end, nothing selected.
    m_editor.SetSel(int(text.size()), int(text.size()));
}

void CReportInfoDlg::OnEditKillFocus() {
    // Ends the call when the last click chose no value cell, so that nothing is stored outside
    // Values.
    if (m_column <= 0 || m_row < 0 || m_row >= int(Values.size())) return;
    const std::wstring text = m_editor.GetWindowText();
    m_table.SetItemText(m_row, m_column, text);
    // The table shows the text, but saving reads Values, so both have to be set.
    Values[m_row] = text;
    m_editor.ShowWindow(SW_HIDE);
}

void CReportInfoDlg::ShowValues() {
    for (int i = 0; i < int(Values.size()); ++i)
        m_table.SetItemText(i, 1, Values[i]);
}

// Each row within both lists is overwritten: an element without text clears its row instead of
// leaving the earlier entry. Only Values changes here; ShowValues has to follow for the table to
// show it.
void CReportInfoDlg::ReadValues(const XmlTreeNode& root, const std::vector<const wchar_t*>& elements) {
    for (size_t i = 0; i < elements.size() && i < Values.size(); ++i) {
        const wchar_t* text = root.GetChildNodeByName(elements[i]).GetText(0);
        Values[i] = text ? text : L"";
    }
}

void CReportInfoDlg::LoadFromFile() {
    if (Generic()) {
        // A cancelled choice changes nothing: it would otherwise replace what was typed with the defaults.
        FileDialog dialog(true, L"LOAD", L"", kXmlFilter, this);
        if (dialog.DoModal() != IDOK) return;
        XmlTreeNode top = XmlTreeNode::OpenFile(dialog.GetPathName(), nullptr);
        ReadValues(DocumentElement(top, L"GenericReport"),
                   {std::begin(kGenericElements), std::end(kGenericElements)});
    } else {
        // The broadcaster form asks for no file; it reads the same configuration file that
        // SaveBroadcasterFile updates.
        XmlTreeNode top = XmlTreeNode::OpenFile(ConfigFile(L"Zell_Config.xml"), nullptr);
        ReadValues(DocumentElement(top, L"ZellReport"), BroadcasterElements());
    }
    ShowValues();
    MessageBox(this, LanguageText(566), LanguageText(567), MB_OK | MB_ICONINFORMATION);
}

// Writes the rows into the existing elements of Zell_Config.xml; a file without its root is a failure, never
// an empty success.
int CReportInfoDlg::SaveBroadcasterFile() {
    const std::wstring path = ConfigFile(L"Zell_Config.xml");
    // The file is read again and changed in place, so whatever else it holds is written back with
    // the new texts.
    XmlTreeNode top = XmlTreeNode::OpenFile(path, nullptr);
    XmlTreeNode root = DocumentElement(top, L"ZellReport");
    if (root.IsEmpty()) return -1;
    const auto& elements = BroadcasterElements();
    for (size_t i = 0; i < elements.size() && i < Values.size(); ++i) {
        XmlTreeNode element = root.GetChildNodeByName(elements[i]);
        // An element the file lacks is skipped, not created, and the text of that row is then not
        // saved.
        if (!element.IsEmpty()) element.UpdateText(Values[i].c_str(), 0);
    }
    // The top node is written, not the root found below it, so that anything outside that element
    // is kept.
    return top.WriteFile(path);
}

void CReportInfoDlg::SaveToFile() {
    int outcome = -1;
    if (Generic()) {
        FileDialog dialog(false, L"Save", L"", kXmlFilter, this);
        if (dialog.DoModal() == IDOK) {
            // The generic file is built new from the rows, under the root name that LoadFromFile
            // looks for.
            XmlTreeNode root = XmlTreeNode::CreateTopNode(L"GenericReport", false);
            // The file keeps the order Identification, OBS, Address.
            for (int i : {0, 2, 1})
                root.AddChild(kGenericElements[i], false).AddText(Values[i].c_str());
            outcome = root.WriteFile(dialog.GetPathName());
        }
    } else {
        outcome = SaveBroadcasterFile();
    }
    if (outcome == 0)
        MessageBox(this, LanguageText(568), LanguageText(567), MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(this, LanguageText(569), LanguageText(99), MB_OK | MB_ICONERROR);
}

} // namespace ax
