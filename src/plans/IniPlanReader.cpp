/*
 * Turns the text of an INI satellite list into a ChannelPlanRecord. ReadIniPlan loads the bytes
 * and reports failures, ParseIniPlan walks the lines, and ReadIniChannelLine adds one channel per
 * line. The count line is the switch: lines before it are read as headers and lines after it as
 * channels, so band and plan name must come first. The caller's slot is assigned only after the
 * file has been read, so a refused file leaves it unchanged.
 */
#include "plans/IniPlanReader.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include "plans/PlanReport.h"
#include "plans/PlanText.h"
#include "plans/SignalTypeInfo.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace plans {

namespace {

// Fields after "=": runs of commas count as one separator with one empty field between.
std::vector<std::wstring> SplitFields(std::wstring_view text) {
    std::vector<std::wstring> fields(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L',') {
            fields.back() += text[i];
            continue;
        }
        size_t run = 1;
        while (i + run < text.size() && text[i + run] == L',')
            ++run;
        // A run adds one empty field whatever its length, so "a,,b" and "a,,,b" both give a, an
        // empty field and b.
        if (run > 1) fields.emplace_back();
        fields.emplace_back();
        i += run - 1;
    }
    return fields;
}

// The code is the fraction's digits run together, 34 for 3/4 and 910 for 9/10; a number not listed
// gives empty text.
std::wstring CodeRateText(int code) {
    switch (code) {
    case 12:
        return L"1/2 CODE RATE";
    case 13:
        return L"1/3 CODE RATE";
    case 14:
        return L"1/4 CODE RATE";
    case 23:
        return L"2/3 CODE RATE";
    case 25:
        return L"2/5 CODE RATE";
    case 34:
        return L"3/4 CODE RATE";
    case 35:
        return L"3/5 CODE RATE";
    case 45:
        return L"4/5 CODE RATE";
    case 56:
        return L"5/6 CODE RATE";
    case 67:
        return L"6/7 CODE RATE";
    case 78:
        return L"7/8 CODE RATE";
    case 89:
        return L"8/9 CODE RATE";
    case 910:
        return L"9/10 CODE RATE";
    default:
        return L"";
    }
}

} // namespace

// k must equal the number of channels the plan holds after this call: frequency and name are
// appended, while the other lists are written at index k - 1.
bool ReadIniChannelLine(std::wstring_view line, ChannelPlanRecord& plan, int k) {
    plan.AppendEmptyChannelEntries();
    size_t equals = line.find(L'=');
    std::wstring name = equals == std::wstring_view::npos ? L"" : std::wstring(line.substr(0, equals));
    auto fields = SplitFields(equals == std::wstring_view::npos ? line : line.substr(equals + 1));
    // Pads a short line with empty fields and drops extra ones, so the indexes up to 5 used below
    // are valid.
    fields.resize(6);
    float frequency = LeadingFloat(fields[0]);
    plan.FrequencyList.push_back(FrequencyText(frequency));
    plan.CentreFrequencyList.push_back(FrequencyText(frequency));
    plan.ChannelNameList.push_back(name);

    size_t i = static_cast<size_t>(k - 1);
    const std::wstring& polarization = fields[1];
    std::wstring supply = polarization == L"V" || polarization == L"R"   ? L"13V"
                          : polarization == L"H" || polarization == L"L" ? L"18V"
                                                                         : L"";
    // A frequency of 11778 with V gives "13V+22kHz LNB"; 11700 itself still gets no tone. An
    // unknown polarization leaves the entry as it was appended.
    if (!supply.empty()) plan.LnbList[i] = supply + (frequency > 11700.0f ? L"+22kHz LNB" : L" LNB");
    plan.SymbolRateList[i] = LeadingInt(fields[2]) > 74999 ? L"27500 SYMB.RATE" : fields[2] + L" SYMB.RATE";
    plan.CodeRateList[i] = CodeRateText(LeadingInt(fields[3]));
    plan.SignalTypeList[i] = fields[4] == L"S2" ? L"DVB-S2" : fields[4];
    if (fields[5] == L"QPSK" || fields[5] == L"8PSK") plan.ConstellationList[i] = fields[5] + L" CONSTEL";
    return true;
}

ChannelPlanRecord ParseIniPlan(std::string_view text) {
    ChannelPlanRecord plan;
    plan.SourceFormat = L"INI";
    plan.Protection = L"PROT";
    bool channels = false;
    int k = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::wstring line = Trim(ax::AnsiToWide(text.substr(start, end - start)));
        start = end + 1;
        if (line.empty() || Contains(line, L";")) continue;
        if (channels) {
            ReadIniChannelLine(line, plan, ++k);
            if (k == plan.ChannelCount) break;
        } else if (Contains(line, L"TYPE")) {
            // Drops the first character and the last five: "[SATTYPE]" has 9, so substr(1, 3)
            // gives "SAT".
            plan.Band = line.size() > 6 ? line.substr(1, line.size() - 6) : L"";
        } else if (Contains(line, L"2=")) {
            std::wstring name = line.substr(2);
            // The name ends at the first blank: "2=Astra 19E" gives "Astra".
            plan.PlanName = RemoveChars(Trim(name.substr(0, name.find(L' '))), L" ");
        } else if (Contains(line, L"0=")) {
            plan.ChannelCount = LeadingInt(line.substr(2));
            channels = true;
        }
    }
    return plan;
}

bool ReadIniPlan(const std::filesystem::path& path, ChannelPlanRecord& slot) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log(ax::AnsiToWide(std::strerror(errno)) + L" : " + ax::FromPath(path));
        ShowMessage(LanguageText(349), BoxIcon::Error);
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.empty()) {
        Log(L" File length is 0 " + ax::FromPath(path));
        ShowMessage(LanguageText(349), BoxIcon::Error);
        return false;
    }
    slot = ParseIniPlan(text);
    return true;
}

} // namespace plans
