/*
 * Opens the serial port, asks the equipment for its name, version, number and identification, and
 * keeps the answers in the shared equipment record. GetBasicDetails and GetBasicDetails_Morven run
 * the exchanges of the two command sets, while small parsing helpers turn answer texts into
 * values. The steps build on each other: the port is reopened before the first query,
 * GetIdentificationDetails stores the option bits before ReadExtendedOptions tests them, and
 * StoreDetails fills the record before it is logged. Failed queries are gathered in a flag that is
 * judged at the end, and the closing flag is tested between exchanges.
 */
#include "app/EquipmentDetails.h"

#include "app/Ardelux40Dlg.h"
#include "app/FamilyCatalogue.h"
#include "app/WindowPosition.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/EquipmentCommandsMorven.h"
#include "link/Serial.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <vector>

namespace {

// Option names by position, eight positions a row; empty where the position has none.
// clang-format off
constexpr std::array<const wchar_t*, 32> kClassicOptions = {
    L"", L"", L"", L"", L"DSS", L"QAM ANNEX B", L"8VSB", L"DAB",
    L"RDS", L"Constel.COFDM", L"Constel.QAM", L"MPEG2", L"DVBNet", L"COFDM", L"QAM", L"QPSK",
    L"AC-3", L"", L"", L"", L"", L"", L"Video Effects", L"Battery",
    L"LCD", L"DiSEqC", L"Nicam", L"Teletext", L"", L"Subband", L"Terrestrial", L"Satellite"};
// Names found in both tables stand in opposite order: AC-3 is position 16 in the classic table and
// 15 here, so p in one is 31 - p in the other. The wrong table would name the wrong options.
constexpr std::array<const wchar_t*, 32> kMorvenOptions = {
    L"", L"Terrestre", L"Subbanda", L"", L"Teletext", L"Nicam", L"DiseqC", L"LCD",
    L"Battery", L"Video Effects", L"FM", L"HDMI", L"DD+", L"AAC", L"Constel.DVB-S", L"AC-3",
    L"QPSK", L"QAM", L"DVB-H/T", L"DVBNet", L"MPEG-2 SDTV", L"Constel.DVB-C", L"Constel.DVB-T/H", L"RDS",
    L"DAB", L"8VSB", L"QAM ANNEX B", L"DSS", L"DVB-H", L"DVB-S2", L"DVB-T2", L""};
// clang-format on

LogText OptionLine(const std::array<const wchar_t*, 32>& table, int position, int bit) {
    // The range is tested before the table is indexed, and an unnamed position gives an empty
    // text, so callers can append the result without checking it.
    if (!bit || position < 0 || position >= int(table.size()) || !*table[size_t(position)]) return {};
    return LogText(L"\t") + std::wstring(table[size_t(position)]) + L" is set\n";
}

// The text with every `marks` taken out, each in turn.
std::wstring Without(std::wstring text, std::initializer_list<const wchar_t*> marks) {
    // The marks are removed in the order given, and the search goes on from the place of the last
    // removal. A longer mark must therefore come before a shorter one that it contains.
    for (const std::wstring mark : marks)
        for (size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at))
            text.erase(at, mark.size());
    return text;
}

// The value is printed as unsigned with at least two digits: 10 gives "0A" and -1 gives
// "FFFFFFFF". Eight digits are the longest result, well within the buffer.
std::wstring HexText(int32_t value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%02X", uint32_t(value));
    return text;
}

} // namespace

// Stops at the first character that is not a hexadecimal digit, so blanks in front of the number
// give 0; callers trim where the answer may have them.
uint32_t LeadingHex(const std::wstring& text, uint32_t limit) {
    uint64_t value = 0;
    for (wchar_t c : text) {
        const int digit = ax::HexDigitValue(c);
        if (digit < 0) break;
        // Capping at each step keeps the 64-bit value from overflowing however long the text is.
        // With limit 0xFF, "1FF" goes 1, 31, then 511 capped to 255, and further digits leave it
        // at 255.
        value = std::min<uint64_t>(value * 16 + uint64_t(digit), uint64_t(limit));
    }
    return uint32_t(value);
}

int32_t ReadExtendedOptionBits(const std::wstring& answer, std::initializer_list<const wchar_t*> marks) {
    // The marks go first and the blanks after, since removing a mark can leave a leading blank:
    // "EXT 1A" becomes " 1A", then "1A", which is 26. The limit keeps the signed result from
    // turning negative.
    return int32_t(LeadingHex(ax::Trim(Without(answer, marks)), 0x7FFFFFFF));
}

std::wstring ReadSerialNumber(const std::wstring& answer) {
    const size_t equals = answer.find(L'=');
    return equals == std::wstring::npos ? answer : answer.substr(equals + 1);
}

std::wstring ReadSerialVersion(const std::wstring& answer) {
    const size_t first = answer.find(L'.');
    if (first == std::wstring::npos) return answer + L".";
    // For "1.02.3" the second dot is at index 4, which leaves "1.02". With a single dot the search
    // gives npos and substr keeps the whole answer.
    return answer.substr(0, answer.find(L'.', first + 1));
}

std::wstring ReadEthernetVersion(const std::wstring& answer) {
    std::vector<std::wstring> parts = SplitPieces(answer, L'.');
    // Grows the list to two fields so that parts[1] exists, and never shortens it. An answer
    // without a dot, such as "5", ends as "5.".
    parts.resize(std::max<size_t>(parts.size(), 2));
    std::wstring version = ax::Trim(parts[0] + L"." + parts[1]);
    // Trimming comes before this cut; otherwise a leading blank would be the first one found and
    // nothing would be left of the version.
    version = version.substr(0, version.find(L' '));
    std::erase_if(version, [](wchar_t c) {
        return std::wstring_view(L"vmMORVEN ").find(c) != std::wstring_view::npos;
    });
    return version;
}

LogText OptionNameClassic(int position, int bit) {
    return OptionLine(kClassicOptions, position, bit);
}

LogText OptionNameXml(int position, int bit) {
    return OptionLine(kMorvenOptions, position, bit);
}

Identification ReadIdentification(const std::wstring& answer) {
    std::vector<std::wstring> fields = SplitPieces(ax::Trim(answer), L'.');
    // Exactly three fields from here on: missing ones are empty and read as 0, extra ones are
    // dropped. "10.80000001.1F" gives model "10", option bits 0x80000001 (negative as a signed
    // number) and equipment id 31.
    fields.resize(3);
    Identification id;
    id.model = ax::Trim(fields[0]);
    id.options = fields[1];
    // A 32-bit read: more digits than fit saturate, as the unsigned read always did.
    id.optionBits = int32_t(LeadingHex(fields[1], 0xFFFFFFFF));
    // Capped at the largest signed value, so the id never becomes negative, unlike the option
    // bits, whose top bit is kept.
    id.equipmentId = int32_t(LeadingHex(fields[2], 0x7FFFFFFF));
    return id;
}

void GetIdentificationDetails(const std::wstring& answer, const std::wstring& fileFormat) {
    WriteLog(L"Getting ID details for the value : " + LoggedName(answer));
    // A blank answer leaves the record as it was.
    if (ax::Trim(answer).empty()) {
        WriteLog(L"Error while getting equipment identification details");
        return;
    }
    const Identification id = ReadIdentification(answer);
    const std::wstring& options = id.options;
    const std::wstring& model = id.model;
    const bool morven = fileFormat == L"XML";
    g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) {
        r.EquipmentId = id.equipmentId;
        r.Options = id.optionBits;
        // This is the model code the equipment itself reports. When the whole read succeeds,
        // StoreDetails replaces it with the id of the family record.
        r.E_FamilyID = model;
    });

    LogText text = L"Product Name : ";
    if (model == L"10")
        text += L"ZENTRO-5";
    else if (model == L"20")
        text += L"KOVI";
    else if (model == L"60")
        text += L"OVIA-HD";
    else if (morven)
        text += L"MORVEN";
    text += LogText(L"\nID : ") + options + L"\n";
    // Only the 32 positions of the tables exist; digits beyond the eighth name nothing.
    for (size_t digit = 0; digit < options.size() && digit < 8; ++digit) {
        // A character that is not a hexadecimal digit counts as 0, so it names no option but still
        // takes up its four positions.
        const int value = std::max(ax::HexDigitValue(options[digit]), 0);
        for (int bit = 3; bit >= 0; --bit) {
            // Positions count from the left of the written text, highest bit of each digit first.
            // A third digit of 6 (binary 0110) sets positions 9 and 10, which are Constel.COFDM
            // and Constel.QAM in the classic table.
            const int position = int(digit) * 4 + (3 - bit);
            const int set = (value >> bit) & 1;
            text += morven ? OptionNameXml(position, set) : OptionNameClassic(position, set);
        }
    }
    WriteLog(text);
}

void LogEquipmentDetails() {
    // One copy of the record serves the whole summary, so its lines belong together even if the
    // record is updated meanwhile.
    const EquipmentRecord r = g_pXmlGlobalObj->Equipment();
    const std::wstring stars(25, L'*');
    LogText text = LogText(L"Successfully got equipment details \n") + stars + L"Details of the Equipment" +
                   stars + L"\n";
    // Both an address and a port other than -1 are needed for the equipment to be logged as
    // reached over the network; otherwise the COM port is shown.
    if (!r.E_TelnetIP.empty() && r.TelnetPort != -1) {
        text += LogText(L"\n\tIP Address   : ") + r.E_TelnetIP;
        text += LogText(L"\n\tPort No      : ") + std::to_wstring(r.TelnetPort);
    } else {
        text += LogText(L"\n\tCOM Port No  : ") + r.E_ComPort;
    }
    text += LogText(L"\n\tName         : ") + r.E_Name;
    text += LogText(L"\n\tSerial No    : ") + r.E_SerialNo;
    text += LogText(L"\n\tVersion No   : ") + r.E_Version;
    text += LogText(L"\n\tFamily Name  : ") + r.E_FamilyName;
    text += LogText(L"\n\tFamily ID    : ") + r.E_FamilyID;
    text += LogText(L"\n\tFile Format  : ") + r.E_FileFormat;
    text += LogText(L"\n\tCommand Type : ") + std::to_wstring(r.CommandType);
    text += LogText(L"\n\tOptions      : ") + HexText(r.Options);
    text += LogText(L"\n\tOptions Ext  : ") + HexText(r.OptionsExt) + L"\n" + std::wstring(72, L'*');
    WriteLog(text);
}

namespace {

constexpr wchar_t kBootLine[] = L"----------------------------"; // 28 "-"

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

// Opens `port` afresh at `baud`, 8 data bits, no parity, one stop bit.
void ReopenPort(const std::wstring& port, int baud) {
    // An open port is closed even when it is the one asked for, so the line settings below are
    // applied to a fresh opening.
    if (g_SerialPort.IsOpen()) g_SerialPort.Close();
    g_SerialPort.Open(port, 0, 0, true);
    g_SerialPort.Setup(SerialBaudRate(baud), 8, 0, 0);
}

// The "*?IDEXT" answer into OptionsExt; `marks` are removed from it first.
template <typename Commands>
void ReadExtendedOptions(Commands& commands, std::initializer_list<const wchar_t*> marks) {
    // The sign bit of Options is option position 0 of an eight-digit answer, and only when it is
    // set is the extended query sent. GetIdentificationDetails must have stored Options before
    // this, or the test looks at an older value.
    if (g_pXmlGlobalObj->Equipment().Options >= 0) return;
    const std::wstring ext = commands.QueryEquipmentValue(L"*?IDEXT");
    // After a failed query OptionsExt keeps its value and the caller is not told, so the basic
    // read can still succeed.
    if (ext == L"ERR") {
        WriteLog(L"Error while issuing *?IDEXT command = " + ext);
        return;
    }
    const int32_t bits = ReadExtendedOptionBits(ext, marks);
    g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.OptionsExt = bits; });
    WriteLog(L"Result for *?IDEXT = " + LoggedName(ax::Trim(Without(ext, marks))));
}

// The boot-mode question; Yes runs `accepted` and hands the equipment to the boot-mode page in place of the
// main window.
int OfferBootMode(CArdelux40Dlg& window, const std::function<void()>& accepted = {}) {
    // The result is the same for Yes, No and a closing window: the caller learns only that the
    // equipment is in boot mode, not what the user chose.
    if (g_bCloseRequested) return kDetailsBootMode;
    const int answer = ax::ui::MessageBox(&window, Text(75) + L"\n" + Text(76), Text(101),
                                          ax::ui::MB_YESNO | ax::ui::MB_ICONQUESTION);
    if (answer == ax::ui::IDYES) {
        // Runs before the boot-mode page is shown, so that the record is already filled when the
        // page appears.
        if (accepted) accepted();
        // The position is saved while the main window is still visible, before it is hidden.
        window.SaveWindowPosition();
        window.ShowWindow(ax::ui::SW_HIDE);
        ShowWindowNotified(window.m_bootPage);
        window.m_bootPage.CenterWindow(); // the boot-mode page alone opens in the middle of the screen
    } else {
        WriteLog(L"BOOT mode update aborted by user.");
    }
    return kDetailsBootMode;
}

// The product number read of the classic set: `open` (none for an empty text) must answer "SUCCESS", the
// read's value is decoded after `drop` is removed, and the file is closed again even when the read failed,
// so that the equipment is not left with its configuration file open.
std::wstring ReadProductNumber(const wchar_t* open, const wchar_t* read, const wchar_t* drop) {
    CEquipmentCommands commands;
    if (*open && commands.SendCommand(open) != L"SUCCESS") {
        WriteLog(L"Error while opening equipment.cfg for getting product number");
        return L"ERR";
    }
    const std::wstring value = commands.QueryEquipmentValue(read);
    // Evaluated before the read's result is looked at, which is what closes the file after a
    // failed read as well. Without an open command there is nothing to close, and this counts as
    // closed.
    const bool closed = !*open || commands.SendAckCommand(L"*CLOSE") == L"ACK";
    if (value == L"ERR") return value;
    if (!closed) {
        WriteLog(L"Error while closing equipment.cfg for getting product number");
        return L"ERR";
    }
    return DecodeProductNumber(value, drop);
}

void StoreDetails(int baud, const FamilyRecord& family, const std::wstring& name, const std::wstring& serial,
                  const std::wstring& version) {
    g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) {
        // A baud rate of 0, which a family record without a usable rate gives, is stored as
        // 115200. The port itself was already set up with the value passed in.
        r.BaudRate = baud ? baud : 115200;
        r.E_Name = name;
        r.E_SerialNo = serial;
        r.E_Version = version;
        r.E_FamilyName = family.fname;
        r.E_FamilyID = family.fid;
        r.E_FileFormat = family.fformat;
    });
    // Must follow the update, since the summary is taken from the record and not from the
    // arguments.
    LogEquipmentDetails();
}

int Failed() {
    // The type was recorded while the read was under way; -1 marks that no command set is
    // established after a failure.
    g_pXmlGlobalObj->UpdateEquipment([](EquipmentRecord& r) { r.CommandType = -1; });
    WriteLog(L"Error in getting the details of the equipment");
    return kDetailsFailed;
}

void SetCommandType(int type) {
    g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.CommandType = type; });
}

} // namespace

namespace {
// A count rather than a flag, so that nested owners work: boxes return only when the outermost one
// is gone. Being per thread, it leaves the boxes of other threads alone, and an owner must be
// destroyed on the thread that created it.
thread_local int t_boxesLeftToCaller = 0;
}

DetectionBoxesLeftToCaller::DetectionBoxesLeftToCaller() {
    ++t_boxesLeftToCaller;
}

DetectionBoxesLeftToCaller::~DetectionBoxesLeftToCaller() {
    --t_boxesLeftToCaller;
}

void ShowDetectionError(CArdelux40Dlg& window, int text) {
    // Only the box is held back. The callers write their own log records and return their failure
    // codes either way.
    if (g_bCloseRequested || t_boxesLeftToCaller > 0) return;
    ax::ui::MessageBox(&window, Text(text), Text(99), ax::ui::MB_OK | ax::ui::MB_ICONERROR);
}

// Each character of `drop` is removed wherever it occurs, not just as a prefix. "*RD3132330000"
// with "*RD" leaves "3132330000", whose pairs 31, 32 and 33 give "123" before the pair 00 ends the
// number.
std::wstring DecodeProductNumber(const std::wstring& value, const std::wstring& drop) {
    std::wstring digits;
    for (wchar_t c : ax::Trim(value))
        if (drop.find(c) == std::wstring::npos) digits += c;
    // At most 52 digits are decoded, which limits the number to 26 characters.
    digits.resize(std::min<size_t>(digits.size(), 52));
    std::wstring number;
    // An odd last digit has no partner and is left out.
    for (size_t at = 0; at + 1 < digits.size(); at += 2) {
        // A pair that does not start with a hexadecimal digit reads as 0 and so ends the number
        // just as "00" does.
        const wchar_t c = wchar_t(LeadingHex(digits.substr(at, 2), 0xFF));
        if (c == 0) break;
        number += c;
    }
    return number;
}

std::wstring ReadProductNumberHd() {
    return ReadProductNumber(L"*OPENA:/SYS/ETC/PP/EQUIP.CFG", L"*?RD00000009", L"*RD");
}

std::wstring ReadProductNumberTv() {
    return ReadProductNumber(L"*OPEN /usr/sys/etc/pp/equipment.cfg", L"*?RD00000009", L"*RD");
}

// Sends no open command, so ReadProductNumber skips the close as well and makes a single query.
std::wstring ReadProductNumberQsx() {
    return ReadProductNumber(L"", L"*?PP5700000F", L"*P");
}

void LogBootWindow(const std::wstring& name) {
    WriteLog(LogText(kBootLine) + L"\n\t\t\t\tBOOT MODE WINDOW INVOKED\n" + kBootLine +
             L"\nEquipment name :" + name);
}

std::wstring EquipmentAccessCommand(int commandType) {
    return g_pXmlGlobalObj->GetCredential(L"AccessCode" + std::to_wstring(commandType));
}

std::optional<std::wstring> ConfiguredAccessCommand(int commandType) {
    // The credential name is built from the type, so type 1 looks up "AccessCode1".
    std::wstring code = EquipmentAccessCommand(commandType);
    if (!code.empty()) return code;
    WriteLog(L"No access code configured for command type " + std::to_wstring(commandType));
    return std::nullopt;
}

int GetBasicDetails(CArdelux40Dlg& window, const std::wstring& port, int baud, const FamilyRecord& family) {
    // Set by a failed query, while the reads go on so that the log shows everything that failed.
    // The flag is judged once, before the details are stored.
    bool error = false;
    ReopenPort(port, baud);
    CEquipmentCommands commands;
    if (!commands.CheckEquipmentResponse()) {
        WriteLog(L"Error getting details of the equipment");
        return kDetailsFailed;
    }
    if (g_bCloseRequested) return kDetailsFailed;
    WriteLog(L"Details for the equipment in the port : " + port);
    const std::wstring name = ax::Trim(commands.QueryEquipmentValue(family.fcname));
    if (name == L"ERR") {
        WriteLog(L"Error while getting the equipment name");
        error = true;
    } else {
        // The port is recorded only once the equipment has given its name.
        g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = port; });
        WriteLog(L"Check BootMode Equipment Name : " + LoggedName(name));
        if (name.find(L"BOOT SYSTEM") != std::wstring::npos) {
            // With this flag value the boot-mode result is returned without asking the user and
            // without touching the other record fields.
            if (CArdelux40Dlg::CommonFlag == 9) return kDetailsBootMode;
            WriteLog(L"Equipment is in BOOT mode : " + LoggedName(name));
            // The lambda captures by reference, which works because OfferBootMode runs it before
            // returning. The record is filled only when the user answers Yes.
            return OfferBootMode(window, [&] {
                g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) {
                    r.CommandType = ax::LeadingInt(family.fcmdtype);
                    r.E_ComPort = port;
                    r.E_Name = name;
                    // In boot mode the serial number field carries a recovery keyword instead of a
                    // number; for other families it is left unchanged.
                    if (ax::EqualsNoCase(family.fname, L"TALISKA"))
                        r.E_SerialNo = L"Recovery";
                    else if (ax::EqualsNoCase(family.fname, L"TALISKA-II"))
                        r.E_SerialNo = L"TVRecovery";
                    r.E_Version = family.fpatch;
                });
                LogBootWindow(name);
            });
        }
        WriteLog(L"Equipment is in Normal mode : " + LoggedName(name));
    }
    WriteLog(L"Command type is :" + family.fcmdtype);
    // The text itself is compared, so only exactly "0" or "1" passes; "01" is refused although it
    // would read as a number.
    if (family.fcmdtype != L"0" && family.fcmdtype != L"1") {
        ShowDetectionError(window, 356);
        WriteLog(L"Error in getting command type in XML :" + family.fcmdtype);
        return kDetailsFailed;
    }
    if (g_bCloseRequested) return kDetailsFailed;
    const int type = ax::LeadingInt(family.fcmdtype);
    const std::wstring answer = SendAccessCommand(commands, type);
    SetCommandType(type);
    // When no access code is configured the answer is empty, which also lands here: the whole read
    // then fails although nothing was sent.
    if (answer != L"ACK") {
        WriteLog(L"Error while issuing the password command for getting the basic details of the equipment");
        error = true;
    }
    const std::wstring version = ax::Trim(commands.QueryEquipmentValue(family.fcver));
    if (version == L"ERR") {
        WriteLog(L"Error while getting the equipment version");
        error = true;
    } else {
        WriteLog(L"Equipment version : " + LoggedName(version));
    }
    // Stays empty when the name contains neither "TV" nor "QSX", and that is not an error.
    std::wstring number;
    const auto readNumber = [&](std::wstring (*reader)()) {
        number = reader();
        if (number == L"ERR") {
            WriteLog(L"Error while getting the equipment serial no.");
            error = true;
        } else {
            WriteLog(L"Equipment product no. : " + LoggedName(number));
        }
    };
    // "HD" matters only together with "TV". A name that also contains "QSX" is read a second time
    // below, and the later number is the one kept.
    if (name.find(L"TV") != std::wstring::npos)
        readNumber(name.find(L"HD") != std::wstring::npos ? ReadProductNumberHd : ReadProductNumberTv);
    if (name.find(L"QSX") != std::wstring::npos) readNumber(ReadProductNumberQsx);
    if (g_bCloseRequested) return kDetailsFailed;
    const std::wstring id = ax::Trim(commands.QueryEquipmentValue(family.fceid));
    // A missing identification is logged but does not fail the read, unlike a missing name,
    // version or product number.
    if (id == L"ERR") {
        WriteLog(L"Error while getting the equipment ID details");
    } else {
        WriteLog(L"Equipment ID No. : " + LoggedName(id));
        GetIdentificationDetails(id, family.fformat);
        // The extended query goes through the Morven command object in the classic read too.
        CEquipmentCommands_Morven morven;
        ReadExtendedOptions(morven, {L"EXT"});
    }
    if (error) return Failed();
    StoreDetails(baud, family, name, number, version);
    return kDetailsRead;
}

int GetBasicDetails_Morven(CArdelux40Dlg& window, const std::wstring& port, int baud,
                           const FamilyRecord& family) {
    WriteLog(L"GetBasicDetails_Morven Start");
    bool error = false;
    ReopenPort(port, baud);
    CEquipmentCommands_Morven commands;
    if (!commands.CheckEquipmentResponse()) {
        WriteLog(L"Error getting details of the equipment");
        ShowDetectionError(window, 357);
        return kDetailsFailed;
    }
    if (g_bCloseRequested) return kDetailsFailed;
    // Sent before the first query, with its answer ignored. The command is sent again further
    // down, and only that answer decides about an error.
    SendAccessCommand(commands, 2);
    WriteLog(L"Details for the equipment in the port : " + port);
    const std::wstring name = commands.QueryEquipmentValue(family.fcname);
    if (name == L"ERR") {
        WriteLog(L"Error while getting the equipment name");
        error = true;
    } else {
        g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) { r.E_ComPort = port; });
        WriteLog(L" Equipment Name : " + LoggedName(name));
        WriteLog(L"Check BootMode ");
        if (name.find(L"BOOT SYSTEM") != std::wstring::npos) {
            WriteLog(L"Equipment is in BOOT mode : " + LoggedName(name));
            // Filled before the question is asked, so these values stay in the record even if the
            // user declines; the classic read fills it only on Yes. The serial number field
            // carries the recovery path here.
            g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) {
                r.CommandType = ax::LeadingInt(family.fcmdtype);
                r.E_ComPort = port;
                r.E_Name = name;
                r.E_SerialNo = family.frecovery;
            });
            LogBootWindow(name);
            return OfferBootMode(window);
        }
        WriteLog(L"Equipment is in Normal mode : " + LoggedName(name));
    }
    WriteLog(L"Command Type : " + family.fcmdtype);
    // Only the exact text "2" belongs to this command set, so a family with the XML format but
    // another type ends here.
    if (family.fcmdtype != L"2") {
        ShowDetectionError(window, 356);
        WriteLog(L"Error in getting command type in XML :" + family.fcmdtype);
        return kDetailsFailed;
    }
    if (g_bCloseRequested) return kDetailsFailed;
    const std::wstring answer = SendAccessCommand(commands, 2);
    SetCommandType(2);
    if (answer != L"ACK") {
        WriteLog(L"Error while issuing the password command for getting the basic details of the equipment");
        error = true;
    }
    const std::wstring id = commands.QueryEquipmentValue(family.fceid);
    if (id == L"ERR") {
        WriteLog(L"Error while getting the equipment ID details");
    } else {
        WriteLog(L"Equipment ID No. : " + LoggedName(id));
        GetIdentificationDetails(id, family.fformat);
        // "EXT" goes whole, so that its "E" is not read as a digit.
        ReadExtendedOptions(commands, {L"EXT", L"XT"});
    }
    if (g_bCloseRequested) return kDetailsFailed;
    std::wstring version = commands.QueryEquipmentValue(family.fcver);
    if (version == L"ERR") {
        WriteLog(L"Error while getting the equipment version");
        error = true;
    } else {
        WriteLog(L"Equipment version : " + LoggedName(version));
        // Shortened only after the failure test: "ERR" has no dot and would become "ERR.", which
        // no longer matches.
        version = ReadSerialVersion(version);
    }
    std::wstring serial = commands.QueryEquipmentValue2(L"*?EQUIPMENT SN");
    if (serial == L"ERR") {
        WriteLog(L"Error while getting the equipment serial no");
        error = true;
    } else {
        serial = ReadSerialNumber(serial);
        WriteLog(L"Equipment serial no : " + LoggedName(serial));
    }
    if (error) return Failed();
    StoreDetails(baud, family, name, serial, version);
    // Fetched only after the details are stored, and only when every required read succeeded and
    // the window is not closing.
    if (!g_bCloseRequested) window.Services().GetMorvenResources(window, family.fname);
    WriteLog(L"GetBasicDetails_Morven End");
    return kDetailsRead;
}
