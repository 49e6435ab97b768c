/*
 * Runs a live measurement dialog from a layout table. Set-up styles the labels, writes their start
 * texts and then starts a worker thread. The worker waits, sends the layout's queries one after
 * the other and passes each reply to Show, which picks the reading rule and writes labels and bar.
 * m_lock guards the stop request and the running flag, which the window's thread and the worker
 * share. Stop must have joined the worker before the window goes, because the worker writes to its
 * controls.
 */
#include "monitor/MeasurementScreen.h"

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "monitor/MeasurementRules.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/DialogFontScaler.h"

#include <chrono>

using namespace ax::ui;

namespace monitor {

namespace {

constexpr int kBackgroundBitmap = 354;
constexpr auto kPollWait = std::chrono::milliseconds(1000);

const Colour kBlue = RGB(56, 56, 239);
const Colour kWhite = RGB(255, 255, 255);
const Colour kOrange = RGB(255, 182, 36);
const Colour kGreen = RGB(0, 240, 170);
const Colour kGrey = RGB(204, 204, 204);
const Colour kTextBlue = RGB(0, 0, 255);

struct LookStyle {
    Colour background, text;
    int height; // 0: background only
};

LookStyle StyleOf(Look look) {
    switch (look) {
    case Look::Title: return {kBlue, kWhite, 35};
    case Look::OrangeTitle: return {kBlue, kOrange, 20};
    case Look::Big: return {kBlue, kGreen, 35};
    case Look::Name: return {kBlue, kOrange, 20};
    case Look::Value: return {kBlue, kGreen, 20};
    case Look::Unit15: return {kBlue, kOrange, 15};
    case Look::Blue15: return {kBlue, kTextBlue, 15};
    case Look::Blue20: return {kBlue, kTextBlue, 20};
    case Look::Status: return {kGrey, kTextBlue, 15};
    case Look::Background: return {kBlue, kBlue, 0};
    }
    return {kBlue, kGreen, 20};
}

// A height of 0 ends after the background, so such a label keeps its own font and text colour.
void Apply(Label label, const LookStyle& style) {
    label.SetBkColor(style.background, style.background);
    if (style.height == 0) return;
    label.SetTextColor(style.text);
    label.SetFont(L"Arial", style.height, 700);
}

// GetChildren yields plain windows; copying the window part into a Label gives access to the label
// calls.
Label AsLabel(const Window& window) {
    Label label;
    static_cast<Window&>(label) = window;
    return label;
}

std::wstring Text(int n) { return g_pXmlGlobalObj->GetLanguageText(n); }

} // namespace

// The layout is kept by reference, so it must outlive the screen.
MeasurementScreen::MeasurementScreen(const ScreenLayout& layout, Window* parent, int titleText)
    : Dialog(layout.dialogId, parent), m_layout(layout), m_titleText(titleText) {}

// A std::thread destroyed while still joinable terminates the program, so the destructor joins it
// too.
MeasurementScreen::~MeasurementScreen() { Stop(); }

bool MeasurementScreen::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(m_layout.templateName), *this, m_layout.dialogId, 96.0);
    Style();
    SetStartTexts();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Both flags are set before the thread exists. If the worker set m_running itself, an
        // early Stop could find it false and go straight to the join without pumping messages.
        m_stopRequest = false;
        m_running = true;
    }
    m_worker = std::thread([this] { Poll(); });
    return true;
}

void MeasurementScreen::Style() {
    // Every label gets the value look first; the layout's own looks then replace it, so the order
    // matters.
    for (const Window& control : GetChildren())
        if (control.GetKind() == Kind::Label) Apply(AsLabel(control), StyleOf(Look::Value));
    for (const auto& [look, ids] : m_layout.looks)
        for (int id : ids) Apply(Item<Label>(id), StyleOf(look));

    // A barId of 0 means the screen has no bar.
    if (m_layout.barId) Item<ProgressCtrl>(m_layout.barId).SetRange(m_layout.barLow, m_layout.barHigh);
}

void MeasurementScreen::SetStartTexts() {
    for (const StartText& t : m_layout.texts) Item<Label>(t.id).SetWindowText(t.prefix + Text(t.text));
    // Later texts win: the title given to the constructor replaces the layout's, and on ZENTRO
    // equipment zentroTitle replaces both.
    if (m_titleText) Item<Label>(m_layout.titleId).SetWindowText(Text(m_titleText));
    if (g_pXmlGlobalObj->Equipment().E_Name.find(L"ZENTRO") == std::wstring::npos) return;
    if (m_layout.zentroTitle) Item<Label>(m_layout.titleId).SetWindowText(m_layout.zentroTitle);
    for (int id : m_layout.hiddenOnZentro) GetDlgItem(id).ShowWindow(SW_HIDE);
}

bool MeasurementScreen::OnEraseBkgnd(DC& dc) {
    dc.DrawBitmap(kBackgroundBitmap, 0, 0);
    // The grey line under the measurement rows, painted so that it lies under the labels and not over them.
    if (m_layout.greySeparator) dc.FillSolidRect({0, 145, 680, 148}, kGrey);
    return true;
}

void MeasurementScreen::Poll() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // The wait comes first, so the first queries go out 1000 ms after set-up. A stop
            // request ends the wait at once.
            if (m_wake.wait_for(lock, kPollWait, [this] { return m_stopRequest; })) break;
        }
        // Runs with the lock released, so Stop can set its request during a cycle.
        PollCycle();
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_running = false;
}

void MeasurementScreen::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopRequest = true;
    }
    m_wake.notify_all();
    // Without a running worker, as on a second call, there is nothing to wait for.
    if (!m_worker.joinable()) return;
    // The worker writes this window's labels: the window's messages go on while it finishes its cycle.
    WaitPumping(
        [this] {
            std::lock_guard<std::mutex> lock(m_lock);
            return !m_running;
        },
        std::chrono::minutes(2));
    m_worker.join();
}

void MeasurementScreen::PollCycle() {
    for (const PollItem& item : m_layout.cycle)
        Show(item, item.shortReply ? m_commands.QueryShortReply(item.query) : m_commands.QueryMeasurement(item.query));
}

void MeasurementScreen::Show(const PollItem& item, const std::wstring& reply) {
    // Units follow a value only: "---" and "Err" stand alone.
    auto write = [this, &item](const std::wstring& text, bool value = true) {
        for (const Target& t : item.labels) Item<Label>(t.id).SetWindowText(value ? text + t.suffix : text);
    };
    if (IsFailedReply(reply)) {
        write(L"Err", false);
        // A failed query empties the bar, so no old level stays beside "Err".
        if (item.bar != BarUse::None) SetBar(0);
        return;
    }
    const std::wstring answer = DropEcho(reply);
    switch (item.rule) {
    case Rule::Frequency: write(FrequencyText(answer)); break;
    case Rule::Tenths:
    case Rule::Unscaled: {
        // For example, "- 455" under Tenths gives the text "-45.5" and the value 45.5, so a level
        // bar goes to 45; the sign affects the text only.
        const SignedValue value = ReadSignedValue(answer, item.rule == Rule::Tenths ? 10.0f : 1.0f);
        write(value.text, value.present);
        if (item.bar == BarUse::Level) SetBar(value.present ? LevelPosition(value.value) : 0);
        break;
    }
    case Rule::ErrorRate: {
        // For example, "+ 12E-05" has the exponent text "-05", read as -5 plus one, so the bar
        // looks up -4.
        const ErrorRate rate = ReadErrorRate(answer, item.specialWord, item.specialExponent);
        write(rate.text, rate.present);
        if (item.bar == BarUse::ErrorRate) {
            if (rate.present)
                SetErrorRateBar(rate.exponent);
            else
                SetBar(0);
        }
        break;
    }
    case Rule::PacketErrors: {
        const PacketErrors errors = ReadPacketErrors(answer);
        // The item must list two labels, the count first and the time second; at() throws if one
        // is lacking. Suffixes are not used here.
        Item<Label>(item.labels.at(0).id).SetWindowText(errors.count);
        Item<Label>(item.labels.at(1).id).SetWindowText(errors.elapsed);
        break;
    }
    }
}

void MeasurementScreen::SetBar(int position) { Item<ProgressCtrl>(m_layout.barId).SetPos(position); }

void MeasurementScreen::SetErrorRateBar(int exponent) {
    // An exponent that the table doesn't list leaves the bar where it was.
    for (const auto& [from, position] : m_layout.barPositions)
        if (from == exponent) SetBar(position);
}

} // namespace monitor
