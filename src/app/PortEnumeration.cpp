#include "app/PortEnumeration.h"

#include "app/Ardelux40Dlg.h"
#include "app/FamilyCatalogue.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/Serial.h"
#include "platform/DeviceListing.h"
#include "platform/Text.h"

#include <cwctype>
#include <optional>

namespace {

// Many products carry this converter id; only one family is believed on it, and only after a probe.
constexpr wchar_t kSharedUsbId[] = L"VID_0451&PID_3410";
constexpr wchar_t kSharedIdFamily[] = L"TALISKA-II";

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// Both port selectors (the tools host's exists only while that page does).
template <typename Action> void ForEachPortCombo(Action action) {
    for (const std::shared_ptr<CComboBox>& combo : {g_PortCombo.Get(), g_ToolsPortCombo.Get()})
        if (combo) action(*combo);
}

// "USB Serial Port (ttyUSB0)" -> "ttyUSB0": from the last "(" on, without parentheses.
std::wstring PortFromFriendlyName(const std::wstring& friendlyName) {
    const size_t open = friendlyName.rfind(L'(');
    std::wstring port;
    for (wchar_t c : friendlyName.substr(open == std::wstring::npos ? 0 : open))
        if (c != L'(' && c != L')') port += c;
    return port;
}

// The presence command on `port`: true when the instrument takes it with XOFF. The port stays open then.
bool AnswersPresence(const std::wstring& port, const std::wstring& logLine) {
    g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = port; });
    WriteLog(logLine + port);
    g_SerialPort.Close();
    CEquipmentCommands commands;
    commands.WriteCommand(L"*");
    return commands.WaitForXoff(10) == L"XOFF";
}

void AddFoundPort(CArdelux40Dlg& window, const std::wstring& port, const std::wstring& kind) {
    ++window.DetectedPortCount;
    ForEachPortCombo([&](CComboBox& combo) { combo.AddString(port); });
    const std::wstring list = g_strPortList.Get();
    g_strPortList = list + (list.empty() ? L"" : L",") + port + L"(" + kind + L")";
}

// The family of the first entry ("id$family#") of the USB id list whose whole id is `id`. An empty id, a part of
// an id or another enumerator's name may stand anywhere in the list, inside a family's name too.
std::optional<std::wstring> ListedFamily(const std::wstring& id) {
    if (id.empty()) return std::nullopt;
    for (const std::wstring& entry : SplitPieces(g_strFamilyUsbIds.Get(), L'#'))
        if (entry.find(L'$') == id.size() && entry.compare(0, id.size(), id) == 0) return entry.substr(id.size() + 1);
    return std::nullopt;
}

} // namespace

std::wstring MatchUsbFamily(const std::wstring& instanceId, const std::wstring& port) {
    WriteLog(L"Usb Driver Pid & Vid :" + instanceId + L" , Port Name :" + port);
    std::wstring id = instanceId;
    for (size_t at; (at = id.find(L"USB\\")) != std::wstring::npos;)
        id.erase(at, 4);
    id = id.substr(0, id.find(L'\\'));
    const std::optional<std::wstring> family = ListedFamily(id);
    if (!family) return L"Error";
    if (*family == kSharedIdFamily && id == kSharedUsbId &&
        !AnswersPresence(port,
                         L"Issuing NULL command to check whether a KORVAN(TALISKA-II,VID_0451&PID_3410) "
                         L"equipment is connected to the port : "))
        return L"Error";
    return *family;
}

void EnumerateEquipmentPorts(CArdelux40Dlg& window) {
    WriteLog(L"-----Getting COM Ports------");
    g_strPortList = L"";
    window.DetectedPortCount = 0;
    ForEachPortCombo([](CComboBox& combo) {
        combo.ResetContent();
        combo.AddString(L"USB/RS232");
    });
    WriteLog(L"Checking for KORVAN equipments connected to PC");
    // Every device the listing gives is a serial port; virtual terminals and empty legacy ports never
    // reach this loop.
    for (const ax::SerialPortDevice& device : ax::ListSerialPorts()) {
        if (g_bCloseRequested) break;
        const std::wstring friendlyName = ax::Trim(device.friendlyName);
        if (Upper(friendlyName).find(L"INTEL") != std::wstring::npos) continue;
        WriteLog(L"Before Trimming COM Port value : " + friendlyName);
        const std::wstring port = PortFromFriendlyName(friendlyName);
        WriteLog(L"After Trimming COM Port value : " + port);
        const std::wstring family = MatchUsbFamily(Upper(ax::Trim(device.instanceId)), port);
        if (family != L"Error") {
            AddFoundPort(window, port, family);
            WriteLog(L"KORVAN USB Equipment found -> Family Name :" + family + L" , Port :" + port);
            continue;
        }
        WriteLog(L"ELSE PART  NOT USB");
        if (AnswersPresence(
                port,
                L"Issuing NULL command to check whether a KORVAN equipment is connected to the port : ")) {
            WriteLog(L"KORVAN RS232 equipment found at port : " + port);
            AddFoundPort(window, port, L"RS232");
        } else {
            g_SerialPort.Close();
        }
    }
    ForEachPortCombo([](CComboBox& combo) {
        combo.AddString(L"Ethernet");
        combo.SetCurSel(0);
    });
    WriteLog(L"Listing conneted KORVAN Equipment in PC :" + g_strPortList.Get());
}
