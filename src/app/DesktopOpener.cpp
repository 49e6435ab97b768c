/*
 * Hands a path or an address to the desktop's opener on a worker thread and reports a failure in
 * an error box raised from that worker.
 */
#include "app/DesktopOpener.h"

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/WebPage.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"

#include <functional>

namespace {

constexpr int kWebPageNotOpened = 640;

// Runs `open` on `target` on a worker of `slot`; its failure shows the box of `failedText` and the target.
void OpenOnWorker(WorkerThread& slot, const std::wstring& target, int failedText,
                  std::function<bool(const std::wstring&)> open) {
    slot.Forget();
    // Both texts are fetched here, on the caller's thread, and the lambda holds everything by
    // value, since this call returns while the worker may still be waiting for the opener.
    slot.Start([target, open = std::move(open), failed = g_pXmlGlobalObj->GetLanguageText(failedText),
                caption = g_pXmlGlobalObj->GetLanguageText(99)] {
        if (!open(target))
            ax::ui::MessageBox(nullptr, failed + L"\n" + target, caption,
                               ax::ui::MB_OK | ax::ui::MB_ICONERROR);
    });
}

} // namespace

void OpenWithDesktop(WorkerThread& slot, const std::wstring& path, int failedText) {
    OpenOnWorker(slot, path, failedText, [](const std::wstring& file) {
        // Exit status 0 alone counts as opened.
        return ax::RunProgram({"xdg-open", ax::WideToUtf8(file)}) == 0;
    });
}

void OpenWebPage(WorkerThread& slot, const std::wstring& url) {
    OpenOnWorker(slot, url, kWebPageNotOpened, OpenInBrowser);
}
