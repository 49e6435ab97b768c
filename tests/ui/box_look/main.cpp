// The box promises of BoxPromises.h kept by the toolkit's boxes, framed by jwm: for each row a box is shown
// from a worker, as the program's threads show theirs, xdotool presses Escape on it once it has the keys and
// then clicks the close button of its frame; a box that stood both is answered with the key of a button.
//   box_look
// Exit code 0 when every promise was kept; otherwise one line for each promise broken.
#include "BoxPromises.h"
#include "look/Ending.h"
#include "look/Gtk.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "look/TableProgram.h"
#include "look/WindowManager.h"
#include "ui/CommonDialogs.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <unistd.h>

using namespace ax::ui;
using namespace ax::ui::test::boxes;
using namespace std::chrono_literals;

namespace {

// The shown box's X id once it has the keys; empty when it did not come up.
std::string ShownBox(const std::string& title) {
    std::string id;
    if (!look::WaitUntil([&] { return !(id = look::VisibleWindowId(title)).empty(); }, 20s)) return "";
    return look::GiveKeys(id) ? id : "";
}

// Whether `answer` came with `expected` (nothing: the box stays and no answer comes). What went wrong, or
// empty.
std::string Outcome(std::future<int>& answer, const std::string& title, std::optional<int> expected,
                    const char* how) {
    if (expected) {
        if (answer.wait_for(20s) != std::future_status::ready) return std::string(how) + " left the box open";
        if (const int got = answer.get(); got != *expected)
            return std::string(how) + " answered " + std::to_string(got) + ", not " +
                   std::to_string(*expected);
        return "";
    }
    look::TimeForWhatMustNotComeUnderBox();
    if (answer.wait_for(0s) == std::future_status::ready)
        return std::string(how) + " answered " + std::to_string(answer.get()) + " on a box without Cancel";
    if (look::VisibleWindowId(title).empty()) return std::string(how) + " closed the box without an answer";
    return "";
}

// One way of dismissing (Escape or the close button) tried on a box of the row; what went wrong, or empty.
std::string Dismiss(const BoxPromise& p, bool escape) {
    // A title xdotool's search takes letter for letter.
    const std::string title = "Box " + std::to_string(&p - kBoxPromises) + (escape ? " Escape" : " close");
    std::future<int> answer = std::async(std::launch::async, [&] {
        return MessageBox(nullptr, L"Is nothing lost?", std::wstring(title.begin(), title.end()), p.flags);
    });
    const std::string id = ShownBox(title);
    const auto tried = [&]() -> std::string {
        if (id.empty()) return "the box did not come up with the keys";
        if (escape ? !look::Xdotool({"key", "Escape"}) : !look::ClickCloseButton(id))
            return "xdotool could not press or click";
        if (std::string fault = Outcome(answer, title, p.dismissed, escape ? "Escape" : "the close button");
            !fault.empty())
            return fault;
        if (p.dismissed) return "";
        // The box that stood it is answered by a button: the key of No or Retry.
        if (!look::GiveKeys(id) ||
            !look::Xdotool({"key", (p.flags & MB_TYPEMASK) == MB_YESNO ? "alt+n" : "alt+r"}))
            return "xdotool could not press the button's key";
        return Outcome(answer, title, ButtonAnswer(p.flags), "the button's key");
    };
    const std::string fault = tried();
    // A box left open is answered with its default button, so that the next row runs.
    while (answer.valid() && answer.wait_for(0s) != std::future_status::ready && look::GiveKeys(id) &&
           look::Xdotool({"key", "Return"}))
        answer.wait_for(5s);
    return fault;
}

std::string Session() {
    std::string broken;
    for (const BoxPromise& p : kBoxPromises)
        for (bool escape : {true, false})
            if (std::string fault = Dismiss(p, escape); !fault.empty())
                broken += std::string(p.name) + " box, " + (escape ? "Escape" : "close button") + ": " +
                          fault + "\n";
    return broken;
}

} // namespace

int main(int argc, char** argv) {
    return look::CheckUnderWindowManager(
        "box_look", argc, argv,
        [](const std::filesystem::path&) { return look::AsUser<std::string>(Session); }, "promises broken:",
        "Escape and the close button kept " + std::to_string(std::size(kBoxPromises)) + " box promises");
}
