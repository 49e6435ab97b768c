/*
 * Runs the certificate dialog: it sorts the chosen measurement files into a terrestrial and a
 * satellite list, shows one entry of each in a grid, and writes a PDF certificate or CSV exports.
 * One writer object, m_writer, is shared by both sides and owns the two tables the grids point
 * into. A load goes from a file entry through the writer's store into that side's table and then
 * to the grid, whose window is created only afterwards. The grids also hold plain pointers to each
 * other and to their panels, so replacing one means unlinking and destroying in a set order.
 */
#include "reports/certificate/AX4ZellDlg.h"

#include <cwctype>

#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Text.h"
#include "reports/generic/ReportGrid.h"
#include "reports/generic/ReportInfoDlg.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"

namespace ax {

using namespace ax::ui;

namespace {

constexpr Colour kGrey204 = RGB(204, 204, 204);
constexpr int kOffsetIds[] = {CAX4ZellDlg::kTerOffAir, CAX4ZellDlg::kTerLaunch, CAX4ZellDlg::kSatOffAir,
                              CAX4ZellDlg::kSatLaunch};

// The chosen path with its ending made `ending` (".pdf", ".csv"), whatever its letter case was.
std::wstring WithEnding(const std::wstring& chosen, const std::wstring& ending) {
    std::wstring path = Trim(chosen);
    // The comparison ignores case, so "Report.PDF" with ".pdf" is cut to "Report" and comes back
    // as "Report.pdf". Another ending is kept: "a.csv" becomes "a.csv.pdf".
    if (path.size() >= ending.size() && EqualsNoCase(path.substr(path.size() - ending.size()), ending))
        path.resize(path.size() - ending.size());
    return path + ending;
}

// Once a side's table holds the read file's values, the writer's store keeps only what describes the file
// (kind, counts, serial number, date), so that a full file is not held twice.
void KeepFileDetailsOnly(CDataLoggerParser& store) {
    CDataLoggerParser details;
    details.Kind = store.Kind;
    details.ChannelCount = store.ChannelCount;
    details.TestPointCount = store.TestPointCount;
    details.InfoLength = store.InfoLength;
    details.Day = store.Day;
    details.Hour = store.Hour;
    details.Minute = store.Minute;
    details.Year = store.Year;
    details.MonthName = store.MonthName;
    details.SerialNumber = store.SerialNumber;
    details.Source = store.Source;
    // This assigns only the CDataLoggerParser part, so the tables and certificate fields of the
    // writer derived from it stay. A parser field not copied above returns to its default; one
    // that is needed after a load must join the list.
    store = std::move(details);
}

} // namespace

CAX4ZellDlg::CAX4ZellDlg(Window* parent) : Dialog(kTemplate, parent), m_skin(*this, app::SkinVariant::CloseOnly) {}

CAX4ZellDlg::~CAX4ZellDlg() = default;

// ---- Opening ---------------------------------------------------------------------------------------------

bool CAX4ZellDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    for (int id : {3474, kTerSerial, kSatSerial, kTerDate, kSatDate, 3478, 3480, 3481, 3482})
        SetDlgItemText(id, L"");
    m_skin.SetUp(kTemplate, L"IDD_DLG_ZELL", kLogo);
    SetWindowText(LanguageText(252));
    GetDlgItem(kTerFlats).EnableWindow(false);
    GetDlgItem(kSatFlats).EnableWindow(false);
    for (int i = 0; i < 4; ++i) {
        SubclassDlgItem(kOffsetIds[i], m_offsets[i]);
        // The starting "0" goes in before the EN_CHANGE handler is attached, so it does not run
        // CheckOffset.
        m_offsets[i].SetWindowText(L"0");
        m_offsets[i].LimitText(kOffsetLimit);
        const int id = kOffsetIds[i];
        HandleCommand(id, [this, id] { CheckOffset(id); }, EN_CHANGE);
    }
    SubclassDlgItem(kGenerate, m_generate);
    SubclassDlgItem(kTerCsv, m_terCsv);
    SubclassDlgItem(kSatCsv, m_satCsv);
    HandleCommand(kGenerate, [this] { OnGenerateCertificate(); });
    HandleCommand(kTerCsv, [this] { OnSaveTerrestrialCsv(); });
    HandleCommand(kSatCsv, [this] { OnSaveSatelliteCsv(); });
    HandleCommand(kTerFiles, [this] { OnFileChanged(true); }, CBN_SELCHANGE);
    HandleCommand(kSatFiles, [this] { OnFileChanged(false); }, CBN_SELCHANGE);
    HandleCommand(kTerFlats, [this] { ChooseFlats(true); });
    HandleCommand(kSatFlats, [this] { ChooseFlats(false); });
    // Each pair of choices stands apart in the template, so each clears the other.
    for (auto [chosen, other] : {std::pair{kTerAll, kTerShown}, {kTerShown, kTerAll}, {kSatAll, kSatShown},
                                 {kSatShown, kSatAll}})
        HandleCommand(chosen, [this, chosen = chosen, other = other] {
            Item<Button>(chosen).SetCheck(1);
            Item<Button>(other).SetCheck(0);
        });

    // The writer comes first because FillFileLists uses it to check binary files and read their
    // kind. The flat panel in turn must exist before the terrestrial grid, which takes a pointer
    // to it.
    m_writer = std::make_unique<CAX4ZellReports>();
    FillFileLists();
    m_writer->ResetTables(true, true);
    MakeFlatPanel();
    m_terGrid = std::make_unique<CAX4ZellTerDlg>(this, m_flatPanel.get());
    for (size_t i = 0; i < m_writer->ServiceNames.size(); ++i)
        m_writer->ServiceNames[i] = CAX4ZellTerDlg::ServiceNames[i];

    // A side whose first file cannot be read opens as a side without files.
    ComboBox terList = Item<ComboBox>(kTerFiles), satList = Item<ComboBox>(kSatFiles);
    terList.SetCurSel(0);
    // LoadFile gives the grid object its table and its row and column counts. The grid's window
    // does not exist yet; it is created near the end of this method, once these values are
    // settled.
    m_terGrid->HasData = !m_ter.entries.empty() && LoadFile(true, 0);
    if (m_terGrid->HasData) {
        GetDlgItem(kTerFlats).EnableWindow(true);
        Item<Button>(kTerFlats).SetCheck(1);
        Item<Button>(kSatFlats).SetCheck(0);
        m_writer->FlatRowCount = m_terGrid->RowCount;
        m_writer->FlatsFromTerrestrial = true;
    } else {
        m_writer->ResetTables(true, false);
        GetDlgItem(kTerCsv).EnableWindow(false);
        terList.EnableWindow(false);
    }
    bool satellite = false;
    if (!m_sat.entries.empty()) {
        MakeTypePanel();
        m_satGrid = std::make_unique<CAX4ZellSatDlg>(this, m_terGrid.get(), m_typePanel.get());
        satList.SetCurSel(0);
        satellite = LoadFile(false, 0);
        if (!satellite) DestroySatelliteSide();
    }
    // The satellite side comes second, so when both sides load it takes over the choice of flats.
    // With satellite data alone, the terrestrial grid borrows the row count: 12 satellite test
    // points give it 12 rows, and so 12 flat-type lists.
    if (satellite) {
        GetDlgItem(kSatFlats).EnableWindow(true);
        Item<Button>(kSatFlats).SetCheck(1);
        Item<Button>(kTerFlats).SetCheck(0);
        if (!m_terGrid->HasData) m_terGrid->RowCount = m_satGrid->RowCount;
        m_writer->FlatRowCount = m_satGrid->RowCount;
        m_writer->FlatsFromTerrestrial = false;
        m_terGrid->LinkSatelliteGrid(m_satGrid.get());
        m_satGrid->Create(CAX4ZellSatDlg::kTemplate, this);
        PlaceOnto(*m_satGrid, kSatArea);
    } else {
        GetDlgItem(kSatCsv).EnableWindow(false);
        // OnFileChanged uses m_satGrid and m_typePanel without testing them, so this list has to
        // stay disabled while there is no satellite side.
        satList.EnableWindow(false);
    }
    // This grid is created even without terrestrial data, because it makes the flat-type lists
    // that a certificate needs for the satellite side as well.
    m_terGrid->Create(CAX4ZellTerDlg::kTemplate, this);
    PlaceOnto(*m_terGrid, kTerArea);
    ApplyLooks();
    Item<Button>(kTerAll).SetCheck(1);
    Item<Button>(kSatAll).SetCheck(1);
    CreateToolTips();
    return true;
}

void CAX4ZellDlg::ApplyLooks() {
    // Gives a heading its bold Arial font, grey backing and text. Without a colour argument the
    // label keeps the text colour it has.
    auto look = [this](int id, const std::wstring& text, int size, Colour colour = kNoColour) {
        Label label = Item<Label>(id);
        label.SetBkColor(kGrey204);
        label.SetTransparent(true);
        label.SetFont(L"Arial", size, 700);
        if (colour != kNoColour) label.SetTextColor(colour);
        label.SetWindowText(text);
    };
    look(3474, LanguageText(252), 18, RGB(255, 0, 0));
    look(3476, LanguageText(254), 18);
    look(3430, LanguageText(258), 18);
    look(3433, LanguageText(259), 18);
    look(3431, LanguageText(261), 18, RGB(0, 0, 255));
    look(3432, LanguageText(261), 18, RGB(0, 0, 255));
    const std::pair<int, int> tips[] = {{3478, 255}, {3480, 272}, {3481, 273}, {3482, 274}};
    for (auto [id, text] : tips)
        look(id, L"-" + LanguageText(text), 14);
    const std::pair<int, int> texts[] = {{3820, 469}, {1144, 468}, {3821, 469}, {3822, 468}, {3442, 263},
                                         {3443, 263}, {3435, 264}, {3434, 265}, {3436, 264}, {3437, 265}};
    for (auto [id, text] : texts) {
        Label label = Item<Label>(id);
        label.SetTransparent(true);
        label.SetWindowText(LanguageText(text));
    }
    m_generate.SetWindowText(LanguageText(253));
    m_terCsv.SetWindowText(LanguageText(260));
    m_satCsv.SetWindowText(LanguageText(260));
    for (int id : {kTerAll, kTerShown, kSatAll, kSatShown})
        GetDlgItem(id).SetCtlColors(kNoColour, RGB(232, 232, 232));
    for (int id : {kTerFlats, kSatFlats})
        GetDlgItem(id).SetCtlColors(kNoColour, RGB(246, 246, 246));
    for (int id : {kTerSerial, kTerDate, kSatSerial, kSatDate}) {
        Label label = Item<Label>(id);
        label.SetTransparent(true);
        label.SetFont(L"Arial", 15, 700);
        label.SetTextColor(RGB(132, 132, 132));
    }
}

void CAX4ZellDlg::CreateToolTips() {
    m_toolTip = std::make_unique<ToolTipCtrl>();
    m_toolTip->Create(*this);
    const std::pair<int, int> tips[] = {{kGenerate, 393}, {kSatCsv, 400},  {kTerCsv, 401},   {kSatFiles, 394},
                                        {kTerFiles, 394}, {kSatFlats, 402}, {kTerFlats, 402}, {kTerAll, 429},
                                        {kTerShown, 429}, {kSatAll, 429},   {kSatShown, 429}};
    for (auto [id, text] : tips)
        m_toolTip->AddTool(GetDlgItem(id), LanguageText(text));
    m_toolTip->Activate(true);
}

bool CAX4ZellDlg::OnEraseBkgnd(DC& dc) {
    return m_skin.EraseBackground(dc);
}

bool CAX4ZellDlg::PreTranslateMessage(Message& msg) {
    if (msg.message == WM_MOUSEMOVE && m_toolTip) m_toolTip->RelayEvent(msg);
    // Enter and Escape go to the focused control as ordinary keys: neither closes the dialog.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return true;
    return Dialog::PreTranslateMessage(msg);
}

void CAX4ZellDlg::OnClose() {
    // Unlinking comes before the satellite grid's window is destroyed, so the terrestrial grid
    // cannot pass a scroll on to it during the teardown. Only windows are destroyed here; the
    // objects remain until the dialog itself goes.
    if (m_terGrid) m_terGrid->LinkSatelliteGrid(nullptr);
    for (Dialog* window : std::initializer_list<Dialog*>{m_satGrid.get(), m_terGrid.get(), m_typePanel.get(),
                                                         m_flatPanel.get()})
        if (window && window->IsValid()) window->DestroyWindow();
    EndDialog(IDCANCEL);
}

void CAX4ZellDlg::PlaceOnto(Window& window, int placeholder) {
    // The placeholder control from the template marks the spot. Its rectangle comes in screen
    // coordinates and must be converted to the dialog's client coordinates before a child window
    // is placed by it.
    Rect area = GetDlgItem(placeholder).GetWindowRect();
    ScreenToClient(area);
    // Grids take the area through their own PlaceOver, while other windows, such as the panels,
    // are simply moved to fill it.
    if (auto* grid = dynamic_cast<CertificateGrid*>(&window))
        grid->PlaceOver(area);
    else
        window.MoveWindow(area);
    Invalidate();
    UpdateWindow();
}

void CAX4ZellDlg::MakeFlatPanel() {
    m_flatPanel = std::make_unique<CAX4FlatType>(this);
    m_flatPanel->Create(CAX4FlatType::kTemplate, this);
    PlaceOnto(*m_flatPanel, kFlatArea);
}

void CAX4ZellDlg::MakeTypePanel() {
    m_typePanel = std::make_unique<SatTypeNames>(this);
    m_typePanel->Create(SatTypeNames::kTemplate, this);
    PlaceOnto(*m_typePanel, kTypeArea);
}

// The terrestrial grid's link goes first, so that no scroll ever reaches a grid that is gone.
void CAX4ZellDlg::DestroySatelliteSide() {
    if (m_terGrid) m_terGrid->LinkSatelliteGrid(nullptr);
    if (m_satGrid && m_satGrid->IsValid()) m_satGrid->DestroyWindow();
    m_satGrid.reset();
    if (m_typePanel && m_typePanel->IsValid()) m_typePanel->DestroyWindow();
    m_typePanel.reset();
}

// ---- File lists and loads --------------------------------------------------------------------------------

void CAX4ZellDlg::AddEntry(bool terrestrial, FileEntry entry) {
    SideState& side = Side(terrestrial);
    // The text and the entry are appended together, so a position in the combo box is also the
    // index into side.entries. LoadFile, OnFileChanged and SaveCsv rely on that; sorting the list
    // or adding to one of the two alone would break it.
    Item<ComboBox>(side.list).AddString(entry.Label());
    side.entries.push_back(std::move(entry));
}

void CAX4ZellDlg::FillFileLists() {
    Item<ComboBox>(kTerFiles).ResetContent();
    Item<ComboBox>(kSatFiles).ResetContent();
    m_ter.entries.clear();
    m_sat.entries.clear();
    // TakeFileNames works on a copy, which leaves FileList as the caller set it.
    std::wstring rest = FileList;
    for (const std::wstring& name : TakeFileNames(rest)) {
        if (!IsXmlFileName(name)) {
            if (!m_writer->CheckBinaryFile(SourceFolder, name)) continue;
            // Kind is read straight after the check of the same file. Kind 7 goes to the
            // terrestrial list and 5 to the satellite list; a binary file of another kind appears
            // in neither.
            if (m_writer->Kind == 7 || m_writer->Kind == 5) {
                AddEntry(m_writer->Kind == 7, {L"", name, false});
                Item<ComboBox>(m_writer->Kind == 7 ? kTerFiles : kSatFiles).SetCurSel(0);
            }
            continue;
        }
        if (CDataLoggerParser::HasChildFiles(SourceFolder, name)) CDataLoggerParser::MergeChildFiles(SourceFolder, name);
        AddXmlFileSets(name);
    }
}

// Adds one entry for each channel set or attenuation test that names a known band, so a single XML
// file can fill several lines in both lists. A set with name "Roof" and band "SATELLITE" becomes a
// satellite entry that remembers "Roof", which ReadEntry later uses to pick it out of the file.
void CAX4ZellDlg::AddXmlFileSets(const std::wstring& file) {
    const XmlTreeNode top = XmlTreeNode::OpenFile(SourceFolder + L"/" + file, nullptr);
    const XmlTreeNode logger = DocumentElement(top, L"DATALOGGER");
    for (int i = 0; i < logger.ChildCount(); ++i) {
        const XmlTreeNode group = logger.GetChildNode(i);
        if (group.ChildCount() == 0 || !group.GetName()) continue;
        const std::wstring kind = group.GetName();
        const bool sets = kind == L"CHANNEL-SETS";
        if (!sets && kind != L"ATTENUATION-TESTS") continue;
        for (int j = 0; j < group.ChildCount(); ++j) {
            const XmlTreeNode item = group.GetChildNode(j);
            std::wstring name, band;
            for (int a = 0; a < item.AttributeCount(); ++a) {
                const wchar_t* attribute = item.GetAttributeName(a);
                const wchar_t* value = item.GetAttributeValue(a);
                const std::wstring text = Trim(value ? value : L"");
                if (attribute && std::wstring(attribute) == L"name") name = text;
                if (attribute && std::wstring(attribute) == L"band") band = text;
                // For a channel set the search ends once both values are found. For an attenuation
                // test all attributes are read.
                if (sets && !name.empty() && !band.empty()) break;
            }
            // The band must match exactly, including its capitals. An item with another band, or
            // none, is left out.
            if (band == L"TERRESTRIAL" || band == L"SATELLITE") AddEntry(band == L"TERRESTRIAL", {name, file, true});
        }
    }
}

// Reads into the store the caller hands over. LoadFile passes the shared writer, while SaveCsv
// passes a store of its own, so an export leaves the tables on screen as they are.
bool CAX4ZellDlg::ReadEntry(CGenericReports& store, const FileEntry& entry, bool terrestrial) const {
    if (!entry.xml) return store.ReadBinaryDataLogger(SourceFolder, entry.file);
    const std::wstring band = terrestrial ? L"TERRESTRIAL" : L"SATELLITE";
    if (CDataLoggerParser::HasChildFiles(SourceFolder, entry.file)) {
        if (CDataLoggerParser::MergeChildFiles(SourceFolder, entry.file))
            store.ReadXmlDataLogger(DataFolderPath() + L"/Files/TEMP", entry.file, entry.set, band, 0);
    } else {
        store.ReadXmlDataLogger(SourceFolder, entry.file, entry.set, band, 0);
    }
    return true;
}

bool CAX4ZellDlg::LoadFile(bool terrestrial, int index) {
    const SideState& side = Side(terrestrial);
    // The index comes from a combo box and may be -1 when nothing is selected. A refusal here
    // leaves the table and the grid as they were.
    if (index < 0 || index >= int(side.entries.size()) || side.entries[size_t(index)].file.empty()) return false;
    if (!ReadEntry(*m_writer, side.entries[size_t(index)], terrestrial)) return false;
    if (!terrestrial) ShowFileInfo(false);
    CertificateTable& table = terrestrial ? m_writer->TerTable : m_writer->SatTable;
    // The copy must come before KeepFileDetailsOnly, which empties the writer's store of its
    // measurements. After that step the table is the only holder of the values.
    table.CopyFrom(*m_writer, !terrestrial);
    KeepFileDetailsOnly(*m_writer);
    CertificateGrid& grid = terrestrial ? static_cast<CertificateGrid&>(*m_terGrid) : *m_satGrid;
    // The grid gets a pointer into m_writer, not a copy, so the writer must outlive the grid. The
    // grid object has to exist before LoadFile is called.
    grid.Table = &table;
    grid.RowCount = table.TestPointCount;
    grid.ColumnCount = table.ChannelCount;
    if (terrestrial) ShowFileInfo(true);
    return true;
}

void CAX4ZellDlg::ShowFileInfo(bool terrestrial) {
    const CAX4ZellReports& w = *m_writer;
    // With no information block in the file, the serial number and date labels are left unchanged.
    if (w.InfoLength == 0) return;
    // Zero stands for a missing number and "0" for a missing month, and both show as blanks. Day
    // 5, month "Mar", year 2020, hour 14 and minute 30 give "Date : 5 Mar 2020 14:30"; if all five
    // are missing, the date label is cleared.
    auto number = [](int value) { return value == 0 ? std::wstring() : std::to_wstring(value); };
    const std::wstring day = number(w.Day), year = number(w.Year), hour = number(w.Hour), minute = number(w.Minute);
    const std::wstring month = w.MonthName == L"0" ? L"" : w.MonthName;
    SetDlgItemText(terrestrial ? kTerSerial : kSatSerial, L"S/N : " + w.SerialNumber);
    const int date = terrestrial ? kTerDate : kSatDate;
    if (day.empty() && month.empty() && year.empty() && hour.empty() && minute.empty())
        SetDlgItemText(date, L"");
    else
        SetDlgItemText(date, L"Date : " + day + L" " + month + L" " + year + L" " + hour + L":" + minute);
}

void CAX4ZellDlg::OnFileChanged(bool terrestrial) {
    SideState& side = Side(terrestrial);
    ComboBox list = Item<ComboBox>(side.list);
    const int selected = list.GetCurSel();
    // Choosing the entry already shown changes nothing, so the grid is not rebuilt and the user's
    // choices in it survive.
    if (selected == side.last || selected < 0 || selected >= int(side.entries.size())) return;
    // The file is checked before anything is torn down. If it has gone, the list returns to the
    // last entry and the present grid stays.
    if (!m_writer->CheckFileExists(SourceFolder, side.entries[size_t(selected)].file)) {
        list.SetCurSel(side.last);
        return;
    }
    if (terrestrial) {
        // The old grid points into the table, so it is replaced before the table is reset.
        // LoadFile then fills the new grid object, and its window is created last, with the counts
        // in place.
        RemakeTerrestrialGrid();
        m_writer->ResetTables(true, false);
        if (LoadFile(true, selected)) {
            m_terGrid->HasData = true;
            // The flat count follows the new file only when this side is the one chosen for the
            // flats. Otherwise it still belongs to the satellite grid.
            if (m_writer->FlatsFromTerrestrial) m_writer->FlatRowCount = m_terGrid->RowCount;
            m_terGrid->Create(CAX4ZellTerDlg::kTemplate, this);
            PlaceOnto(*m_terGrid, kTerArea);
        }
    } else {
        // The link is cut first, then the windows go, and the new panel is made before the new
        // grid because the grid's constructor takes its pointer.
        m_terGrid->LinkSatelliteGrid(nullptr);
        if (m_satGrid->IsValid()) m_satGrid->DestroyWindow();
        if (m_typePanel->IsValid()) m_typePanel->DestroyWindow();
        MakeTypePanel();
        m_satGrid = std::make_unique<CAX4ZellSatDlg>(this, m_terGrid.get(), m_typePanel.get());
        m_writer->ResetTables(false, true);
        const bool loaded = LoadFile(false, selected);
        if (loaded) {
            if (!m_writer->FlatsFromTerrestrial) m_writer->FlatRowCount = m_satGrid->RowCount;
            m_satGrid->Create(CAX4ZellSatDlg::kTemplate, this);
            // Linked only after its window is created, so scrolling is passed on to a grid that
            // can take it.
            m_terGrid->LinkSatelliteGrid(m_satGrid.get());
            ShowFileInfo(false);
            PlaceOnto(*m_satGrid, kSatArea);
        }
        // With no terrestrial file the flat-type lists stand beside the satellite test points: one for each
        // of the new file's, unscrolled as its grid.
        if (!m_terGrid->HasData) {
            RemakeTerrestrialGrid();
            m_terGrid->RowCount = loaded ? m_satGrid->RowCount : 0;
            m_terGrid->Create(CAX4ZellTerDlg::kTemplate, this);
            PlaceOnto(*m_terGrid, kTerArea);
        }
    }
    // The grid of the other side starts at its top too, as the new one: rows level across both.
    if (CertificateGrid* other =
            terrestrial ? static_cast<CertificateGrid*>(m_satGrid.get()) : m_terGrid.get();
        other && other->IsValid())
        other->ScrollHome();
    // Remembered for the two tests at the top: spotting a repeated choice, and going back when a
    // file is missing.
    side.last = list.GetCurSel();
}

// The terrestrial grid and its flat-type panel made anew, not yet created. Both links name the new grid at
// once: none may keep the one just deleted.
void CAX4ZellDlg::RemakeTerrestrialGrid() {
    if (m_terGrid->IsValid()) m_terGrid->DestroyWindow();
    if (m_flatPanel->IsValid()) m_flatPanel->DestroyWindow();
    MakeFlatPanel();
    // The constructor takes the new panel's pointer, so MakeFlatPanel has to run first.
    m_terGrid = std::make_unique<CAX4ZellTerDlg>(this, m_flatPanel.get());
    if (m_satGrid) {
        m_satGrid->TerGrid = m_terGrid.get();
        // During a satellite change this can run while the new satellite grid has no window. It
        // then learns of the new terrestrial grid, but is not linked for scrolling.
        if (m_satGrid->IsValid()) m_terGrid->LinkSatelliteGrid(m_satGrid.get());
    }
}

void CAX4ZellDlg::ChooseFlats(bool terrestrial) {
    Item<Button>(terrestrial ? kTerFlats : kSatFlats).SetCheck(1);
    Item<Button>(terrestrial ? kSatFlats : kTerFlats).SetCheck(0);
    const CertificateGrid* grid = terrestrial ? static_cast<CertificateGrid*>(m_terGrid.get()) : m_satGrid.get();
    // Without a satellite grid the count is 0, and OnGenerateCertificate then finds no flats and
    // stops.
    m_writer->FlatRowCount = grid ? grid->RowCount : 0;
    m_writer->FlatsFromTerrestrial = terrestrial;
}

void CAX4ZellDlg::CheckOffset(int id) {
    if (m_checkingOffset) return; // the resets below change the edit again
    m_checkingOffset = true;
    Edit edit = Item<Edit>(id);
    const std::wstring text = edit.GetWindowText();
    // A refused entry is explained to the user, set back to "0" and given the focus again. The
    // flag set above stays on throughout, so that reset is not checked as a new entry.
    auto refuse = [&](int message) {
        MessageBox(this, LanguageText(message), LanguageText(99), MB_OK | MB_ICONERROR);
        edit.SetWindowText(L"0");
        edit.SetFocus();
    };
    if (text.empty()) {
        edit.SetWindowText(L"0");
    } else if (text.find_first_not_of(L"0123456789.") != std::wstring::npos) {
        refuse(310);
    } else if (const double value = LeadingNumber(text); value < 0 || value > 30) {
        refuse(287);
    }
    m_checkingOffset = false;
}

// ---- Generation ------------------------------------------------------------------------------------------

bool CAX4ZellDlg::CheckOffAirAndLaunchRows() {
    CAX4ZellReports& w = *m_writer;
    // The lists hold the panel's own flat-type texts, so that is what a row is compared with in every
    // language; rows from an earlier panel keep no type.
    const auto types = FlatTypeNames();
    for (auto& type : w.FlatRowTypes)
        type.clear();
    int offAir = 0, launch = 0;
    const auto& lists = m_flatPanel->FlatTypeLists;
    // The loop stops at the shortest of the grid's rows, the lists that were made and the space in
    // the table. A list with no selection leaves its row's type empty.
    for (int k = 0; k < m_terGrid->RowCount && k < int(lists.size()) && k < CertificateTable::kPoints; ++k) {
        const int chosen = lists[size_t(k)]->GetCurSel();
        if (chosen < 0) continue;
        w.FlatRowTypes[size_t(k)] = lists[size_t(k)]->GetLBText(chosen);
        if (w.FlatRowTypes[size_t(k)] == types[2]) {
            w.OffAirRow = k;
            ++offAir;
        } else if (w.FlatRowTypes[size_t(k)] == types[3]) {
            w.LaunchRow = k;
            ++launch;
        }
    }
    // Exactly one of each is required. Two Off Air rows, or no Launch row, end in the message and
    // no certificate.
    if (offAir == 1 && launch == 1) return true;
    MessageBox(this, LanguageText(277), LanguageText(99), MB_OK | MB_ICONERROR);
    return false;
}

void CAX4ZellDlg::CopyChannelServices() {
    for (int c = 0; c < m_terGrid->ColumnCount && c < CDataLoggerParser::kChannelRecords; ++c)
        m_writer->ChannelServices[size_t(c)] = m_terGrid->ChosenService(c);
}

void CAX4ZellDlg::OnGenerateCertificate() {
    if (!CheckOffAirAndLaunchRows()) return;
    CAX4ZellReports& w = *m_writer;
    const std::wstring flat = FlatTypeNames()[1];
    w.FlatCount = 0;
    // Counts flats among the rows of the side chosen for them. Types left from an earlier run were
    // cleared above, so rows without a list do not count. Four rows holding two flats, the Off Air
    // point and the Launch point give a FlatCount of 2.
    for (int k = 0; k < w.FlatRowCount && k < CertificateTable::kPoints; ++k)
        if (w.FlatRowTypes[size_t(k)] == flat) ++w.FlatCount;
    if (w.FlatCount == 0 || w.FlatCount > CAX4ZellReports::kMaxFlats) {
        MessageBox(this, LanguageText(w.FlatCount == 0 ? 277 : 279), LanguageText(99), MB_OK | MB_ICONERROR);
        return;
    }
    for (int c = 0; c < m_terGrid->ColumnCount; ++c)
        if (m_terGrid->ChosenService(c).empty()) {
            if (MessageBox(this, LanguageText(280), LanguageText(74), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
            // One channel without a service is enough to ask, and the question comes only once
            // however many lack one. Answering yes carries on with those services empty.
            break;
        }
    CopyChannelServices();
    FileDialog save(false, L"", L"", L"PDF Files(*.pdf)|*.pdf||", this);
    // Tells the dialog the name that will really be written. It uses the same rule as the path
    // below, so a typed "report" is "report.pdf" in both places, and the two must stay in step.
    save.SetWrittenFiles([](const std::wstring& chosen) { return std::vector{WithEnding(chosen, L".pdf")}; });
    if (save.DoModal() != IDOK) return;
    CReportInfoDlg info(nullptr);
    info.RowCount = CAX4ZellReports::kInfoCount;
    // Cancelling the information dialog does not cancel the certificate; its fields are just
    // written as empty. Only the save dialog before it can be used to back out.
    const bool given = info.DoModal() == IDOK;
    for (size_t i = 0; i < w.CertificateInfo.size(); ++i)
        w.CertificateInfo[i] = given && i < info.Values.size() ? info.Values[i] : L"";
    const std::wstring path = WithEnding(save.GetPathName(), L".pdf");
    w.TerOffAirOffset = GetDlgItemText(kTerOffAir);
    w.TerLaunchOffset = GetDlgItemText(kTerLaunch);
    w.SatOffAirOffset = GetDlgItemText(kSatOffAir);
    w.SatLaunchOffset = GetDlgItemText(kSatLaunch);
    // Each grid keeps its own row order, so it is copied just before writing to pick up the latest
    // one. The satellite grid may not exist.
    w.TerTable.RowOrder = m_terGrid->RowOrder;
    if (m_satGrid) w.SatTable.RowOrder = m_satGrid->RowOrder;
    if (w.WriteCertificatePdf(path) == 0)
        MessageBox(this, LanguageText(282), LanguageText(101), MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(this, LanguageText(283), LanguageText(99), MB_OK | MB_ICONERROR);
}

// ---- CSV -------------------------------------------------------------------------------------------------

void CAX4ZellDlg::OnSaveTerrestrialCsv() {
    SaveCsv(true, Item<Button>(kTerAll).GetCheck() == 1);
}

void CAX4ZellDlg::OnSaveSatelliteCsv() {
    SaveCsv(false, Item<Button>(kSatAll).GetCheck() == 1);
}

void CAX4ZellDlg::SaveCsv(bool terrestrial, bool all) {
    const SideState& side = Side(terrestrial);
    const int selected = Item<ComboBox>(side.list).GetCurSel();
    if (selected < 0 || selected >= int(side.entries.size())) return;
    const FileEntry& entry = side.entries[size_t(selected)];
    // The file is read again into a separate store, since after a load the writer's own store
    // holds only the file's details.
    auto store = std::make_unique<CAX4ZellReports>();
    FileDialog save(false, L"", L"", L"CSV Files(*.csv)|*.csv| Comma Seperated Values(*.csv)|*.csv)||", this);
    save.SetWrittenFiles([](const std::wstring& chosen) { return std::vector{WithEnding(chosen, L".csv")}; });
    if (save.DoModal() != IDOK) return;
    const std::wstring path = WithEnding(save.GetPathName(), L".csv");
    if (!entry.xml && !store->CheckFileExists(SourceFolder, entry.file)) return;
    // Starts as a failure, so a file that cannot be read ends in the error message without an
    // export being tried.
    int result = 1;
    if (ReadEntry(*store, entry, terrestrial)) {
        if (all) {
            result = store->ExportReportText(entry.Label(), path);
        } else {
            // A channel the grid on screen has no list for has no choice.
            const CertificateGrid* grid =
                terrestrial ? static_cast<const CertificateGrid*>(m_terGrid.get()) : m_satGrid.get();
            // Passes on the measurement shown for each channel. If the grid is missing or has no
            // window, each channel gets -1, which marks it as having no choice.
            for (int c = 0; c < store->ChannelCount && c < CDataLoggerParser::kChannelRecords; ++c)
                store->ShownMeasurements[size_t(c)] =
                    grid && grid->IsValid() ? MeasurementIdFromName(grid->ShownMeasurement(c)) : -1;
            result = store->ExportReportCsv(entry.Label(), path);
        }
    }
    if (result == 0)
        MessageBox(this, LanguageText(284), LanguageText(101), MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(this, LanguageText(285), LanguageText(99), MB_OK | MB_ICONERROR);
}

} // namespace ax
