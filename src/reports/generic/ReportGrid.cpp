/*
 * Turns data logger files and parsed reports into the texts of a preview grid, and scrolls a page
 * whose content is larger than its window. The free functions keep no state and work on what the
 * caller hands in. PageScroller holds the offset, the page size and the content's extent: bar
 * messages, wheel turns and requests to show a child all end in Scroll, which limits the move,
 * shifts the children and tells the follower. Home alone bypasses it. Create comes first, then
 * Resize and SetContent, because the bars' ranges need both sizes.
 */
#include "reports/generic/ReportGrid.h"

#include <algorithm>

#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Text.h"
#include "reports/generic/GenericReports.h"
#include "ui/Wheel.h"

namespace ax {

namespace {

constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbTrack = 4, kThumbPosition = 5;

} // namespace

// Only names closed by ";" are taken: "a.dl;b.xml" yields "a.dl" and leaves "b.xml" in the text.
// An empty name stops the loop before it is cut off, so ";b.xml;" yields nothing and stays as it
// is.
std::vector<std::wstring> TakeFileNames(std::wstring& text) {
    std::vector<std::wstring> names;
    for (;;) {
        const size_t end = text.find(L';');
        const std::wstring name = end == std::wstring::npos ? L"" : text.substr(0, end);
        if (name.empty()) break;
        names.push_back(name);
        text = text.substr(end + 1);
    }
    return names;
}

bool IsXmlFileName(const std::wstring& name) {
    return HasExtensionNoCase(name, L".xml");
}

std::vector<SetEntry> ReadSetEntries(const std::wstring& path, bool testsNeedType) {
    std::vector<SetEntry> entries;
    XmlTreeNode top = XmlTreeNode::OpenFile(path, nullptr);
    XmlTreeNode root = top.GetChildNodeByName(L"DATALOGGER");
    for (int i = 0; i < root.ChildCount(); ++i) {
        XmlTreeNode list = root.GetChildNode(i);
        const std::wstring_view kind = list.GetName() ? list.GetName() : L"";
        const bool sets = kind == L"CHANNEL-SETS", tests = kind == L"ATTENUATION-TESTS";
        // Other elements below the root are passed over, so sets and tests come out mixed in the
        // order the file has them.
        if (list.ChildCount() == 0 || (!sets && !tests)) continue;
        for (int s = 0; s < list.ChildCount(); ++s) {
            XmlTreeNode set = list.GetChildNode(s);
            std::wstring name, band, type;
            for (int a = 0; a < set.AttributeCount(); ++a) {
                const std::wstring_view attribute = set.GetAttributeName(a) ? set.GetAttributeName(a) : L"";
                const wchar_t* value = set.GetAttributeValue(a);
                const std::wstring trimmed = Trim(value ? value : L"");
                if (attribute == L"name") name = trimmed;
                if (attribute == L"band") band = trimmed;
                if (tests && attribute == L"type") type = trimmed;
                // The check runs after each attribute, so their order in the file does not matter.
                // The break keeps a set from being entered again for its remaining attributes; a
                // set that never completes is left out.
                if (!name.empty() && !band.empty() && (sets || !testsNeedType || !type.empty())) {
                    entries.push_back({name, band});
                    break;
                }
            }
        }
    }
    return entries;
}

// A band other than the three known ones is appended bare, without brackets or a space: name "A"
// with band "CABLE" gives "ACABLE".
std::wstring SetEntryText(const SetEntry& entry) {
    const std::wstring& band = entry.band;
    return entry.name + (band == L"TERRESTRIAL" ? L"(TER)"
                         : band == L"SATELLITE" ? L"(SAT)"
                         : band == L"OPTICAL"   ? L"(OPT)"
                                                : band);
}

bool SameMeasurementTitle(const std::wstring& entry, const std::wstring& title, int id) {
    return entry == title || (id == CDataLoggerParser::LM && (entry == L"LINK MARGIN" || entry == L"NOISE MARGIN"));
}

// The standard of the channel decides which title an id is shown under, so the same title must be
// looked up with the channel it was listed for. The channel is used as an index unchecked; the
// lowest matching id wins.
int TitledMeasurement(const CDataLoggerParser& report, int channel, const std::wstring& title) {
    for (int id = 0; id < CDataLoggerParser::kMeasurements; ++id)
        if (SameMeasurementTitle(title, ShownMeasurementName(id, report.Channels[channel].StandardWord), id))
            return id;
    return -1;
}

// Titles are appended to what the list already holds, so a caller that refills a list has to empty
// it first.
void FillMeasurementList(ui::ComboBox& list, const CDataLoggerParser& report, int channel) {
    for (int id = 0; id < CDataLoggerParser::kMeasurements; ++id)
        if (report.Channels[channel].Present[id] == 1)
            list.AddString(ShownMeasurementName(id, report.Channels[channel].StandardWord));
    list.SetCurSel(0);
}

std::wstring SelectedTitle(const ui::ComboBox& list) {
    return list.GetCurSel() >= 0 ? list.GetLBText(list.GetCurSel()) : std::wstring();
}

void FollowMeasurementChoice(std::vector<std::unique_ptr<ui::ComboBox>>& lists, int changed, bool block) {
    if (!block || changed < 0 || changed >= int(lists.size())) return;
    const std::wstring title = SelectedTitle(*lists[changed]);
    // The id is needed only for the link margin, whose title can differ between channels: a list
    // showing "NOISE MARGIN" then still follows one set to "LINK MARGIN". Lists without the
    // measurement keep their selection.
    const int id = CDataLoggerParser::GetMeasurementId(title);
    for (auto& list : lists)
        for (int i = 0; i < list->GetCount(); ++i)
            if (SameMeasurementTitle(list->GetLBText(i), title, id)) {
                list->SetCurSel(i);
                break;
            }
}

std::wstring MeasurementCellText(const CDataLoggerParser& report, int id, int point, int channel) {
    if (id != CDataLoggerParser::STATUS) {
        const std::wstring& text = report.GridText(CDataLoggerParser::GridOf(id), point, channel);
        return text.empty() ? L"!!" : text;
    }
    // STATUS has no grid text of its own and is worded from its number: 0 is unlocked, 1 is
    // locked, and other values give "!!". The wording comes from the report texts unless Source is
    // 2.
    const uint8_t status = report.Status(point, channel);
    if (report.Source == 2) return status == 0 ? L"UNLOCKED" : status == 1 ? L"LOCKED" : L"!!";
    return status == 0 ? ReportText(564, L"665") : status == 1 ? ReportText(563, L"664") : L"!!";
}

bool FileDetailTexts(const CDataLoggerParser& report, std::wstring& serial, std::wstring& date) {
    if (report.InfoLength == 0) return false;
    auto field = [](const std::wstring& text) { return text == L"0" ? std::wstring() : text; };
    const std::wstring day = field(std::to_wstring(report.Day)), month = field(report.MonthName),
                       year = field(std::to_wstring(report.Year)), hour = field(std::to_wstring(report.Hour)),
                       minute = field(std::to_wstring(report.Minute));
    serial = L"S/N : " + report.SerialNumber;
    const bool complete = !day.empty() && !month.empty() && !year.empty() && !hour.empty() && !minute.empty();
    date = complete ? L"Date : " + day + L" " + month + L" " + year + L" " + hour + L":" + minute : L"";
    return true;
}

// A twentieth of the range, but at least 5 pixels so that short ranges still move: 400 gives 20,
// while 60 would give 3 and gets 5.
int ScrollLineStep(int range) {
    return range / 20 > 5 ? range / 20 : 5;
}

int ScrollPageStep(int range) {
    return range / 10 > 5 ? range / 10 : 5;
}

// Line and page steps are cut to the distance left, so with range 400 a line up from 12 moves 12
// instead of 20 and ends at 0. A thumb value is returned unchecked; Scroll limits it afterwards.
int ScrolledPosition(int code, int position, int thumb, int range) {
    const int step = code == kLineUp || code == kLineDown ? ScrollLineStep(range) : ScrollPageStep(range);
    switch (code) {
    case kLineUp:
    case kPageUp:
        return position > 0 ? position - std::min(step, position) : position;
    case kLineDown:
    case kPageDown:
        return position < range ? position + std::min(step, range - position) : position;
    case kThumbPosition:
    case kThumbTrack:
        return thumb;
    default:
        return position;
    }
}

void ScrollChildren(ui::Window& window, int dx, int dy, const std::vector<ui::Window>& keep) {
    if (dx == 0 && dy == 0) return;
    for (ui::Window child : window.GetChildren()) {
        // Kept windows, such as the page's own scroll bars, must stay at the edges while the
        // content moves past them.
        if (std::find(keep.begin(), keep.end(), child) != keep.end()) continue;
        ui::Rect rect = child.GetWindowRect();
        window.ScreenToClient(rect);
        // The offset is negated because scrolling forward by dy moves the content up by dy.
        rect.Offset(-dx, -dy);
        child.MoveWindow(rect, false);
    }
}

ListRows FitRows(ui::ListCtrl& list, int rows) {
    // The list's sunken border and the few pixels the toolkit keeps below its last row: with less room it
    // scrolls its own rows under the wheel, away from what stands beside them.
    constexpr int kFrame = 12;
    ListRows shown;
    // The drawn first row gives the true top and pitch, but its top is right only while the list
    // is not scrolled. An empty list has no such row and falls back to the font's row height.
    if (ui::Rect first; list.GetItemRect(0, first, ui::LVIR_BOUNDS) && first.Height() > 0)
        shown = {first.top, first.Height()};
    else
        shown = {list.GetRowHeight() + 4, list.GetRowHeight()};
    ui::Rect place = list.GetWindowRect();
    list.GetParent().ScreenToClient(place);
    // Header, rows and frame add up: a top of 20, a pitch of 18 and 5 rows give 20 + 90 + 12 = 122
    // pixels.
    place.bottom = place.top + shown.top + shown.pitch * rows + kFrame;
    list.MoveWindow(place);
    return shown;
}

} // namespace ax

namespace ax {

// The handlers set here keep a pointer to this object, so it must stay at its address for as long
// as the page can receive messages. The page and the ids are stored before MakeBars, which reads
// them.
void PageScroller::Create(ui::Window& page, int verticalId, int horizontalId, int rowHeight,
                          std::function<void(int)> follow) {
    page_ = page;
    verticalId_ = verticalId;
    horizontalId_ = horizontalId;
    rowHeight_ = rowHeight;
    follow_ = std::move(follow);
    MakeBars();
    for (unsigned message : {unsigned(ui::WM_VSCROLL), unsigned(ui::WM_HSCROLL)})
        page.HandleMessage(message, [this, message](ui::WPARAM wParam, ui::LPARAM) {
            Scroll(message == ui::WM_VSCROLL, ui::LOWORD(wParam), short(ui::HIWORD(wParam)));
            return ui::LRESULT(0);
        });
    TakeWheel(page);
}

void PageScroller::TakeWheel(ui::Window& other) {
    for (unsigned message : {unsigned(ui::WM_MOUSEWHEEL), unsigned(ui::WM_MOUSEHWHEEL)})
        other.HandleMessage(message, [this, message](ui::WPARAM wParam, ui::LPARAM) {
            // The high word is taken as signed, since the turn is negative in one of the two
            // directions.
            OnWheel(message == ui::WM_MOUSEWHEEL, short(ui::HIWORD(wParam)));
            return ui::LRESULT(0);
        });
    // No key acts on a control of the content that the bars or the wheel took out of view.
    other.HandleMessage(ui::WM_SHOWKEYED, [this, other](ui::WPARAM, ui::LPARAM lParam) {
        const ui::Window& control = *reinterpret_cast<const ui::Window*>(lParam);
        // A window beside the page scrolls along with its content, so its controls are measured
        // against the part of it level with the view. The page's own bars never scroll and need no
        // showing.
        if (other != page_)
            ShowBeside(other, control);
        else if (control != vertical_ && control != horizontal_)
            ShowChild(control);
        return ui::LRESULT(1);
    });
}

// The toolkit stacks a page's controls in the order they were made: bars made after the content stay above
// it, where the pointer reaches them.
void PageScroller::MakeBars() {
    // Old bars are destroyed first, so repeated calls leave one pair. The new ones are a single
    // pixel in size, without range or position, until Update lays them out.
    for (ui::ScrollBar* bar : {&vertical_, &horizontal_})
        if (*bar) bar->DestroyWindow();
    vertical_.Create(ui::Kind::ScrollBar, L"", ui::WS_CHILD | ui::WS_VISIBLE | ui::SBS_VERT, ui::Rect{0, 0, 1, 1},
                     page_, verticalId_);
    horizontal_.Create(ui::Kind::ScrollBar, L"", ui::WS_CHILD | ui::WS_VISIBLE | ui::SBS_HORZ, ui::Rect{0, 0, 1, 1},
                       page_, horizontalId_);
}

void PageScroller::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    Update();
}

void PageScroller::SetContent(const ui::Rect& content) {
    content_ = content;
    MakeBars();
    Update();
}

void PageScroller::Home() {
    // The negated offset moves every child back by what was scrolled: at y_ 120 the children go
    // down 120 and the follower gets -120. Both need the old offset, so it is cleared only
    // afterwards.
    ScrollChildren(page_, -x_, -y_, {vertical_, horizontal_});
    if (follow_ && y_) follow_(-y_);
    x_ = y_ = 0;
    Update();
}

void PageScroller::ShowChild(const ui::Window& child) {
    ui::Rect rect = child.GetWindowRect();
    page_.ScreenToClient(rect);
    const ui::Rect view = View();
    ShowSpan(false, rect.left, rect.right, view.left, view.right);
    ShowSpan(true, rect.top, rect.bottom, view.top, view.bottom);
}

void PageScroller::ShowRows(int top, int bottom, int from, int to) {
    ShowSpan(true, top, bottom, from, to);
}

void PageScroller::ShowBeside(const ui::Window& beside, const ui::Window& child) {
    // The two rectangles start in different coordinates, the child's in screen and the area in the
    // client coordinates of `beside`; both are brought to the page's before they are compared.
    ui::Rect place = child.GetWindowRect(), area = beside.GetClientRect();
    beside.ClientToScreen(area);
    page_.ScreenToClient(place);
    page_.ScreenToClient(area);
    const ui::Rect view = View();
    ShowRows(place.top, place.bottom, std::max(area.top, view.top), std::min(area.bottom, view.bottom));
}

void PageScroller::ShowSpan(bool vertical, int low, int high, int from, int to) {
    const int offset = vertical ? y_ : x_;
    // With offset 100 and a view from 0 to 400, a span from 380 to 420 sticks out by 20 and gives
    // target 120. One from -30 to 10 needs no forward move, but its start lies above the view, so
    // the target becomes 70. A span already in view gives a move of 0.
    int target = offset + std::max(0, high - to);
    if (low - (target - offset) < from) target = offset + low - from; // its start first, when it is larger
    ScrollBy(vertical, target - offset);
}

// The bars take a strip at the right and bottom edges: the content scrolls until its far edge clears them.
int PageScroller::Range(bool vertical) const {
    // Content 900 high in a page 500 high leaves 900 - 484 = 416 to scroll. Content that fits
    // gives 0, which holds Scroll in place.
    return std::max(0, vertical ? content_.Height() - (height_ - kBar) : content_.Width() - (width_ - kBar));
}

void PageScroller::Update() {
    vertical_.MoveWindow(width_ - kBar, 0, kBar, height_ - kBar);
    horizontal_.MoveWindow(0, height_ - kBar, width_ - kBar, kBar);
    // MakeBars may just have replaced the bars, so ranges and positions are both set again from
    // the stored state.
    vertical_.SetScrollRange(0, Range(true));
    horizontal_.SetScrollRange(0, Range(false));
    vertical_.SetScrollPos(y_);
    horizontal_.SetScrollPos(x_);
}

// Each notch moves the content by three rows, as the system scrolls its own windows by three lines.
void PageScroller::OnWheel(bool vertical, int turn) {
    // A turn away from the user scrolls up, to the right scrolls right.
    const int rows = ui::TakeWheelLines(vertical ? pendingY_ : pendingX_, vertical ? -turn : turn);
    if (rows == 0) return;
    ScrollBy(vertical, rows * rowHeight_);
}

void PageScroller::ScrollBy(bool vertical, int move) {
    // The wanted offset goes in as a thumb position, the one kind of code that takes a target as
    // it is; it may lie outside the range.
    Scroll(vertical, kThumbPosition, (vertical ? y_ : x_) + move);
}

void PageScroller::Scroll(bool vertical, int code, int thumb) {
    int& offset = vertical ? y_ : x_;
    const int range = Range(vertical);
    // The move is what remains after the limit: at offset 390 with range 416, a request for 54
    // pixels moves 26. Children, bar and follower all get this same figure, which keeps them in
    // step.
    const int move = std::clamp(ScrolledPosition(code, offset, thumb, range), 0, range) - offset;
    if (move == 0) return;
    // The offset changes before the follower is called, so a follower that asks for Offset() gets
    // the new position.
    offset += move;
    (vertical ? vertical_ : horizontal_).SetScrollPos(offset);
    ScrollChildren(page_, vertical ? 0 : move, vertical ? move : 0, {vertical_, horizontal_});
    if (vertical && follow_) follow_(move);
    page_.Invalidate();
}

} // namespace ax
