#pragma once
// The serial ports on which an instrument of the maker is attached: USB adapters whose ids belong to a
// family, and any other port whose instrument answers the presence command.
#include <string>

class CArdelux40Dlg;

// Fills both port selectors ("USB/RS232", the found ports in device order, "Ethernet"), g_strPortList and
// the window's DetectedPortCount. Leaves g_SerialPort open on the port whose probe succeeded last.
void EnumerateEquipmentPorts(CArdelux40Dlg& window);
// The family of a USB instance id ("USB\VID_xxxx&PID_xxxx\..."), or "Error". The id shared by many products
// is believed only when the instrument answers the presence command on `port`.
std::wstring MatchUsbFamily(const std::wstring& instanceId, const std::wstring& port);
