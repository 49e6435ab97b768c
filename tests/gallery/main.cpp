// The gallery: opens every dialog template of the program in real windows, in English and in Castellano, and
// checks what the user would see: each control of the template is there, no control lies over another, every
// text fits its control, pictures show, and a picture of each dialog is saved (not part of the product).
//   ardelux_gallery <folder for the PNG files> [template id...]   (only those templates when ids are given)
//   ardelux_gallery --modal      runs one dialog modally while a worker writes it and a timer ends it
//   ardelux_gallery --faults     shows a dialog with one fault of each kind; each must be reported
// Exit code 0 when every dialog passes in both languages.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "Gallery.h"
#include "look/Look.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/DialogTemplate.h"
#include "ui/Resources.h"
#include "ui/TestTemplates.h"
#include "ui/wx/WxBackend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

using namespace ax;
using namespace ax::ui;

namespace {

// The program's background bitmap has a dark band along its top edge; a label's text on it cannot be read.
constexpr Colour kTopBand = RGB(0x1d, 0x3f, 0x73);

std::vector<std::string> TextsOnTheBand(const Dialog& dialog, const std::filesystem::path& png) {
    std::vector<std::string> faults;
    for (const Window& c : dialog.GetChildren()) {
        if (c.GetKind() != Kind::Label || !c.IsWindowVisible() || c.GetWindowText().empty()) continue;
        Rect r = c.GetWindowRect();
        dialog.ScreenToClient(r);
        if (wx::PictureColourBounds(png, kTopBand, r).right > 0)
            faults.push_back("control " + std::to_string(c.GetDlgCtrlID()) +
                             ": its text stands on the dark band along the window's top edge");
    }
    return faults;
}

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

// A dialog on the program's background bitmap.
class OnBackground : public Dialog {
public:
    using Dialog::Dialog;

protected:
    bool OnEraseBkgnd(DC& dc) override {
        dc.DrawBitmap(354, 0, 0);
        return true;
    }
};

// The checks themselves: a dialog with one fault of each kind must have each one reported (a combo box shows
// a value wider than its box, a label at the bottom is cut by the window's edge, a label at the top stands on
// the background's band), and so must a child dialog inside it (a combo box too narrow, a label cut by the
// edge of the window that holds the child).
int RunFaultProbe() {
    using test::Item;
    DialogTemplate t = test::Template(200, 120);
    TemplateItem picture = Item(11, kStaticClass, SS_BITMAP, 150, 10, 30, 30);
    picture.title = {9999, L""}; // no such bitmap
    t.items = {Item(10, kStaticClass, SS_LEFT, 10, 10, 30, 10, L"A label far wider than its room"),
               Item(12, kComboBoxClass, CBS_DROPDOWNLIST, 10, 30, 80, 60),
               Item(13, kEditClass, 0, 60, 36, 60, 14),
               Item(14, kButtonClass, 0, 10, 70, 24, 14, L"A native button's long text"),
               Item(15, kButtonClass, BS_OWNERDRAW, 100, 70, 30, 12, L"Unbreakable-flat-button-text"),
               Item(16, kComboBoxClass, CBS_DROPDOWNLIST, 140, 95, 40, 50),
               Item(17, kStaticClass, SS_LEFT, 10, 114, 100, 10, L"Please Wait"),
               Item(20, kStaticClass, SS_LEFT, 60, 0, 40, 8, L"TIPS:"), picture};
    DialogTemplate panel = test::Template(60, 30);
    panel.style = WS_CHILD | WS_VISIBLE | DS_SETFONT;
    panel.items = {Item(18, kComboBoxClass, CBS_DROPDOWNLIST, 2, 2, 20, 40),
                   Item(19, kStaticClass, SS_LEFT, 27, 2, 30, 8, L"Edge")};
    test::AddTemplates({{61900, t}, {61901, panel}});
    OnBackground probe(61900);
    probe.Create();
    Dialog inside(61901);
    inside.Create(61901, &probe);
    inside.MoveWindow(250, 150, 90, 49);
    for (ComboBox clipped : {probe.Item<ComboBox>(16), inside.Item<ComboBox>(18)}) {
        clipped.AddString(L"Terrestre(TER) and more");
        clipped.SetCurSel(0);
    }
    probe.ShowWindow(SW_SHOW);
    const TempFolder temp;
    const auto png = temp.path() / "probe.png";
    // Pictured once drawn, then measured.
    const bool pictured = look::PictureShowing(probe, png);
    std::string all;
    for (const std::string& fault : wx::LayoutFaults(probe))
        all += fault + "\n";
    if (pictured)
        for (const std::string& fault : TextsOnTheBand(probe, png))
            all += fault + "\n";
    std::printf("%s", all.c_str());
    const char* expected[] = {"control 10 \"A label", "control 12 overlaps control 13",
                              "control 14 \"A native", "control 15 \"Unbreakable",
                              "control 16 \"Terrestre(TER) and more\": its text",
                              "control 11 cannot show picture 9999",
                              "control 17 \"Please Wait\": its text at 15,185-",
                              "child dialog 61901: control 18 \"Terrestre(TER) and more\": its text takes",
                              "child dialog 61901: control 19 \"Edge\": its text at 41,3-",
                              "control 20: its text stands on the dark band"};
    int missing = 0;
    for (const char* fault : expected)
        if (all.find(fault) == std::string::npos) {
            std::fprintf(stderr, "gallery: the fault \"%s...\" was not reported\n", fault);
            ++missing;
        }
    return missing;
}

std::map<int, gallery::Factory>& Registry() {
    static std::map<int, gallery::Factory> registry;
    return registry;
}

// Opens, checks and pictures one template in the loaded language; returns the number of faults.
int Show(const ResourceEntry& e, const std::filesystem::path& folder, const std::string& language) {
    const std::string name = std::to_string(e.id) + "_" + std::string(e.name.begin(), e.name.end());
    const std::string shown = name + " (" + language + ")";
    auto t = ReadTemplate(e.bytes);
    auto dialog = gallery::Open(e.id);
    if (!t || !dialog->Create()) {
        std::fprintf(stderr, "gallery: %s does not open\n", shown.c_str());
        return 1;
    }
    int faults = 0;
    dialog->MoveWindow(40, 40, dialog->GetWindowRect().Width(), dialog->GetWindowRect().Height());
    dialog->ShowWindow(SW_SHOW);
    // Pictured once drawn (on a loaded machine the first paint may come late), then measured.
    const auto png = folder / (name + (language == "English" ? "" : "_" + language) + ".png");
    const bool saved = look::PictureShowing(*dialog, png);
    for (const TemplateItem& item : t->items) {
        bool found = false;
        for (const Window& c : dialog->GetChildren())
            found = found || (c.GetDlgCtrlID() == item.id && wx::HasPeer(c));
        if (!found) {
            std::fprintf(stderr, "gallery: %s lacks control %d\n", shown.c_str(), item.id);
            ++faults;
        }
    }
    for (const std::string& fault : wx::LayoutFaults(*dialog)) {
        std::fprintf(stderr, "gallery: %s: %s\n", shown.c_str(), fault.c_str());
        ++faults;
    }
    if (!saved) {
        std::fprintf(stderr, "gallery: no picture of %s, or a blank one\n", shown.c_str());
        ++faults;
    } else {
        std::printf("gallery: %s -> %s\n", shown.c_str(), png.string().c_str());
        for (const std::string& fault : TextsOnTheBand(*dialog, png)) {
            std::fprintf(stderr, "gallery: %s: %s\n", shown.c_str(), fault.c_str());
            ++faults;
        }
    }
    dialog->DestroyWindow();
    wx::Settle(50); // the toolkit deletes the window it hid; nothing waits on it
    return faults;
}

} // namespace

bool gallery::Register(int templateId, Factory make) {
    Registry()[templateId] = std::move(make);
    return true;
}

std::unique_ptr<Dialog> gallery::Open(int templateId) {
    const auto it = Registry().find(templateId);
    return it != Registry().end() ? it->second() : std::make_unique<Dialog>(templateId);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ardelux_gallery <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    if (!look::WaitUntil(look::DisplayAnswers) || !wx::Start(argc, argv)) {
        std::fprintf(stderr, "gallery: no display\n");
        return 1;
    }
    if (std::string(argv[1]) == "--modal" || std::string(argv[1]) == "--faults") {
        const int result = std::string(argv[1]) == "--modal" ? RunModalProbe() : RunFaultProbe();
        wx::Stop();
        return result;
    }
    // The installation beside the gallery (the build places the program's data there) and a data folder of
    // the gallery's own.
    TempFolder temp;
    std::filesystem::create_directories(temp.path() / "data");
    std::filesystem::copy_file(std::filesystem::path(ARDELUX_BIN) / "Client.xml",
                               temp.path() / "data" / "Client.xml");
    g_strProgramFolder = FromPath(ARDELUX_BIN);
    g_strDataFolder = FromPath(temp.path() / "data");
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    std::filesystem::create_directories(folder);
    std::set<int> only;
    for (int i = 2; i < argc; ++i)
        only.insert(std::atoi(argv[i]));
    int failures = 0, shown = 0;
    for (const char* language : {"English", "Castellano"}) {
        settings.LoadLanguage(std::wstring(language, language + std::strlen(language)));
        for (const ResourceEntry& e : Resources().Entries()) {
            if (e.type != ResourceType::Dialog || (!only.empty() && !only.count(e.id))) continue;
            failures += Show(e, folder, language);
            ++shown;
        }
    }
    wx::Stop();
    g_pXmlGlobalObj = nullptr;
    if (shown == 0) ++failures;
    std::printf("gallery: %d dialogs shown, %d faults\n", shown, failures);
    return failures ? 1 : 0;
}
