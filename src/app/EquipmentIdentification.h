#pragma once
// Identification of the instrument on a serial or USB port: its kind from the last port enumeration, the
// subfamily an RS-232 instrument names, the family record from the maker's server or else from
// Equipment.xml, then the basic details with the family's command set.
#include "app/EquipmentDetails.h"

#include <optional>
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
// The subfamily name the instrument on E_ComPort gives to one "*?NA", asked on a freshly opened port with
// command type 0 (the detections of the other windows); "ERR" when it gives none.
std::wstring QuerySubFamilyNameOnce();

// The family record of an instrument on a port of `kind` ("RS232" with the subfamily the instrument named, a
// family name, or empty for a port the last enumeration did not list): the server's first record, else the
// family's Configuration in Equipment.xml (all empty when neither knows it).
FamilyRecord FindFamilyRecord(const std::wstring& kind, const std::wstring& subfamily);
// The family's command type (kept in the record) and file format checked, then the basic details of the
// instrument on `port` read with the family's command set: kDetailsRead, kDetailsBootMode or kDetailsFailed;
// nothing, after box 355 and its log line, when the type or the format is not valid.
std::optional<int> ReadFamilyDetails(CArdelux40Dlg& window, const std::wstring& port, const FamilyRecord& family);

// The Detect button's run on the detection thread: true when an equipment was identified.
bool Call_DetectMethod(CArdelux40Dlg& window);
