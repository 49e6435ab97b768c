#pragma once
// What the equipment tells about itself once its family is known: the basic details read with the classic or
// the Morven command set, the identification answer split into model code, option bits and equipment id, and
// the summary the daily log keeps of the identified equipment.
#include "foundation/Log.h"

#include <cstdint>
#include <optional>
#include <string>

class CArdelux40Dlg;

// The family record of a detection: the server's items or the Configuration of the family in Equipment.xml.
struct FamilyRecord {
    std::wstring fname;     // family name
    std::wstring fid;       // family id
    std::wstring fbaud;     // baud rate, decimal
    std::wstring fcname;    // command asking the name
    std::wstring fcver;     // command asking the version
    std::wstring fceid;     // command asking the identification answer
    std::wstring fformat;   // "XML" (Morven command set) or "BINARY" (classic)
    std::wstring fcmdtype;  // command type, decimal: 0 or 1 classic, 2 Morven
    std::wstring frecovery; // recovery file path (Morven boot mode)
    std::wstring fpatch;    // recovery patch (classic boot mode)
    std::wstring fbootflag; // read, not used by detection
};

// Results of the basic-details read.
inline constexpr int kDetailsFailed = 0;
inline constexpr int kDetailsRead = 1;
inline constexpr int kDetailsBootMode = 2;

// An error box of the detection (caption language text 99) on the main window; none once the window is
// closing, since the window is going and no one is there to read it, nor while a DetectionBoxesLeftToCaller
// lives on the thread.
void ShowDetectionError(CArdelux40Dlg& window, int text);

// While one lives on this thread, the detection's failures are only logged: its owner gives the user one box
// for whatever failed.
class DetectionBoxesLeftToCaller {
public:
    DetectionBoxesLeftToCaller();
    ~DetectionBoxesLeftToCaller();
    DetectionBoxesLeftToCaller(const DetectionBoxesLeftToCaller&) = delete;
    DetectionBoxesLeftToCaller& operator=(const DetectionBoxesLeftToCaller&) = delete;
};

// Reads name, version, product or serial number and identification of the equipment on `port` into the
// equipment record (classic command set: types 0 and 1; Morven: type 2). An equipment in boot mode is offered
// to the boot-mode page of `window`. A closing window stops the read between its exchanges (kDetailsFailed).
int GetBasicDetails(CArdelux40Dlg& window, const std::wstring& port, int baud, const FamilyRecord& family);
int GetBasicDetails_Morven(CArdelux40Dlg& window, const std::wstring& port, int baud,
                           const FamilyRecord& family);

// Product number readers of the classic command set: the number, or "ERR".
std::wstring ReadProductNumberHd();
std::wstring ReadProductNumberTv();
std::wstring ReadProductNumberQsx();
// A product number read value ("*RD3132330000"): the `drop` characters removed, then hex pairs up to "00".
std::wstring DecodeProductNumber(const std::wstring& value, const std::wstring& drop);

// The service-mode access command of a command type (0, 1, 2): the credential "AccessCode0".."AccessCode2"
// (the user's own, else the installation's); empty when not configured. The code is masked in every later
// log record.
std::wstring EquipmentAccessCommand(int commandType);
// The access command of a command type when its code is configured. Without one nothing is to be sent (a bare
// CR only earns a NAK), and the log says so.
std::optional<std::wstring> ConfiguredAccessCommand(int commandType);
// The access command of `type` with `commands`; empty, with nothing sent, when no code is configured.
template <typename Commands> std::wstring SendAccessCommand(Commands& commands, int type) {
    const std::optional<std::wstring> code = ConfiguredAccessCommand(type);
    return code ? commands.SendAckCommand(*code) : L"";
}
// The log entry of an equipment handed to the boot-mode page.
void LogBootWindow(const std::wstring& name);

// The identification answer "model.options.id" (dots between non-empty fields, hexadecimal options and id).
struct Identification {
    std::wstring model;
    std::wstring options; // as written
    int32_t optionBits = 0;
    int32_t equipmentId = 0;
};
Identification ReadIdentification(const std::wstring& answer);
// Splits "model.options.id" into E_FamilyID, Options and EquipmentId of the record and logs the product and
// the options that are set, named by the table of the command set of `fileFormat` ("XML": Morven).
void GetIdentificationDetails(const std::wstring& id, const std::wstring& fileFormat);
// The "*?IDEXT" answer's option bits, once `marks` are removed from it.
int32_t ReadExtendedOptionBits(const std::wstring& answer, std::initializer_list<const wchar_t*> marks);
// The serial number of an "*?EQUIPMENT SN" answer: what follows its first "=", or the whole answer.
std::wstring ReadSerialNumber(const std::wstring& answer);
// The version the record keeps of a version answer, as read on the serial port ("1.02.3" becomes "1.02"; a
// version without "." gets one) and on the Ethernet link (the first two of its dot-separated fields, with
// "v", "m" and the letters of "MORVEN" dropped and cut at the first blank: " v1.02.3 beta" becomes "1.02").
std::wstring ReadSerialVersion(const std::wstring& answer);
std::wstring ReadEthernetVersion(const std::wstring& answer);
// "\t<name> is set\n" when `bit` is set and the position has a name; else empty.
LogText OptionNameClassic(int position, int bit);
LogText OptionNameXml(int position, int bit);

// The summary of the identified equipment, one log record.
void LogEquipmentDetails();

// Leading hexadecimal digits of `text` as a number, saturated at `limit`; 0 when it starts otherwise.
uint32_t LeadingHex(const std::wstring& text, uint32_t limit);
