/*
 * Runs the program as a single instance: the first one shows the main dialog until it closes,
 * while a later one only asks the first to raise its window and then returns. The constructor
 * creates the global object before it registers the text function, which reads its language texts
 * from that object. Raise requests that come in while the dialog runs are handed to the UI thread.
 */
#include "app/Ardelux40App.h"

#include "app/Ardelux40Dlg.h"
#include "app/DetectionServices.h"
#include "app/WindowPosition.h"
#include "app/WorkerThread.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/XmlDocument.h"
#include "ui/Backend.h"
#include "ui/CommonDialogs.h"
#include "ui/UnsavedWork.h"

#include <memory>
#include <mutex>
#include <set>

using namespace ax::ui;

CArdelux40App::CArdelux40App() {
    g_pXmlGlobalObj = new Xml_GlobalObj();
    SetLayerTexts(LayerTextInLanguage);
}

CArdelux40App::~CArdelux40App() {
    // Worker threads still running may use the global object, so it is then left in place.
    if (WorkerThread::RunningCount() > 0) return;
    delete g_pXmlGlobalObj;
    g_pXmlGlobalObj = nullptr;
}

std::wstring LayerTextInLanguage(LayerText which) {
    switch (which) {
    case LayerText::TypedTextQuestion:
        return g_pXmlGlobalObj->GetLanguageText(696);
    case LayerText::TypedTextCaption:
        return g_pXmlGlobalObj->GetLanguageText(74);
    case LayerText::ReplaceQuestion:
        return g_pXmlGlobalObj->GetLanguageText(552);
    case LayerText::ReplaceCaption:
        return g_pXmlGlobalObj->GetLanguageText(697);
    }
    return {};
}

void RaiseOwnWindow() {
    std::vector<std::wstring> titles;
    for (const Window& window : TopLevelWindows())
        if (window.IsWindowVisible()) titles.push_back(window.GetWindowText());
    Window target = FindWindow(ChooseWindowToRaise(titles));
    if (!target) return;
    // A window hidden in the notification area comes back as the icon's double click brings it.
    if (titles.empty() && g_bHiddenInTray && !target.IsWindowVisible()) {
        target.PostMessage(kTrayMessage, 0, WM_LBUTTONDBLCLK);
        return;
    }
    target.SetForegroundWindow();
    if (target.IsIconic()) target.ShowWindow(SW_RESTORE);
    RestoreModalWindows();
}

void InstallErrorBoxes() {
    // Settings are read from their files at every use: a missing or broken file would otherwise give its box
    // at each read, dozens in one start.
    SetXmlErrorBoxHandler([shown = std::make_shared<std::pair<std::mutex, std::set<std::wstring>>>()](
                              const std::wstring& text, const std::wstring& caption) {
        {
            // The lock covers only the set and is released before the box opens; otherwise a
            // thread with another error would wait until the user answers. insert reports false
            // for a text already shown.
            std::lock_guard lock(shown->first);
            if (!shown->second.insert(text).second) return;
        }
        MessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR | MB_TOPMOST);
    });
    SetLogBytesFailureHandler([] {
        MessageBox(nullptr, g_pXmlGlobalObj->GetLanguageText(354), g_pXmlGlobalObj->GetLanguageText(99),
                   MB_OK | MB_ICONERROR);
    });
}

void CArdelux40App::InitInstance(const std::vector<std::string>& arguments, SingleInstance& instance) {
    if (!instance.Acquire()) {
        instance.AskRunningInstanceToRaise();
        return;
    }
    SetAppTitle(kMainWindowTitle);
    InstallErrorBoxes();
    if (CommandLineAsksHidden(arguments)) g_bStartHidden = true;
    CArdelux40Dlg dialog;
    // Declared after the dialog it refers to, so it is destroyed first.
    DetectionServices services(dialog);
    dialog.SetServices(&services);
    instance.ListenForRaise([] { RunOnUiThread(RaiseOwnWindow); });
    dialog.DoModal();
    // Listening ends before the services and the dialog are destroyed.
    instance.StopListening();
}
