/*
 * Supplies the default behaviour for services that no subclass overrides. The port list is reset
 * to its fixed entries, and opening the editor forwards to a registered callback kept under a
 * mutex.
 */
#include "app/MainWindowServices.h"

#include "app/Ardelux40Dlg.h"
#include "foundation/Globals.h"

#include <mutex>

namespace {
std::mutex g_toolLock;
TextEditorTool g_textEditor;
} // namespace

void RegisterTextEditorTool(TextEditorTool tool) {
    std::lock_guard lock(g_toolLock);
    g_textEditor = std::move(tool);
}

bool MainWindowServices::ServiceUserLogin(CArdelux40Dlg&) { return g_bServiceUser; }

void MainWindowServices::OpenTextEditor(CArdelux40Dlg& window, const std::wstring& file) {
    TextEditorTool tool;
    {
        // Only the copy is made under the lock. The editor is modal, so calling it with the lock
        // held would block any registration until it closes.
        std::lock_guard lock(g_toolLock);
        tool = g_textEditor;
    }
    if (tool) tool(window, file);
}

void MainWindowServices::EnumerateEquipmentPorts(CArdelux40Dlg&) {
    // No ports are probed yet: the list keeps only its fixed entries.
    g_strPortList = L"";
    // The shared pointer keeps the combo box alive during the refill. With no combo box, only the
    // port string is cleared.
    const std::shared_ptr<CComboBox> ports = g_PortCombo.Get();
    if (!ports) return;
    ports->ResetContent();
    ports->AddString(L"USB/RS232");
    ports->AddString(L"Ethernet");
    ports->SetCurSel(0);
}
