/*
 * Connects the main window's virtual detection services to the free functions, the dialog and the
 * socket that do the work, adding no logic or state of its own.
 */
#include "app/DetectionServices.h"

#include "app/Ardelux40Dlg.h"
#include "app/EquipmentIdentification.h"
#include "app/FamilyCatalogue.h"
#include "app/FolderTree.h"
#include "app/PortEnumeration.h"
#include "app/TelnetDlg.h"
#include "link/TelnetSocket.h"

void DetectionServices::CreateDataFolders(CArdelux40Dlg& window) {
    ::CreateDataFolders(g_strDataFolder.Get(), window.CatalogueFromServer);
}

// The leading :: picks the free function; without it the name would find this member again and the
// call would recurse without end.
void DetectionServices::LoadFamilyCatalogue(CArdelux40Dlg& window) {
    ::LoadFamilyCatalogue(window);
}

void DetectionServices::GetMorvenResources(CArdelux40Dlg&, const std::wstring& family) {
    ::GetMorvenResources(family);
}

void DetectionServices::GetFamilyUsbIds(CArdelux40Dlg&) {
    ::GetFamilyUsbIds();
}

void DetectionServices::EnumerateEquipmentPorts(CArdelux40Dlg& window) {
    ::EnumerateEquipmentPorts(window);
}

bool DetectionServices::Call_DetectMethod(CArdelux40Dlg& window) {
    return ::Call_DetectMethod(window);
}

void DetectionServices::RunEthernetDialog(CArdelux40Dlg&) {
    TelnetDlg dialog(nullptr);
    // DoModal returns only once the dialog is closed, so the caller waits here.
    dialog.DoModal();
}

void DetectionServices::CheckFirmwareReminder(CArdelux40Dlg&) {
    ::CheckFirmwareReminder(*this);
}

void DetectionServices::CloseEthernetLink(CArdelux40Dlg&) {
    g_TelnetSocket.Close();
}
