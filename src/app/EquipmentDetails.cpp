#include "app/EquipmentDetails.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Text.h"

#include <array>
#include <cstdio>
#include <vector>

namespace {

// Option names by position, eight positions a row; empty where the position has none.
// clang-format off
constexpr std::array<const wchar_t*, 32> kClassicOptions = {
    L"", L"", L"", L"", L"DSS", L"QAM ANNEX B", L"8VSB", L"DAB",
    L"RDS", L"Constel.COFDM", L"Constel.QAM", L"MPEG2", L"DVBNet", L"COFDM", L"QAM", L"QPSK",
    L"AC-3", L"", L"", L"", L"", L"", L"Video Effects", L"Battery",
    L"LCD", L"DiSEqC", L"Nicam", L"Teletext", L"", L"Subband", L"Terrestrial", L"Satellite"};
constexpr std::array<const wchar_t*, 32> kMorvenOptions = {
    L"", L"Terrestre", L"Subbanda", L"", L"Teletext", L"Nicam", L"DiseqC", L"LCD",
    L"Battery", L"Video Effects", L"FM", L"HDMI", L"DD+", L"AAC", L"Constel.DVB-S", L"AC-3",
    L"QPSK", L"QAM", L"DVB-H/T", L"DVBNet", L"MPEG-2 SDTV", L"Constel.DVB-C", L"Constel.DVB-T/H", L"RDS",
    L"DAB", L"8VSB", L"QAM ANNEX B", L"DSS", L"DVB-H", L"DVB-S2", L"DVB-T2", L""};
// clang-format on

std::wstring OptionLine(const std::array<const wchar_t*, 32>& table, int position, int bit) {
    if (!bit || position < 0 || position >= int(table.size()) || !*table[size_t(position)]) return L"";
    return L"\t" + std::wstring(table[size_t(position)]) + L" is set\n";
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// The non-empty parts of `text` between the dots.
std::vector<std::wstring> DotFields(const std::wstring& text) {
    std::vector<std::wstring> fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find(L'.', start);
        if (dot == std::wstring::npos) dot = text.size();
        if (dot > start) fields.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return fields;
}

std::wstring HexText(int32_t value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%02X", uint32_t(value));
    return text;
}

} // namespace

uint32_t LeadingHex(const std::wstring& text, uint32_t limit) {
    uint64_t value = 0;
    for (wchar_t c : text) {
        const int digit = HexValue(c);
        if (digit < 0) break;
        value = std::min<uint64_t>(value * 16 + uint64_t(digit), uint64_t(limit));
    }
    return uint32_t(value);
}

std::wstring OptionNameClassic(int position, int bit) {
    return OptionLine(kClassicOptions, position, bit);
}

std::wstring OptionNameXml(int position, int bit) {
    return OptionLine(kMorvenOptions, position, bit);
}

void GetIdentificationDetails(const std::wstring& answer, const std::wstring& fileFormat) {
    WriteLog(L"Getting ID details for the value : " + answer);
    const std::wstring id = ax::Trim(answer);
    if (id.empty()) {
        WriteLog(L"Error while getting equipment identification details");
        return;
    }
    std::vector<std::wstring> fields = DotFields(id);
    fields.resize(3);
    const std::wstring& options = fields[1];
    const std::wstring model = ax::Trim(fields[0]);
    const bool morven = fileFormat == L"XML";
    g_pXmlGlobalObj->UpdateEquipment([&](EquipmentRecord& r) {
        r.EquipmentId = int32_t(LeadingHex(fields[2], 0x7FFFFFFF));
        // A 32-bit read: more digits than fit saturate, as the unsigned read always did.
        r.Options = int32_t(LeadingHex(options, 0xFFFFFFFF));
        r.E_FamilyID = model;
    });

    std::wstring text = L"Product Name : ";
    if (model == L"10")
        text += L"ZENTRO-5";
    else if (model == L"20")
        text += L"KOVI";
    else if (model == L"60")
        text += L"OVIA-HD";
    else if (morven)
        text += L"MORVEN";
    text += L"\nID : " + options + L"\n";
    // Only the 32 positions of the tables exist; digits beyond the eighth name nothing.
    for (size_t digit = 0; digit < options.size() && digit < 8; ++digit) {
        const int value = std::max(HexValue(options[digit]), 0);
        for (int bit = 3; bit >= 0; --bit) {
            const int position = int(digit) * 4 + (3 - bit);
            const int set = (value >> bit) & 1;
            text += morven ? OptionNameXml(position, set) : OptionNameClassic(position, set);
        }
    }
    WriteLog(text);
}

void LogEquipmentDetails() {
    const EquipmentRecord r = g_pXmlGlobalObj->Equipment();
    std::wstring text = L"Successfully got equipment details \n" + std::wstring(25, L'*') +
                        L"Details of the Equipment" + std::wstring(25, L'*') + L"\n";
    if (!r.E_TelnetIP.empty() && r.TelnetPort != -1) {
        text += L"\n\tIP Address   : " + r.E_TelnetIP;
        text += L"\n\tPort No      : " + std::to_wstring(r.TelnetPort);
    } else {
        text += L"\n\tCOM Port No  : " + r.E_ComPort;
    }
    text += L"\n\tName         : " + r.E_Name;
    text += L"\n\tSerial No    : " + r.E_SerialNo;
    text += L"\n\tVersion No   : " + r.E_Version;
    text += L"\n\tFamily Name  : " + r.E_FamilyName;
    text += L"\n\tFamily ID    : " + r.E_FamilyID;
    text += L"\n\tFile Format  : " + r.E_FileFormat;
    text += L"\n\tCommand Type : " + std::to_wstring(r.CommandType);
    text += L"\n\tOptions      : " + HexText(r.Options);
    text += L"\n\tOptions Ext  : " + HexText(r.OptionsExt) + L"\n" + std::wstring(72, L'*');
    WriteLog(text);
}
