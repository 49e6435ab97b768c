// The gallery: opens every dialog template of the program in real windows, checks that each control of the
// template is there, and saves a picture of each dialog (not part of the product).
//   ardelux_gallery <folder for the PNG files>
//   ardelux_gallery --modal      runs one dialog modally while a worker writes it and a timer ends it
// Exit code 0 when every dialog opened with all its controls and a picture that is not blank.
#include "app/AboutBox.h"
#include "app/Splash.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/DialogTemplate.h"
#include "ui/Resources.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using namespace ax;
using namespace ax::ui;

namespace {

// A modal run in real windows: a worker writes a label and posts a message, a timer ends the dialog once the
// message has arrived.
class ModalProbe : public Dialog {
public:
    ModalProbe() : Dialog(353) {}
    ~ModalProbe() override {
        if (worker_.joinable()) worker_.join();
    }
    std::atomic<int> ticks{0};
    bool posted = false;

protected:
    bool OnInitDialog() override {
        HandleMessage(WM_USER + 1, [this](WPARAM, LPARAM) {
            posted = true;
            return 0;
        });
        SetTimer(1, 50);
        worker_ = std::thread([this] {
            Label label = Item<Label>(3456);
            for (int i = 1; i <= 300; ++i)
                label.SetWindowText(L"step " + std::to_wstring(i));
            PostMessage(WM_USER + 1);
        });
        return true;
    }
    void OnTimer(int id) override {
        if (id == 1 && ++ticks >= 3 && posted) EndDialog(IDOK);
    }

private:
    std::thread worker_;
};

int RunModalProbe() {
    ModalProbe probe;
    const int result = probe.DoModal();
    const bool ok = result == IDOK && probe.posted && probe.ticks >= 3;
    std::printf("gallery: modal run ended with %d after %d ticks%s\n", result, probe.ticks.load(),
                ok ? "" : " (wrong)");
    return ok ? 0 : 1;
}

std::unique_ptr<Dialog> Open(int id) {
    switch (id) {
    case 293:
        return std::make_unique<app::Splash1>();
    case 300:
        return std::make_unique<app::CAbout>();
    default:
        return std::make_unique<Dialog>(id);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ardelux_gallery <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    if (!wx::Start(argc, argv)) {
        std::fprintf(stderr, "gallery: no display\n");
        return 1;
    }
    if (std::string(argv[1]) == "--modal") {
        const int result = RunModalProbe();
        wx::Stop();
        return result;
    }
    int failures = 0, shown = 0;
    std::filesystem::create_directories(folder);
    for (const ResourceEntry& e : Resources().Entries()) {
        if (e.type != ResourceType::Dialog) continue;
        auto t = ReadTemplate(e.bytes);
        const std::string name = std::to_string(e.id) + "_" + std::string(e.name.begin(), e.name.end());
        auto dialog = Open(e.id);
        if (!t || !dialog->Create()) {
            std::fprintf(stderr, "gallery: %s does not open\n", name.c_str());
            ++failures;
            continue;
        }
        dialog->MoveWindow(40, 40, dialog->GetWindowRect().Width(), dialog->GetWindowRect().Height());
        dialog->ShowWindow(SW_SHOW);
        wx::Settle(400);
        for (const TemplateItem& item : t->items) {
            bool found = false;
            for (const Window& c : dialog->GetChildren())
                found = found || (c.GetDlgCtrlID() == item.id && wx::HasPeer(c));
            if (!found) {
                std::fprintf(stderr, "gallery: %s lacks control %d\n", name.c_str(), item.id);
                ++failures;
            }
        }
        const auto png = folder / (name + ".png");
        // On a loaded machine the first paint may come late: a few tries before a picture counts as blank.
        bool saved = false;
        for (int tries = 0; tries < 20; ++tries) {
            saved = wx::SaveScreenshot(*dialog, png);
            if (saved && !wx::PictureLooksBlank(png)) break;
            wx::Settle(500);
        }
        if (!saved) {
            std::fprintf(stderr, "gallery: no picture of %s\n", name.c_str());
            ++failures;
        } else if (wx::PictureLooksBlank(png)) {
            std::fprintf(stderr, "gallery: the picture of %s is blank\n", name.c_str());
            ++failures;
        } else {
            std::printf("gallery: %s -> %s\n", name.c_str(), png.string().c_str());
            ++shown;
        }
        dialog->DestroyWindow();
        wx::Settle(50);
    }
    wx::Stop();
    if (shown == 0) ++failures;
    return failures ? 1 : 0;
}
