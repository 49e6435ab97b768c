#pragma once
// A live measurement screen of the monitor page: a child dialog laid over the page's frame whose worker
// runs one poll cycle (the screen's queries, in order) after each 1000 ms wait and writes the replies into
// its labels and bar. The nine screens differ only in their layout (ScreenLayouts.h); Stop ends the worker
// before the page destroys the window.
#include "link/EquipmentCommands.h"
#include "ui/Dialog.h"
#include "ui/Types.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace monitor {

// How an item reads the answer after the echo.
enum class Rule {
    Frequency,    // kHz shown in MHz
    Tenths,       // signed value in tenths
    Unscaled,     // signed value shown as received
    ErrorRate,    // mantissa, exponent letter, exponent
    PacketErrors, // count and elapsed time
};
// What an item does to the screen's bar.
enum class BarUse { None, Level, ErrorRate };

// A label an item writes, with the text appended to the value there.
struct Target {
    int id;
    const wchar_t* suffix = L"";
};

struct PollItem {
    const wchar_t* query;
    Rule rule;
    std::vector<Target> labels;
    BarUse bar = BarUse::None;
    const wchar_t* specialWord = L""; // an exponent text standing for specialExponent
    int specialExponent = 0;
    bool shortReply = false;          // asked with the short-reply query
};

enum class Look { Title, OrangeTitle, Big, Name, Value, Unit15, Blue15, Blue20, Status, Background };

// A label's text at set-up: prefix and language text `text`.
struct StartText {
    int id;
    int text;
    const wchar_t* prefix = L"";
};

struct ScreenLayout {
    int dialogId;
    const wchar_t* templateName;
    std::vector<PollItem> cycle;
    std::vector<StartText> texts;
    std::vector<std::pair<Look, std::vector<int>>> looks; // every other label has the value look
    int titleId = 0;
    const wchar_t* zentroTitle = nullptr; // the title on equipment whose name holds "ZENTRO"
    std::vector<int> hiddenOnZentro;
    int barId = 0;
    int barLow = 0, barHigh = 0;
    std::vector<std::pair<int, int>> barPositions; // exponent -> position of an error-rate bar
    bool greySeparator = true;                      // a grey line under the measurement rows
};

class MeasurementScreen : public ax::ui::Dialog {
public:
    // `titleText`: the title's language text at set-up, 0 to keep the layout's.
    MeasurementScreen(const ScreenLayout& layout, ax::ui::Window* parent, int titleText = 0);
    ~MeasurementScreen() override;

    const ScreenLayout& Layout() const { return m_layout; }
    // One poll cycle, as the worker runs it.
    void PollCycle();
    // Asks the worker to end, waits for it while the window's messages go on, and joins it. A cycle under
    // way finishes first.
    void Stop();
    bool IsPolling() const { return m_worker.joinable(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnEraseBkgnd(ax::ui::DC& dc) override;

private:
    void Style();
    void SetStartTexts();
    void Poll();
    void Show(const PollItem& item, const std::wstring& reply);
    void SetBar(int position);
    void SetErrorRateBar(int exponent);

    const ScreenLayout& m_layout;
    int m_titleText;
    CEquipmentCommands m_commands;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopRequest = false;
    bool m_running = false;
    std::thread m_worker;
};

} // namespace monitor
