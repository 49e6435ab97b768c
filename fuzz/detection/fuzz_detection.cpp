// Feeds arbitrary bytes as the instrument's answers to a detection's queries, cleaned as the serial port and
// the Ethernet link clean them for the first byte's command type: the identification answer (both links read
// the same equipment id, and a model, options and id written out again read back the same), the version (both
// links keep the same of a version made of digits and dots), the serial number, the extended options and the
// classic product number.
#include "FuzzCheck.h"
#include "app/EquipmentDetails.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/LinkText.h"
#include "platform/Text.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>

namespace {

using ax::fuzz::Check;

void CheckIdentification(const std::wstring& serial, const std::wstring& ethernet) {
    const Identification id = ReadIdentification(serial);
    Check(id.equipmentId >= 0);
    Check(ReadIdentification(ethernet).equipmentId == id.equipmentId);
    for (const wchar_t* format : {L"XML", L"BINARY"}) {
        GetIdentificationDetails(serial, format);
        if (ax::Trim(serial).empty()) continue;
        const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
        Check(record.EquipmentId == id.equipmentId && record.Options == id.optionBits &&
              record.E_FamilyID == id.model);
    }
    if (id.model.empty() || id.options.empty()) return;
    wchar_t written[32];
    std::swprintf(written, 32, L".%X", unsigned(id.equipmentId));
    const Identification again = ReadIdentification(id.model + L"." + id.options + written);
    Check(again.model == id.model && again.options == id.options && again.optionBits == id.optionBits &&
          again.equipmentId == id.equipmentId);
}

void CheckVersion(const std::wstring& serial, const std::wstring& ethernet) {
    const std::wstring kept = ReadSerialVersion(serial);
    Check(kept.find(L'.') != std::wstring::npos);
    ReadEthernetVersion(ethernet);
    const bool digitsAndDots = !serial.empty() && serial.front() != L'.' && serial.back() != L'.' &&
                               serial.find(L"..") == std::wstring::npos &&
                               serial.find_first_not_of(L"0123456789.") == std::wstring::npos;
    if (digitsAndDots) Check(ReadEthernetVersion(serial) == kept);
}

void CheckProductNumber(const std::wstring& value) {
    for (const wchar_t* drop : {L"*RD", L"*P"}) {
        const std::wstring number = DecodeProductNumber(value, drop);
        Check(number.size() <= 26);
        for (wchar_t c : number)
            Check(c > 0 && c <= 0xFF);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    g_bLogOn = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int commandType = data[0] % 3;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // A value query's answer after its echo: the serial port's readers trim it, the Ethernet link's do not.
    const std::wstring ethernet = eqlink::DropEcho(eqlink::CleanAnswer(bytes), commandType);
    const std::wstring serial = ax::Trim(ethernet);

    CheckIdentification(serial, ethernet);
    CheckVersion(serial, ethernet);
    ReadSerialNumber(serial);
    Check(ReadExtendedOptionBits(serial, {L"EXT", L"XT"}) >= 0 &&
          ReadExtendedOptionBits(serial, {L"EXT"}) >= 0);
    CheckProductNumber(serial);
    return 0;
}
