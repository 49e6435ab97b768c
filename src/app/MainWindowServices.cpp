#include "app/MainWindowServices.h"

#include "app/Ardelux40Dlg.h"

void MainWindowServices::EnumerateEquipmentPorts(CArdelux40Dlg&) {
    // No ports are probed yet: the list keeps only its fixed entries.
    g_strPortList = L"";
    if (!g_PortCombo) return;
    g_PortCombo->ResetContent();
    g_PortCombo->AddString(L"USB/RS232");
    g_PortCombo->AddString(L"Ethernet");
    g_PortCombo->SetCurSel(0);
}
