#pragma once
// The main window's services of equipment detection: the family catalogue and its lists, the data folder
// tree, port enumeration and identification. The server's checks come from the base.
#include "app/ServerServices.h"

class DetectionServices : public ServerServices {
public:
    using ServerServices::ServerServices;

    void CreateDataFolders(CArdelux40Dlg& window) override;
    void LoadFamilyCatalogue(CArdelux40Dlg& window) override;
    void GetMorvenResources(CArdelux40Dlg& window, const std::wstring& family) override;
    void GetFamilyUsbIds(CArdelux40Dlg& window) override;
    void EnumerateEquipmentPorts(CArdelux40Dlg& window) override;
    bool Call_DetectMethod(CArdelux40Dlg& window) override;
    void RunEthernetDialog(CArdelux40Dlg& window) override;
    void CheckFirmwareReminder(CArdelux40Dlg& window) override;
    void CloseEthernetLink(CArdelux40Dlg& window) override;
};
