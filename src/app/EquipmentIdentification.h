#pragma once
// Identification of the instrument on a serial or USB port: its kind from the last port enumeration, the
// subfamily an RS-232 instrument names, the family record from the maker's server or else from
// Equipment.xml, then the basic details with the family's command set.
#include "app/EquipmentDetails.h"

#include <string>

class CArdelux40Dlg;

// The family look-up on the server ("family" with a family name, "RS232" with a subfamily name): the trimmed
// reply when it holds "fname", else empty (the reason is logged).
std::wstring CheckFamilyOnServer(const std::wstring& action, const std::wstring& value);
// The first record of a family look-up reply ("key=value" items joined by "&", records by "#").
FamilyRecord ParseFamilyReply(const std::wstring& reply);
// The Configuration of the first family of Equipment.xml whose FamilyName is `name`; all empty when none.
FamilyRecord ReadFamilyFromFile(const std::wstring& name);
// The subfamily name the instrument on E_ComPort gives to "*?NA" (command type 0) or "*?NAM" (1); "Error".
std::wstring QuerySubFamilyName();

// The Detect button's run on the detection thread: true when an equipment was identified.
bool Call_DetectMethod(CArdelux40Dlg& window);
