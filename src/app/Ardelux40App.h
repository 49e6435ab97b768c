#pragma once
// The application object: the one settings object for the life of the process, the single-instance check, and
// the modal run of the main window.
#include "app/SingleInstance.h"
#include "ui/UnsavedWork.h"

#include <string>
#include <vector>

class CArdelux40App {
public:
    // Creates the one Xml_GlobalObj (g_pXmlGlobalObj), and gives the ui layer's own questions the program's
    // language.
    CArdelux40App();
    // Deletes it, unless a worker thread that outlived the close still runs (the process end then takes it).
    ~CArdelux40App();
    CArdelux40App(const CArdelux40App&) = delete;
    CArdelux40App& operator=(const CArdelux40App&) = delete;

    // A later start asks the running instance to raise its window and returns; the first runs the main window
    // until it closes. The ui backend is installed.
    void InitInstance(const std::vector<std::string>& arguments, SingleInstance& instance);
};

// The program's boxes for failures the foundation reports without a window of its own: an unreadable XML file
// (each text once per run) and a raw-byte log write that cannot open the log.
void InstallErrorBoxes();

// A text of the ui layer's own questions in the current language.
std::wstring LayerTextInLanguage(ax::ui::LayerText which);

// What the first instance does when a later start asks: raises the window ChooseWindowToRaise picks among its
// visible top-level windows (restored when minimised), then what runs modally (RestoreModalWindows). Runs on
// the ui thread.
void RaiseOwnWindow();
