// The gallery: opens every dialog template of the program in real windows, checks that each control of the
// template is there, and saves a picture of each dialog (not part of the product).
//   ardelux_gallery <folder for the PNG files>
// Exit code 0 when every dialog opened with all its controls and a picture that is not blank.
#include "app/AboutBox.h"
#include "app/Splash.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/DialogTemplate.h"
#include "ui/Resources.h"
#include "ui/wx/WxBackend.h"

#include <cstdio>
#include <filesystem>
#include <memory>

using namespace ax;
using namespace ax::ui;

namespace {

// The Ethernet dialog's look until its own class lands: background, label colours and fonts, hidden port.
class EthernetPreview : public Dialog {
public:
    EthernetPreview() : Dialog(353) {}

protected:
    bool OnInitDialog() override {
        SetIcon(128, true);
        auto label = [&](int id, Colour colour, int height) {
            Label l = Item<Label>(id);
            l.SetTextColor(colour);
            l.SetFont(L"Arial", height, 700);
            l.SetTransparent();
        };
        label(3856, RGB(0, 0, 225), 20);
        label(3853, RGB(0, 0, 0), 14);
        label(3491, RGB(0, 0, 0), 14);
        label(3934, RGB(176, 23, 31), 12);
        label(3935, RGB(176, 23, 31), 12);
        label(3456, RGB(0, 0, 225), 16);
        SetDlgItemText(3934, L"Please enter the IP address");
        SetDlgItemText(3456, L"Please wait...");
        Item<IpAddressCtrl>(3872).SetAddress(192, 168, 1, 20);
        return true;
    }
    bool OnEraseBkgnd(DC& dc) override {
        dc.DrawBitmap(370, 0, 0);
        return true;
    }
};

std::unique_ptr<Dialog> Open(int id) {
    switch (id) {
    case 293:
        return std::make_unique<app::Splash1>();
    case 300:
        return std::make_unique<app::CAbout>();
    case 353:
        return std::make_unique<EthernetPreview>();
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
    std::filesystem::create_directories(folder);
    if (!wx::Start(argc, argv)) {
        std::fprintf(stderr, "gallery: no display\n");
        return 1;
    }
    int failures = 0, shown = 0;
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
        if (!wx::SaveScreenshot(*dialog, png)) {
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
