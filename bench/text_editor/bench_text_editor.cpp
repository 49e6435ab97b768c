// Files opened in the text editor in the real window, as the tray's Open of the log opens one: of 30,000,
// 300,000 and 8,000,000 characters in one line (a unit's hexadecimal listing without a place to break it), the
// same line with a line end, and the same characters in lines of 100; lines of wide ("W") and of lower-case
// letters at the line limit; and beside them, the peer of every key measure, a short file of short lines. Each
// reports the time from the start of the opening until the text is on the screen (read back from the X
// server), or until the box of a file refused shows; as counters, whether it was refused, whether Ctrl+End
// reached the end of the text and keys typed there came onto the screen (1 when so), and the time a key typed
// there (xdotool) takes to reach the text. Goal: every file shown or refused within a few seconds, a line of
// 300,000 within about a second, every file shown reached to its end and keyed, and a key answered as fast in a
// long line or a large file as in the short file. Every measure runs in a fresh process; started without a
// display, the benchmark runs itself under xvfb-run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../FreshProcess.h"
#include "../RealWindow.h"
#include "../ScreenText.h"
#include "look/KeysAtLineEnd.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/Session.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "tools/TextEditor.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/wx/WxBackend.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum Shape { kOneLine, kOneLineEnded, kManyLines };
enum Letters { kHex, kWide, kLowerCase };

// `chars` characters of the letters in the file's shape (a line end counted among them).
void WriteFile(const fs::path& path, std::size_t chars, Shape shape, Letters letters) {
    static const std::string_view kRecords[] = {"00112233445566778899AABBCCDDEEFF", "WWWWWWWWWWWWWWWW",
                                                "thequickbrownfoxjumpsoverthelazydog"};
    std::string text;
    text.reserve(chars);
    while (text.size() < chars)
        text += kRecords[letters];
    text.resize(chars);
    if (shape == kOneLineEnded) text.back() = '\n';
    if (shape == kManyLines)
        for (std::size_t at = 99; at < chars; at += 100)
            text[at] = '\n';
    std::ofstream(path, std::ios::binary) << text;
}

// What one lone run measured: seconds until shown (or refused), seconds a key took, whether it was refused.
struct Figures {
    double shown = 0, key = 0;
    int refused = 0, keyed = 0;
};

// The editor opened with the file; a user at the display waits for its text or its box, then types a key.
int OpenInEditor(const fs::path& path) {
    const std::wstring file = ax::FromPath(path);
    const std::string boxCaption = ax::WideToUtf8(g_pXmlGlobalObj->GetLanguageText(99));
    constexpr auto kBound = std::chrono::minutes(2);
    CTextEditor editor(nullptr, file);
    Figures figures;
    bool answered = false;
    const Clock::time_point start = Clock::now();
    std::thread user([&] {
        look::WaitUntil(
            [&] { return editor.IsWindowVisible() || !look::VisibleWindowId(boxCaption).empty(); },
            std::chrono::duration_cast<std::chrono::seconds>(kBound));
        const ax::ui::Edit field = editor.Item<ax::ui::Edit>(text_editor_ids::kEditor);
        // The field's text, inside its frame and scroll bars.
        const auto textArea = [&] {
            const ax::ui::Rect r = field.GetWindowRect();
            return ax::ui::Rect{r.left + 4, r.top + 4, r.right - 24, r.bottom - 24};
        };
        look::WaitUntil(
            [&] {
                figures.refused = !look::VisibleWindowId(boxCaption).empty();
                return figures.refused || bench::Screen().ShowsText(textArea());
            },
            std::chrono::duration_cast<std::chrono::seconds>(kBound));
        figures.shown = std::chrono::duration<double>(Clock::now() - start).count();
        if (figures.refused) {
            answered = look::AnswerBox(boxCaption);
        } else {
            const look::KeysAtLineEnd keys = look::TypeAtLineEnd(field, ax::WideToUtf8(file), 10);
            figures.key = keys.keySeconds;
            figures.keyed = keys.reached && keys.shown;
            answered = keys.keySeconds > 0;
        }
        ax::ui::GetBackend().Post([&] { editor.EndDialog(ax::ui::IDOK); });
    });
    editor.DoModal();
    user.join();
    std::printf("%f %f %d %d\n", figures.shown, figures.key, figures.refused, figures.keyed);
    return answered ? 0 : 1;
}

// The editor of the program installed beside the benchmark opens the file.
int OpenInstalled(int argc, char** argv, const fs::path& path) {
    const bench::Installation installation;
    ax::ui::wx::EndOnToolkitAssertion();
    if (!ax::ui::wx::Start(argc, argv)) return 2;
    const int code = OpenInEditor(path);
    ax::ui::wx::Stop();
    return code;
}

fs::path& Folder() {
    static fs::path folder;
    return folder;
}

// Opens the file of state.range(0) characters in the shape state.range(1) of the letters state.range(2) in a
// fresh process, as often as the benchmark asks.
void Open(benchmark::State& state) {
    const fs::path file = Folder() / ("text_" + std::to_string(state.range(0)) + "_" + std::to_string(state.range(1)) +
                                      "_" + std::to_string(state.range(2)) + ".xml");
    WriteFile(file, std::size_t(state.range(0)), Shape(state.range(1)), Letters(state.range(2)));
    Figures sum;
    for (auto _ : state) {
        const std::optional<std::string> out =
            bench::ChildOutput({"bench_text_editor", "--open", file.string()});
        Figures f;
        if (!out || std::sscanf(out->c_str(), "%lf %lf %d %d", &f.shown, &f.key, &f.refused, &f.keyed) != 4) {
            state.SkipWithError("the lone run failed");
            return;
        }
        state.SetIterationTime(f.shown);
        sum.key += f.key;
        sum.refused += f.refused;
        sum.keyed += f.keyed;
    }
    const double runs = double(state.iterations());
    state.counters["key_s"] = sum.key / runs;
    state.counters["refused"] = sum.refused / runs;
    state.counters["reached_keyed"] = sum.keyed / runs;
    static const char* const kShapes[] = {"one line", "one line ended", "lines of 100"};
    static const char* const kLetters[] = {"hexadecimal", "wide letters", "lower-case letters"};
    state.SetLabel(std::string(kShapes[state.range(1)]) + ", " + kLetters[state.range(2)]);
}
BENCHMARK(Open)
    ->ArgsProduct({{30000, 300000, 8000000}, {kOneLine, kOneLineEnded, kManyLines}, {kHex}})
    ->Args({CTextEditor::kMaxLineChars, kOneLine, kWide})
    ->Args({CTextEditor::kMaxLineChars, kOneLine, kLowerCase})
    ->Args({3000, kManyLines, kHex})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--open") return OpenInstalled(argc, argv, argv[2]);
    if (!std::getenv("DISPLAY")) bench::RunUnderVirtualDisplay(argv);
    benchmark::Initialize(&argc, argv);
    TempFolder temp;
    Folder() = temp.path();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
