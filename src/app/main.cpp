#include "app/StartUp.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/WinVersion.h"

#include <cstdio>
#include <memory>

int main() {
    WinVersionInfo versionDetection;
    auto settings = std::make_unique<Xml_GlobalObj>();
    g_pXmlGlobalObj = settings.get();
    // Until the main window exists the program ends after its start steps, and a start failure goes to
    // stderr.
    const bool started = StartProgram();
    if (!started) std::fprintf(stderr, "KORVAN: %ls\n", kFolderErrorText);
    g_pXmlGlobalObj = nullptr;
    return 0;
}
