#include "app/StartUp.h"

#include "foundation/Folders.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/LogRotation.h"
#include "foundation/WinVersion.h"
#include "ui/Dialog.h"

using namespace ax::ui;

namespace {

class SplashWindow : public Dialog {
public:
    explicit SplashWindow(Window* parent) : Dialog(293, parent) {}

protected:
    bool OnInitDialog() override {
        SetTimer(1, 2000);
        return true;
    }
    void OnTimer(int id) override {
        if (id == 1) EndDialog(IDCANCEL);
    }
    void OnLButtonUp(Point) override { EndDialog(IDCANCEL); }
};

class AboutWindow : public Dialog {
public:
    explicit AboutWindow(Window* parent) : Dialog(300, parent) {}

protected:
    bool OnInitDialog() override {
        HandleCommand(1000, [this] { EndDialog(IDCANCEL); });
        return true;
    }
};

} // namespace

std::wstring StartBanner(const std::wstring& productName) {
    const std::wstring stars(63, L'*');
    return stars + L"\n\t" + std::wstring(11, L' ') + L"Ardelux4 Started Version " + kProgramVersion + L"(" +
           productName + L")\n" + stars;
}

bool StartProgram() {
    if (!InitFolders()) return false;
    GetWindowsName();
    RotateDailyLog();
    WriteLog(StartBanner(GetWindowsProductName()));
    return true;
}

void RunSplashScreen(Window* parent) {
    SplashWindow splash(parent);
    splash.DoModal();
}

void RunAboutBox(Window* parent) {
    AboutWindow about(parent);
    about.DoModal();
}
