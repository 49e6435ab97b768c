/*
 * Finds out which equipment is on a port and shows its details in the main window.
 * Call_DetectMethod locks the controls and starts either a search of all ports through
 * Detection_Process or CommonEquipment_Detection on the chosen port. Detection gets the kind of
 * the port, asks an RS232 equipment for its subfamily, looks the family up on the server and then
 * in Equipment.xml, and lets ReadFamilyDetails choose the command set. The equipment record is
 * shared by all the steps, and the closing flag is tested between them so that a closing window is
 * left alone.
 */
#include "app/EquipmentIdentification.h"

#include "app/Ardelux40Dlg.h"
#include "app/FamilyCatalogue.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/Serial.h"
#include "platform/Text.h"
#include "server/Servlets.h"
#include "ui/CommonDialogs.h"

using namespace ax::ui;
using namespace main_ids;

namespace {

// The list entry that stands for a search instead of a port; Call_DetectMethod compares the
// selected text with it.
constexpr wchar_t kSearchAllPorts[] = L"USB/RS232";

bool Contains(const std::wstring& text, const wchar_t* word) {
    return text.find(word) != std::wstring::npos;
}

// The record's item of a server key or an Equipment.xml element.
struct FamilyItem {
    const wchar_t* key;
    const wchar_t* element;
    std::wstring FamilyRecord::*field;
};
// Drives both ParseFamilyReply and ReadFamilyFromFile, so a new family item needs its field and
// one row here to be read from either source.
constexpr FamilyItem kFamilyItems[] = {
    {L"fname", L"FamilyName", &FamilyRecord::fname},
    {L"fid", L"FamilyID", &FamilyRecord::fid},
    {L"fbaud", L"Baud", &FamilyRecord::fbaud},
    {L"fcname", L"Command", &FamilyRecord::fcname},
    {L"fcver", L"Version", &FamilyRecord::fcver},
    {L"fceid", L"EID", &FamilyRecord::fceid},
    {L"fformat", L"FileFormat", &FamilyRecord::fformat},
    {L"fcmdtype", L"CmdType", &FamilyRecord::fcmdtype},
    {L"frecovery", L"RecoveryFilePath", &FamilyRecord::frecovery},
    {L"fpatch", L"RecoveryFilePatch", &FamilyRecord::fpatch},
    {L"fbootflag", L"BootFlag", &FamilyRecord::fbootflag},
};

void SetLabels(CArdelux40Dlg& window) {
    // The four labels come from one copy of the record, so they describe the same equipment.
    const EquipmentRecord r = g_pXmlGlobalObj->Equipment();
    window.SetDlgItemText(kModelValue, r.E_Name);
    window.SetDlgItemText(kPortValue, r.E_ComPort);
    window.SetDlgItemText(kVersionValue, r.E_Version);
    window.SetDlgItemText(kSerialValue, r.E_SerialNo);
}

} // namespace

// Returns the reply only when it contains "fname"; not found, server error and no connection all
// give an empty text and differ only in the log.
std::wstring CheckFamilyOnServer(const std::wstring& action, const std::wstring& value) {
    WriteLog(L"Action =" + action + L" Value=" + LoggedName(value));
    const std::wstring reply = ax::Trim(ServletFamilyAction(action, value));
    if (Contains(reply, L"fname")) {
        WriteLog(L"Checking DB Server Result : " + LoggedName(reply));
        return reply;
    }
    if (Contains(reply, L"FAMILY_NOTFOUND"))
        WriteLog(L"Checking DB Result : " + LoggedName(reply));
    else if (Contains(reply, L"ServerError"))
        WriteLog(L"Checking DB Server Error in DB");
    else
        WriteLog(L"Checking DB Server Internet Connection Failed ");
    return L"";
}

FamilyRecord ParseFamilyReply(const std::wstring& reply) {
    FamilyRecord family;
    // Only the first record, up to "#", is used. "fname=A&fid=20#fname=B" gives the name "A" and
    // the id "20".
    const std::wstring first = reply.substr(0, reply.find(L'#'));
    const std::vector<std::wstring> items = SplitPieces(first, L'&');
    for (size_t i = 0; i < items.size() && i < 15; ++i) {
        const std::vector<std::wstring> parts = SplitPieces(items[i], L'=');
        if (parts.empty()) continue;
        // Unknown keys are skipped, and a key without a value sets its field to an empty text.
        for (const FamilyItem& item : kFamilyItems)
            if (parts[0] == item.key) family.*item.field = parts.size() > 1 ? parts[1] : L"";
    }
    return family;
}

FamilyRecord ReadFamilyFromFile(const std::wstring& name) {
    FamilyRecord family;
    const XmlTreeNode top = OpenEquipmentFile();
    for (int i = 0; i < top.ChildCount(); ++i) {
        const XmlTreeNode configuration = top.GetChildNode(i).GetChildNodeByName(L"Configuration");
        if (ChildText(configuration, L"FamilyName") != name) continue;
        WriteLog(L"Found family tag : " + LoggedName(name));
        for (const FamilyItem& item : kFamilyItems)
            family.*item.field = ChildText(configuration, item.element);
        // The first configuration with the name wins. If none matches, the record stays empty, and
        // ReadFamilyDetails refuses it for want of a valid file format.
        break;
    }
    return family;
}

std::wstring QuerySubFamilyName() {
    g_SerialPort.Close();
    const wchar_t* commands[] = {L"*?NA", L"*?NAM"};
    // The loop index is both the command type and the choice of command: type 0 asks "*?NA", type
    // 1 "*?NAM". The type is recorded before the query, and the one that got an answer remains in
    // the record.
    for (int type = 0; type < 2 && !g_bCloseRequested; ++type) {
        g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.CommandType = type; });
        const std::wstring answer = CEquipmentCommands().QueryEquipmentValue(commands[type]);
        WriteLog(L"Result for the command " + std::wstring(commands[type]) + L" : " + LoggedName(answer));
        if (answer != L"ERR") return answer;
        WriteLog(L"Error in geting subfamily name for the command :" + std::wstring(commands[type]));
    }
    // Also reached when the window closes between the tries, so the caller tests the closing flag
    // before treating this as a failure.
    return L"Error";
}

// Tries type 0 only and passes a failure on as "ERR", not as the "Error" of QuerySubFamilyName.
std::wstring QuerySubFamilyNameOnce() {
    g_SerialPort.Close();
    g_pXmlGlobalObj->UpdateEquipment([](EquipmentRecord& r) { r.CommandType = 0; });
    const std::wstring answer = CEquipmentCommands().QueryEquipmentValue(L"*?NA");
    WriteLog(L"*?NA result for Sub Family Name : " + LoggedName(answer));
    return answer;
}

// For RS232 the server is asked with the subfamily the equipment gave, for other kinds with the
// kind itself. An empty kind skips the server, and a reply without "fname=" falls back to the
// file.
FamilyRecord FindFamilyRecord(const std::wstring& kind, const std::wstring& subfamily) {
    std::wstring reply;
    if (kind == L"RS232")
        reply = ax::Trim(CheckFamilyOnServer(L"RS232", subfamily));
    else if (!kind.empty())
        reply = ax::Trim(CheckFamilyOnServer(L"family", kind));
    if (Contains(reply, L"fname=")) return ParseFamilyReply(reply);
    WriteLog(L"Start reading from Equipment.xml");
    return ReadFamilyFromFile(kind == L"RS232" ? GetSubFamilyName(subfamily) : kind);
}

// An empty result means the configuration is unusable and that ShowDetectionError has been called
// for it already; otherwise the value is the outcome of the basic-details read.
std::optional<int> ReadFamilyDetails(CArdelux40Dlg& window, const std::wstring& port,
                                     const FamilyRecord& family) {
    const int baud = ax::LeadingInt(family.fbaud);
    const int commandType = ax::LeadingInt(family.fcmdtype);
    g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.CommandType = commandType; });
    if (commandType < 0 || commandType > 2) {
        ShowDetectionError(window, 355);
        WriteLog(L"Invalid command type value in configuration file");
        return std::nullopt;
    }
    // The file format alone chooses the reader. Each reader then checks the command type against
    // its own set, so XML with type 0 is refused there.
    if (family.fformat == L"XML") return GetBasicDetails_Morven(window, port, baud, family);
    if (family.fformat == L"BINARY") return GetBasicDetails(window, port, baud, family);
    ShowDetectionError(window, 355);
    WriteLog(L"Invalid File format type value in configuration file : " + family.fformat);
    return std::nullopt;
}

bool CArdelux40Dlg::CommonEquipment_Detection(const std::wstring& port) {
    WriteLog(L"CommonEquipment_Detection Start");
    g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = port; });
    const std::wstring kind = GetFamilyPort(port);
    WriteLog(L"Port : " + port + L" Type : " + kind);
    std::wstring subfamily;
    // A closing window stops detection before each exchange with the equipment or the server.
    if (g_bCloseRequested) return false;
    if (kind == L"RS232") {
        subfamily = QuerySubFamilyName();
        if (g_bCloseRequested) return false;
        if (subfamily == L"Error") {
            WriteLog(L"Error in geting subfamily name");
            ShowDetectionError(*this, 357);
            ResetAndEnumeratePorts();
            return false;
        }
    }
    const FamilyRecord family = FindFamilyRecord(kind, subfamily);
    if (g_bCloseRequested) return false;
    const std::optional<int> result = ReadFamilyDetails(*this, port, family);
    // No box here for an empty result, since ReadFamilyDetails has dealt with it.
    if (!result || g_bCloseRequested) return false;
    if (*result == kDetailsRead) {
        g_pXmlGlobalObj->UpdateEquipment([](EquipmentRecord& r) {
            // An empty address and port -1 mark the equipment as connected by a serial port, the
            // same pair LogEquipmentDetails tests.
            r.E_TelnetIP.clear();
            r.TelnetPort = -1;
        });
        SetLabels(*this);
        WriteLog(L"Sucessfully displayed the label");
        WriteLog(L"CommonEquipment_Detection End");
        return true;
    }
    if (*result == kDetailsFailed) {
        ShowDetectionError(*this, 357);
        ResetAndEnumeratePorts();
        return false;
    }
    // Boot mode ends up here: the user has been asked where that was needed, so no error is shown,
    // but the equipment does not count as detected.
    WriteLog(L"CommonEquipment_Detection End");
    return false;
}

bool CArdelux40Dlg::Detection_Process() {
    WriteLog(L"Detection_Process method start");
    if (g_bCloseRequested) return false;
    m_portCombo.ResetContent();
    // Reset before the enumeration, so that the test below sees only what this search found.
    DetectedPortCount = 0;
    m_services->EnumerateEquipmentPorts(*this);
    if (g_bCloseRequested) return false;
    // Entry 1 is the port tried, the same entry Call_DetectMethod selects after a success; further
    // ports are not tried.
    if (DetectedPortCount != 0) return CommonEquipment_Detection(m_portCombo.GetLBText(1));
    WriteLog(L"No KORVAN equipment connected to the PC");
    MessageBox(this, Text(69) + L"\n" + Text(76), Text(101), MB_OK | MB_ICONINFORMATION);
    m_portCombo.SetCurSel(0);
    return false;
}

bool Call_DetectMethod(CArdelux40Dlg& window) {
    WriteLog(L"Call_DetectMethod start");
    // Holding the shared pointer keeps the combo box alive for the whole detection.
    const std::shared_ptr<CComboBox> portList = g_PortCombo.Get();
    if (!portList) return false;
    CComboBox& ports = *portList;
    const int selected = ports.GetCurSel();
    // Read before detection starts, since a search empties the list. Without a selection the entry
    // is empty and is treated as a port name.
    const std::wstring entry = selected >= 0 ? ports.GetLBText(selected) : L"";
    ports.EnableWindow(false);
    window.DisableMenuBar();
    window.DisableModeButtons();
    window.GetDlgItem(kDetect).EnableWindow(false);
    // Cleared up front, so that a failed detection does not leave the details of an earlier
    // equipment.
    window.ClearEquipmentRecord();
    bool found;
    if (entry == kSearchAllPorts) {
        g_bRedetectOnShow = false;
        WriteLog(L"Auto Detection Called ");
        found = window.Detection_Process();
        if (found) ports.SetCurSel(1);
    } else {
        WriteLog(L"Selected Com Port Detection called: " + entry);
        found = window.CommonEquipment_Detection(entry);
    }
    // The window is going: it is left as it is.
    if (g_bCloseRequested) return false;
    WriteLog(L"Close the Flashing thread");
    WriteLog(L"b_flash flag is set to false");
    // The flag is cleared before CloseTh_Flash is called, so the flashing is already switched off
    // by then.
    window.b_flash = false;
    window.CloseTh_Flash();
    ports.EnableWindow(true);
    WriteLog(L"Enable the Menu");
    window.EnableMenuBar();
    // These come back whatever the outcome, so that the user can try again; the two update buttons
    // below need a detected equipment.
    for (int id : {kDetect, kAdvancedUtilities, kRunQsxFile, kResourceUpdate})
        window.GetDlgItem(id).EnableWindow(true);
    window.SetDlgItemText(kStatusLine, L"");
    window.GetDlgItem(kStatusLine).UpdateWindow();
    if (found) {
        window.GetDlgItem(kAutomaticUpdate).EnableWindow(true);
        window.GetDlgItem(kManualUpdate).EnableWindow(true);
    }
    return found;
}
