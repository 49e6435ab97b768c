#include "app/MainWindowServices.h"

#include "app/Ardelux40Dlg.h"

void MainWindowServices::EnumerateEquipmentPorts(CArdelux40Dlg&) {
    // No ports are probed yet: the list keeps only its fixed entries.
    g_strPortList = L"";
    const std::shared_ptr<CComboBox> ports = g_PortCombo.Get();
    if (!ports) return;
    ports->ResetContent();
    ports->AddString(L"USB/RS232");
    ports->AddString(L"Ethernet");
    ports->SetCurSel(0);
}
