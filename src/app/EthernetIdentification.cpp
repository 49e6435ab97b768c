// Identification of an instrument on the Ethernet link: its name, its family record (server, else
// Equipment.xml) and its basic details, into the equipment record.
#include "app/EquipmentDetails.h"
#include "app/EquipmentIdentification.h"
#include "app/FamilyCatalogue.h"
#include "app/TelnetDlg.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/Serial.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"

#include <cwchar>
#include <optional>

using namespace ax::ui;

namespace {

// Reads the text from the shared settings object without a null check, so g_pXmlGlobalObj must
// exist before an identification starts.
std::wstring LanguageText(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// A box of the identification, unless the dialog was cancelled meanwhile.
void Box(const EthernetAttempt& attempt, const std::wstring& text, int caption, unsigned flags) {
    // The stop flag is read as the box is about to open, so callers can ask for a box without
    // testing it themselves.
    if (!attempt.Stopped()) MessageBox(&attempt.owner, text, LanguageText(caption), MB_OK | flags);
}

// Changes the equipment record unless the attempt is stopped.
void Update(EthernetAttempt& attempt, const std::function<void(EquipmentRecord&)>& change) {
    attempt.Commit([&] { g_pXmlGlobalObj->UpdateEquipment(change); });
}

// Puts the attempt's address and port in the shared record. OpenEquipmentPort takes no arguments,
// so both places that open a link call this first.
void SetLink(EthernetAttempt& attempt) {
    Update(attempt, [&](EquipmentRecord& r) {
        r.E_TelnetIP = attempt.address;
        r.TelnetPort = attempt.port;
    });
}

// One query of the details: "Sending the <kind> command :" logged first; "ERR" logs the failure, empties the
// record and gives nothing; else the answer is logged after `shown`.
std::optional<std::wstring> AskDetail(EthernetAttempt& attempt, CEquipmentCommands_Telnet& link,
                                      const wchar_t* kind,
                                      const std::wstring& command, const wchar_t* failure,
                                      const wchar_t* shown, bool trimmed = false) {
    WriteLog(L"Sending the " + std::wstring(kind) + L" command :" + command);
    std::wstring answer = link.QueryEquipmentValue(command);
    // Trimming comes before the comparison with "ERR", so a padded "ERR" counts as a failure only
    // for callers that pass `trimmed`.
    if (trimmed) answer = ax::Trim(answer);
    if (answer == L"ERR") {
        WriteLog(L" Error while getting the equipment " + std::wstring(failure));
        // The reset also drops the link address and command type stored earlier. A caller that
        // gets nothing back has to stop, or set them again before another query.
        TelnetDlg::ResetEquipmentRecord(attempt);
        return std::nullopt;
    }
    WriteLog(shown + LoggedName(answer));
    return answer;
}

// The family record of the subfamily `name`: from the server's reply, else from Equipment.xml.
bool FamilyForSubfamily(const std::wstring& name, FamilyRecord& family) {
    // The server is asked with the subfamily itself. The file is searched in two steps:
    // GetSubFamilyName turns the subfamily into its family name, then the loop finds the family
    // that carries it. `family` is left untouched when the result is false.
    const std::wstring reply = ax::Trim(CheckFamilyOnServer(L"RS232", name));
    if (reply.find(L"fname=") != std::wstring::npos) {
        family = ParseFamilyReply(reply);
        return true;
    }
    WriteLog(L"Start reading Equipment.xml :" + LoggedName(name));
    const XmlTreeNode top = OpenEquipmentFile();
    // Gives "Error" when no family lists the subfamily. That text then matches no ordinary
    // FamilyName, so the loop runs through and the function returns false.
    const std::wstring wanted = GetSubFamilyName(name);
    for (int i = 0; i < top.ChildCount(); ++i) {
        const XmlTreeNode configuration = top.GetChildNode(i).GetChildNodeByName(L"Configuration");
        const std::wstring familyName = ChildText(configuration, L"FamilyName");
        WriteLog(LoggedName(familyName));
        // The comparison is exact and the first match ends the search, so a second family of the
        // same name is not looked at.
        if (familyName != wanted) continue;
        family = ReadFamilyFromFile(familyName);
        return true;
    }
    WriteLog(L"Sub Family not found in Equipment.xml file : ");
    return false;
}

} // namespace

void TelnetDlg::ResetEquipmentRecord(EthernetAttempt& attempt) {
    attempt.Commit([] { g_pXmlGlobalObj->ClearEquipmentRecord(); });
}

// Asks for the name over a connection of its own, before the family is known. An empty result
// stands for a stopped attempt, a failed connection, a failed query or an instrument in boot mode;
// the caller ends the detection on all of them.
std::wstring TelnetDlg::CheckBootMode_Telnet(EthernetAttempt& attempt) {
    CEquipmentCommands_Telnet link;
    SetLink(attempt);
    // The connection outlives a single link object, so one left from an earlier step is closed
    // before a new one is opened.
    link.ClosePort();
    // A non-zero command type drops the four-character echo of the name answer.
    Update(attempt, [](EquipmentRecord& r) { r.CommandType = 2; });
    if (!link.OpenEquipmentPort()) {
        WriteLog(L"Error in connecting TELNET");
        Box(attempt, LanguageText(590), 99, MB_ICONERROR);
        ResetEquipmentRecord(attempt);
        return L"";
    }
    // Opening the port can take a while, so the stop flag is read again before anything is sent.
    if (attempt.Stopped()) return L"";
    const auto asked = AskDetail(attempt, link, L"NAME", L"*?NAM", L"name", L" Equipment Name : ");
    // AskDetail has already logged the failure and emptied the record.
    if (!asked) return L"";
    const std::wstring& answer = *asked;
    WriteLog(L"Check BootMode ");
    if (answer.find(L"BOOT SYSTEM") != std::wstring::npos) {
        WriteLog(L"Equipment is in BOOT mode : " + LoggedName(answer));
        return L"";
    }
    WriteLog(L"Equipment is in Normal mode : " + LoggedName(answer));
    return answer;
}

// Runs the identification in a fixed order: name, family record, command type, a new connection,
// then the details. The name has to come first because the family look-up is keyed on it, and the
// family supplies the commands for the rest. The outcome of the details step goes to g_strMode as
// well as to the return value.
bool TelnetDlg::CommonEquipment_Detection(EthernetAttempt& attempt) {
    WriteLog(L"CommonEquipment_Detection -> start to get the equipment basic details");
    const std::wstring name = ax::Trim(CheckBootMode_Telnet(attempt));
    if (name.empty() || attempt.Stopped()) return false;
    WriteLog(L"Sub Family Name :" + LoggedName(name));

    FamilyRecord family;
    if (!FamilyForSubfamily(name, family)) {
        // The serial detection's box for a family found nowhere: without it the dialog would simply stay.
        Box(attempt, LanguageText(355), 99, MB_ICONERROR);
        return false;
    }
    if (attempt.Stopped()) return false;

    const int commandType = ax::LeadingInt(family.fcmdtype);
    Update(attempt, [&](EquipmentRecord& r) { r.CommandType = commandType; });
    // Command types 0, 1 and 2 are accepted. A family with type 3, for example, ends here with box
    // 355 and no second connection.
    if (commandType < 0 || commandType > 2) {
        Box(attempt, LanguageText(355), 99, MB_ICONERROR);
        WriteLog(L"Invalid command type value in configuration file\n -------CommonEquipment_Detection() end "
                 L"----------");
        return false;
    }

    CEquipmentCommands_Telnet link;
    SetLink(attempt);
    // The name was asked with command type 2. The link is closed and opened again now that the
    // record holds the family's own type.
    link.ClosePort();
    if (!link.OpenEquipmentPort()) {
        WriteLog(L"Error in connecting TELNET");
        Box(attempt, LanguageText(590), 99, MB_ICONERROR);
        ResetEquipmentRecord(attempt);
        return false;
    }
    if (attempt.Stopped()) return false;

    WriteLog(L"********* Start GetBasicDetails ************");
    const int result = GetBasicDetails_Telnet(attempt, family);
    WriteLog(L"********* End   GetBasicDetails ************");
    if (attempt.Stopped()) return false;
    if (result == kDetailsRead) {
        // Commit reports whether the change was made. If the attempt was stopped since the test
        // above, the success is neither logged nor shown.
        if (!attempt.Commit([] { g_strMode = L"SUCCESS"; })) return false;
        LogEquipmentDetails();
        Box(attempt, LanguageText(591), 101, MB_ICONINFORMATION);
        // The record now describes the instrument on the Ethernet link, so a serial port still
        // open is released.
        if (g_SerialPort.IsOpen()) g_SerialPort.Close();
        return true;
    }
    // The record keeps what GetBasicDetails_Telnet stored for boot mode; unlike the failure below,
    // the address and port are not cleared.
    if (result == kDetailsBootMode) {
        attempt.Commit([] { g_strMode = L"ERROR2"; });
        Box(attempt, LanguageText(75) + L"\n" + LanguageText(76), 101, MB_ICONQUESTION);
        return false;
    }
    attempt.Commit([] { g_strMode = L"ERROR3"; });
    Box(attempt, LanguageText(357), 99, MB_ICONERROR);
    // An empty address and port -1 leave the record without a link target after the failure.
    Update(attempt, [](EquipmentRecord& r) {
        r.E_TelnetIP.clear();
        r.TelnetPort = -1;
    });
    return false;
}

// Asks name, ID, version and serial number in turn and keeps the answers in local variables. The
// record receives them only after the last one succeeds, so a failure halfway leaves no mixture of
// two instruments. Boot mode is the exception and stores its own values at once.
int TelnetDlg::GetBasicDetails_Telnet(EthernetAttempt& attempt, const FamilyRecord& family) {
    // This object never opens a port. Its queries use the connection that
    // CommonEquipment_Detection opened through another link object, so that call has to come
    // first.
    CEquipmentCommands_Telnet link;
    WriteLog(L"GetBasicDetails_Telnet() -> Start ");
    const auto askedName = AskDetail(attempt, link, L"NAME", family.fcname, L"name", L" Equipment Name : ", true);
    if (!askedName) return kDetailsFailed;
    const std::wstring& name = *askedName;
    WriteLog(L"Check BootMode ");
    if (name.find(L"BOOT SYSTEM") != std::wstring::npos) {
        WriteLog(L"Equipment is in BOOT mode : " + LoggedName(name));
        // In boot mode E_SerialNo receives the family's `frecovery` value, not a serial number
        // read from the instrument.
        Update(attempt, [&](EquipmentRecord& r) {
            r.CommandType = ax::LeadingInt(family.fcmdtype);
            r.E_Name = name;
            r.E_SerialNo = family.frecovery;
        });
        LogBootWindow(name);
        return kDetailsBootMode;
    }
    WriteLog(L"Equipment is in Normal mode : " + LoggedName(name));
    if (attempt.Stopped()) return kDetailsFailed;
    // The service access of the Morven form, whatever the family's command type; its answer does not count.
    SendAccessCommand(link, 2);

    if (attempt.Stopped()) return kDetailsFailed;
    const auto id = AskDetail(attempt, link, L"ID", family.fceid, L"ID details", L" Equipment ID No. : ");
    if (!id) return kDetailsFailed;
    const int32_t equipmentId = ReadIdentification(*id).equipmentId;

    if (attempt.Stopped()) return kDetailsFailed;
    const auto askedVersion = AskDetail(attempt, link, L"VERSION", family.fcver, L"version", L" Equipment version : ");
    if (!askedVersion) return kDetailsFailed;
    const std::wstring version = ReadEthernetVersion(*askedVersion);

    if (attempt.Stopped()) return kDetailsFailed;
    // This command is fixed text, while the name, ID and version commands come from the family
    // record. It bypasses AskDetail because its failure branch has steps of its own.
    std::wstring serial = link.QueryEquipmentValue(L"*?EQUIPMENT SN");
    if (serial == L"ERR") {
        WriteLog(L"Error while getting the equipment serial no");
        Update(attempt, [](EquipmentRecord& r) { r.CommandType = -1; });
        WriteLog(L"GetBasicDetails_Telnet() -> END Error in getting the details of the equipment");
        ResetEquipmentRecord(attempt);
        return kDetailsFailed;
    }
    serial = ReadSerialNumber(serial);

    WriteLog(L"VERSION :" + LoggedName(version));
    // One Update writes all the answers together. CommandType, the address and the port are not
    // repeated here, because CommonEquipment_Detection stored them before the call.
    Update(attempt, [&](EquipmentRecord& r) {
        r.EquipmentId = equipmentId;
        r.E_Name = name;
        r.E_SerialNo = serial;
        r.E_Version = version;
        r.E_FamilyName = family.fname;
        r.E_FamilyID = family.fid;
        r.E_FileFormat = family.fformat;
    });
    return kDetailsRead;
}
