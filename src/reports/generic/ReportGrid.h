#pragma once
// What the report pages with a preview grid share (the generic report page and the installation report
// dialog): their file list text, the sets of an XML data logger file, the grid's cell texts, the details of a
// binary file and the scroll steps.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datalogger/DataLoggerParser.h"
#include "ui/Controls.h"

namespace ax {

// The background of the preview grids and of the test point list beside them.
inline constexpr ui::Colour kGridGreen = ui::RGB(0, 255, 100);

// The names of a file list text "a.dl;b.xml;", up to the first empty one; the text keeps what follows.
std::vector<std::wstring> TakeFileNames(std::wstring& text);
// A data logger file is read as XML when its name ends in ".xml", without regard to case.
bool IsXmlFileName(const std::wstring& name);

// A channel set or attenuation test of an XML data logger file.
struct SetEntry {
    std::wstring name, band;
};
// The sets the file's DATALOGGER element lists, in file order: every channel set and attenuation test with a
// name and a band (an attenuation test also with a type when `testsNeedType`).
std::vector<SetEntry> ReadSetEntries(const std::wstring& path, bool testsNeedType);
// The set list's text of an entry: its name followed by "(TER)", "(SAT)", "(OPT)" or the band itself.
std::wstring SetEntryText(const SetEntry& entry);

// The measurement id a measurement list's title names for a channel, -1 when none.
int TitledMeasurement(const CDataLoggerParser& report, int channel, const std::wstring& title);
// Whether a list entry names the measurement `id` of that title ("LINK MARGIN" and "NOISE MARGIN" are one).
bool SameMeasurementTitle(const std::wstring& entry, const std::wstring& title, int id);
// Fills a channel's measurement list with the titles of the measurements the channel carries, in id order, and
// selects the first.
void FillMeasurementList(ui::ComboBox& list, const CDataLoggerParser& report, int channel);
std::wstring SelectedTitle(const ui::ComboBox& list);
// Channel `changed`'s list took a title: with `block`, every other list that offers that measurement takes it.
void FollowMeasurementChoice(std::vector<std::unique_ptr<ui::ComboBox>>& lists, int changed, bool block);
// A grid cell: the value text of the measurement, "!!" when it has none; STATUS as a word.
std::wstring MeasurementCellText(const CDataLoggerParser& report, int id, int point, int channel);

// "S/N : ..." and "Date : ..." of a binary file's information block (the date empty when a part is missing);
// false when the file has no information block.
bool FileDetailTexts(const CDataLoggerParser& report, std::wstring& serial, std::wstring& date);

// The scroll position after a scroll bar's code (line or page up or down, thumb) within 0..range.
int ScrolledPosition(int code, int position, int thumb, int range);
int ScrollLineStep(int range);
int ScrollPageStep(int range);
// Moves every child of `window` but `keep` by (-dx, -dy).
void ScrollChildren(ui::Window& window, int dx, int dy, const std::vector<ui::Window>& keep = {});

// Where a report-style list shows its rows: the first row's top in the list's client coordinates and the pitch
// from one row to the next.
struct ListRows {
    int top = 0, pitch = 0;
};

// Makes a report-style list, shown at its top row, as tall as its header and `rows` rows as the toolkit draws
// them in the list's font, so that it shows them whole with no more than a few pixels below them; where those
// rows stand. A list without rows is measured by the layer's estimate of its font.
ListRows FitRows(ui::ListCtrl& list, int rows);

// The two scroll bar controls of a page whose content can be larger than the page: at its right and bottom
// edges, they move every other child of the page by line, page and thumb steps. The mouse wheel moves it by
// rows of the content, so that every row passes through the view; turns smaller than a notch add up to rows.
class PageScroller {
public:
    // Creates the bars on the page and takes its scroll and wheel messages; `follow` is told each vertical move.
    void Create(ui::Window& page, int verticalId, int horizontalId, int rowHeight,
                std::function<void(int dy)> follow = {});
    // The wheel turned over `other` (a window laid beside the page's content) scrolls the page as well. A key
    // about to act on a control of the page, or of `other` (level with the page's view), brings it into view.
    void TakeWheel(ui::Window& other);
    // The page's client size and the content's extent set the bars' ranges; the bars stay above content made
    // before SetContent.
    void Resize(int width, int height);
    void SetContent(const ui::Rect& content);
    // The height of the content's rows, by which the wheel moves it.
    void SetRowHeight(int rowHeight) { rowHeight_ = rowHeight; }
    // Moves the content back to the origin.
    void Home();
    // Scrolls the least that brings the page's child whole into view (its start, when it is larger).
    void ShowChild(const ui::Window& child);
    // Scrolls the least that brings the content from `top` to `bottom` (the page's client coordinates) within
    // `from` to `to` of the page, a part of the view (its top, when it is higher).
    void ShowRows(int top, int bottom, int from, int to);
    // Scrolls the least that brings `child` of `beside`, a window that scrolls with the page's content, within the
    // part of `beside` level with the page's view.
    void ShowBeside(const ui::Window& beside, const ui::Window& child);
    // A scroll bar's step (line, page or thumb code), kept within the content.
    void Scroll(bool vertical, int code, int thumb);
    // Moves the content by `move` pixels, as far as it goes.
    void ScrollBy(bool vertical, int move);
    // The part of the page's client area that the bars leave free.
    ui::Rect View() const { return {0, 0, width_ - kBar, height_ - kBar}; }
    ui::Point Offset() const { return {x_, y_}; }
    ui::Size ClientSize() const { return {width_, height_}; }

private:
    static constexpr int kBar = 16; // the bars' thickness
    void MakeBars();
    int Range(bool vertical) const;
    void OnWheel(bool vertical, int turn);
    void ShowSpan(bool vertical, int low, int high, int from, int to);
    void Update();

    ui::Window page_;
    ui::ScrollBar vertical_, horizontal_;
    std::function<void(int)> follow_;
    ui::Rect content_;
    int verticalId_ = 0, horizontalId_ = 0, rowHeight_ = 0;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    int pendingX_ = 0, pendingY_ = 0; // wheel turns too small for a row yet
};

} // namespace ax
