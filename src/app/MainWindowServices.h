#pragma once
// What the main window asks of the subsystems above it: the server's checks, the family catalogue, equipment
// detection, and the dialogs of the tools. The main window calls these at the places its logic fixes; each
// subsystem fills in its part by deriving from this class and handing the object to the main window. The base
// does the least that keeps the window usable: no server, no detection.
#include <functional>
#include <string>

class CArdelux40Dlg;

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // Set-up chain: the per-family folder tree of the data folder (ui thread).
    virtual void CreateDataFolders(CArdelux40Dlg&) {}
    // Catalogue thread, in this order (worker thread; test g_bCloseRequested between requests).
    virtual void LoadFamilyCatalogue(CArdelux40Dlg&) {}
    virtual void GetMorvenResources(CArdelux40Dlg&, const std::wstring& /*family*/) {}
    virtual void GetFamilyUsbIds(CArdelux40Dlg&) {}
    virtual void StartupVersionCheck(CArdelux40Dlg&) {}

    // Equipment detection (worker thread): enumerates the ports into g_PortCombo and g_strPortList. The base
    // leaves the list as "USB/RS232", "Ethernet".
    virtual void EnumerateEquipmentPorts(CArdelux40Dlg&);
    // Detection run of the Detect button (worker thread, after the flashing label started); true when an
    // equipment was detected.
    virtual bool Call_DetectMethod(CArdelux40Dlg&) { return false; }
    // After a successful detection (worker thread).
    virtual void CheckReminderFile(CArdelux40Dlg&) {}
    // "Detect" with "Ethernet" chosen: the Ethernet dialog, modal (ui thread). It leaves "SUCCESS" in
    // g_strMode when it identified an equipment into the record.
    virtual void RunEthernetDialog(CArdelux40Dlg&) {}
    // After a successful Ethernet detection: the server's word on the equipment's firmware (worker thread).
    virtual void CheckFirmwareReminder(CArdelux40Dlg&) {}

    // "Check Software Updates" (worker thread).
    virtual void CheckSoftwareVersion(CArdelux40Dlg&) {}
    // Timer 15: the program update window, modeless, owned by the main window.
    virtual void OpenSoftwareUpdate(CArdelux40Dlg&, const std::wstring& /*reply*/) {}
    // "Technical / Service User Login" (ui thread, modal): logs the technician out after asking, or runs the
    // login dialog; true when a technician is logged in afterwards. The base only tells g_bServiceUser.
    virtual bool ServiceUserLogin(CArdelux40Dlg&);
    // "Automatic Update" after its checks: the availability check (worker thread).
    virtual void AvailabilityCheck(CArdelux40Dlg&) {}
    // "Manual Update": the stolen-equipment check (worker thread).
    virtual void StolenCheck(CArdelux40Dlg&) {}
    // Forgetting the detected equipment closes the Ethernet link's connection.
    virtual void CloseEthernetLink(CArdelux40Dlg&) {}

    // Help menu "EMail Log": the e-mail dialog (modal); its OK leaves the user's message in g_strMode.
    virtual void RunEmailDialog(CArdelux40Dlg&) {}
    // The log e-mail sender (worker thread).
    virtual void SendLogByEmail(CArdelux40Dlg&) {}
    // Tray "Open": the registered text editor on the file (modal; an empty file name opens an untitled
    // document).
    virtual void OpenTextEditor(CArdelux40Dlg& window, const std::wstring& file);
};

// The text editor comes from the tools subsystem above this layer; the program registers it at start.
using TextEditorTool = std::function<void(CArdelux40Dlg&, const std::wstring& file)>;
void RegisterTextEditorTool(TextEditorTool tool);
