#include "app/DesktopOpener.h"

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"

void OpenWithDesktop(WorkerThread& slot, const std::wstring& path, int failedText) {
    slot.Forget();
    slot.Start([path, failed = g_pXmlGlobalObj->GetLanguageText(failedText),
                caption = g_pXmlGlobalObj->GetLanguageText(99)] {
        if (ax::RunProgram({"xdg-open", ax::WideToUtf8(path)}) != 0)
            ax::ui::MessageBox(nullptr, failed + L"\n" + path, caption, ax::ui::MB_OK | ax::ui::MB_ICONERROR);
    });
}
