/*
 * Answers the script's module statements by asking the equipment about each module index and keeps
 * the outcome for later conditions. GETDATADIS empties both tables, stores the name, type and
 * version of each index as a reported record, folds that record into the known records of its type
 * and group, and ends with one question per catalogue type that can only add flags. CheckEq later
 * reads the known table, so a discovery has to come first. GETINFODIS shares the queries but only
 * writes to the log. A failing reply ends a statement through ModuleQueryFailed.
 */
#include "script/ModuleDiscovery.h"

#include <cwchar>

#include "foundation/Log.h"
#include "script/QsxInterpreter.h"
#include "script/ScriptLink.h"
#include "script/ScriptText.h"
#include "script/VersionCompare.h"

namespace qsx {

namespace {

// Starting value of each version part, which a reported version has to beat in MergeModule before
// it is stored.
const wchar_t* const kNoVersion = L"0.0.0.0";

ModuleRecord NoModule(const std::wstring& id, const std::wstring& subtype) {
    ModuleRecord r;
    r.strID = id;
    r.strSUBTYPE = subtype;
    r.strLPC = r.strDEC = r.strFPGA = r.strOTHER = kNoVersion;
    return r;
}

// A module of a member type is folded into its own record and into the group's.
int32_t GroupOf(int32_t type) {
    // The cases are decimal while the catalogue is written in hexadecimal: 17 and 18 are 0x11 and
    // 0x12, and their group 19 is 0x13. A new member type needs its group in the catalogue too, or
    // the second merge in FillModuleRecord finds no record.
    switch (type) {
    case 1:
    case 2:
        return 3;
    case 17:
    case 18:
        return 19;
    // Type 22 is its own group, so its record is merged twice; the second merge brings the same
    // values again.
    case 22:
        return 22;
    case 33:
    case 34:
    case 35:
        return 36;
    case 64:
    case 65:
    case 66:
    case 67:
        return 66;
    case 81:
    case 82:
        return 83;
    case 97:
    case 98:
    case 99:
    case 100:
        return 101;
    case 145:
    case 146:
    case 148:
        return 149;
    default:
        return -1;
    }
}

bool IsOneOf(int32_t type, std::initializer_list<int32_t> types) {
    for (int32_t t : types)
        if (t == type) return true;
    return false;
}

// A count the equipment gives as two hexadecimal characters.
int32_t TwoHex(const std::wstring& text) {
    // Only the first two characters count, so "1F03" gives 31. Text that is no hexadecimal number
    // gives 0.
    return static_cast<int32_t>(ReadHex(text.substr(0, 2)).value_or(0));
}

// The format must hold exactly one conversion for an unsigned value. The buffer suits the short
// queries used here: "*?NAA%02X" with a full eight digits takes 13 characters and the terminator.
std::wstring IndexText(const wchar_t* format, int32_t index) {
    wchar_t text[16];
    std::swprintf(text, 16, format, static_cast<unsigned>(index));
    return text;
}

bool IsFailingReply(const std::wstring& reply) {
    return reply.empty() || reply == L"NAK" || reply == L"PROTXFF" || reply == L"PROTXON" || reply == L"ERR";
}

// Unlike IsFailingReply this leaves out the empty reply, which GETINFODIS takes as the end of the
// module list and not as a failure.
bool IsReplyWord(const std::wstring& reply) {
    return reply == L"NAK" || reply == L"PROTXFF" || reply == L"PROTXON";
}

} // namespace

// ---- Tables
// ------------------------------------------------------------------------------------------------

void ModuleTables::ResetDetectedModules() {
    m_reported.clear();
    m_selection = {};
}

// The ids are written in decimal, the form FindModuleIndex compares. Until this has run once the
// ids are empty, so no type is found and nothing can be folded in.
void ModuleTables::ResetKnownModules() {
    for (size_t i = 0; i < m_known.size(); ++i)
        m_known[i] = NoModule(std::to_wstring(kModuleTypeCatalogue[i]), L"0");
}

void ModuleTables::ReserveReported(int32_t lastIndex) {
    // The argument is the last index, not a count: 3 makes four records. They exist at once, with
    // empty fields, until FillModuleRecord sets them.
    if (lastIndex >= 0) m_reported.resize(static_cast<size_t>(lastIndex) + 1);
}

int32_t ModuleTables::FindModuleIndex(int32_t type) const {
    const std::wstring id = std::to_wstring(type);
    for (size_t i = 0; i < m_known.size(); ++i)
        if (m_known[i].strID == id) return static_cast<int32_t>(i);
    return -1;
}

std::wstring ModuleTables::VersionPart(const std::wstring& version, int n) {
    if (n < 1 || n > 4) return {};
    // The split stops after n fields, so the last field is part n and a shorter list means the
    // part is missing: "3.10-1.2" gives "1.2" for part 2 and an empty text for part 3.
    const auto parts = SplitFields(version, L"-", static_cast<size_t>(n));
    return parts.size() < static_cast<size_t>(n) ? std::wstring() : Trim(parts.back());
}

std::wstring ModuleTables::ShortModuleName(const std::wstring& name) {
    const auto parts = SplitFields(name, L"-", 3);
    // A name of one part has nothing to shorten.
    if (parts.size() < 2) return name;
    // With two parts the second is cut to four characters, with three the last is dropped instead:
    // "AB-CDEFGH" becomes "AB-CDEF", while "AB-CDEFGH-1" becomes "AB-CDEFGH".
    return parts[0] + L"-" + (parts.size() == 2 ? parts[1].substr(0, 4) : parts[1]);
}

void ModuleTables::FillModuleRecord(size_t j, const std::wstring& id, const std::wstring& name,
                                    std::wstring version) {
    if (j >= m_reported.size()) m_reported.resize(j + 1);
    ModuleRecord& r = m_reported[j];
    // Starting from a blank record matters: a part that is not set below stays at the lowest
    // version and cannot displace a real one in the known table.
    r = NoModule(id, L"0x00");
    r.strNAME = ShortModuleName(name);
    version = Trim(RemoveChars(version, L"v"));
    r.strLPC = VersionPart(version, 1);
    // An LPC version below 3 marks a module in its boot program: 2.05 sets the flag, 3.10 does
    // not.
    r.flgBOOT = ax::LeadingDecimal(r.strLPC) < 3.0f;
    WriteLog((r.flgBOOT ? L"myORVX_Temp[i].flgBOOT = true -> " : L"myORVX_Temp[i].flgBOOT = false -> ") +
             r.strLPC);

    // Taken before the id may be rewritten below, so the part rules further down still see 66
    // while the merge uses the new id.
    const int32_t type = LeadingInt(r.strID);
    if (type == 66) {
        // The first letter of the version splits type 66 into B (65), C (64) and all others (67).
        // An empty version counts as one of the others.
        const wchar_t first = version.empty() ? L'\0' : version[0];
        if (first == L'B' || first == L'b') {
            r.strSUBTYPE = L"0x01";
            r.strID = L"65";
        } else if (first == L'C' || first == L'c') {
            r.strSUBTYPE = L"0x02";
            r.strID = L"64";
        } else {
            r.strID = L"67";
        }
    }
    // A module in its boot program gives its LPC part only. Otherwise the type decides what each
    // place means: for type 34, "3.10-1.2-0.7" is LPC 3.10, FPGA 1.2 and OTHER 0.7, while type 52
    // has FPGA in place 2 and DEC in place 4.
    if (!r.flgBOOT) {
        if (IsOneOf(type, {1, 2, 81, 82})) r.strDEC = VersionPart(version, 2);
        if (type == 52) r.strDEC = VersionPart(version, 4);
        if (IsOneOf(type, {17, 18, 22, 34, 35, 50, 52, 66, 97, 100, 145, 146, 148}))
            r.strFPGA = VersionPart(version, 2);
        if (IsOneOf(type, {34, 35})) r.strOTHER = VersionPart(version, 3);
    }

    const int32_t p = FindModuleIndex(LeadingInt(r.strID));
    // A type outside the catalogue stays in the reported table alone, where CheckEq does not look.
    if (p == -1) return;
    MergeModule(j, p);
    if (const int32_t group = GroupOf(LeadingInt(m_known[static_cast<size_t>(p)].strID)); group != -1)
        MergeModule(j, FindModuleIndex(group));
}

// Name and boot flag come from the module merged last, whereas each version part keeps the highest
// seen. With several modules of one type the record can therefore mix values of different modules.
// An index of -1, as FindModuleIndex returns it, is ignored.
void ModuleTables::MergeModule(size_t j, int32_t p) {
    if (p < 0 || static_cast<size_t>(p) >= m_known.size() || j >= m_reported.size()) return;
    WriteLog(LogText(L" Previous Index: ") + std::to_wstring(p) + L" \n Current Index: " +
             std::to_wstring(j) + L"\n");
    const ModuleRecord& from = m_reported[j];
    ModuleRecord& to = m_known[static_cast<size_t>(p)];
    to.flgDETECTED = true;
    to.flgBOOT = from.flgBOOT;
    to.strNAME = from.strNAME;
    const struct {
        const wchar_t* name;
        std::wstring ModuleRecord::*version;
    } parts[] = {{L"LPC", &ModuleRecord::strLPC},
                 {L"DEC", &ModuleRecord::strDEC},
                 {L"FPGA", &ModuleRecord::strFPGA},
                 {L"OTHER", &ModuleRecord::strOTHER}};
    for (const auto& part : parts) {
        const bool higher = IsVersionCheck(from.*part.version, to.*part.version, L">");
        WriteLog(std::wstring(part.name) + (higher ? L" Version TRUE" : L" Version FALSE"));
        if (higher) to.*part.version = from.*part.version;
    }
}

void ModuleTables::NoteTypeReply(size_t place, const std::wstring& reply) {
    if (place >= m_known.size()) return;
    ModuleRecord& r = m_known[place];
    const std::wstring detected = reply.substr(0, 2);
    if (LeadingInt(detected) == 0) return;
    r.flgDETECTED = true;
    // The size test comes first because substr throws when the reply is shorter than its start
    // position. "0201" means two modules found, one of them in its boot program. A zero count
    // leaves a flag set by an earlier merge as it is.
    const bool boot = reply.size() > 2 && LeadingInt(reply.substr(2, 2)) != 0;
    if (boot) r.flgBOOT = true;
    WriteLog(L"NTD: Type=" + IndexText(L"%02X", LeadingInt(r.strID)) + L", Detected Module=" + detected +
             (boot ? L", BOOT Mode = TRUE" : L", BOOT Mode = FALSE"));
}

bool ModuleTables::CheckEq(const std::wstring& type, const std::wstring& part) {
    m_selection.index = -1;
    m_selection.name.clear();
    m_selection.id.clear();
    m_selection.part.clear();
    // The script writes the type in hexadecimal and the table holds it in decimal: "13" looks for
    // id 19.
    const int32_t wanted = static_cast<int32_t>(ReadHex(type).value_or(0));
    for (size_t i = 0; i < m_known.size(); ++i) {
        const ModuleRecord& r = m_known[i];
        if (!r.flgDETECTED || LeadingInt(r.strID) != wanted) continue;
        const std::wstring word = ToUpperAscii(part);
        const std::wstring* version = word == L"LPC"     ? &r.strLPC
                                      : word == L"DEC"   ? &r.strDEC
                                      : word == L"FPGA"  ? &r.strFPGA
                                      : word == L"OTHER" ? &r.strOTHER
                                                         : nullptr;
        // An unknown part word ends the search at once, since type ids do not repeat in the table.
        if (!version) return false;
        m_selection = {static_cast<int32_t>(i), r.strID, r.strNAME, *version, part};
        return true;
    }
    return false;
}

// ---- Statements
// --------------------------------------------------------------------------------------------

ScriptResult QsxInterpreter::ModuleQueryFailed(const std::wstring& reply) {
    // ReplyToResult has no code for an empty reply or "ERR" and gives 0, which still ends the run
    // because only 9 lets it go on.
    m_vars.lastResult = ReplyToResult(reply);
    return m_vars.lastResult;
}

ScriptResult QsxInterpreter::ExeGetDataDis(const std::wstring& argument) {
    if (!Acting()) return 9;
    if (m_form == QsxForm::Morven) {
        Log(L"Command executed : GETDATADIS " + argument);
        return 9;
    }
    // Both resets must come before the first query. Merging only raises versions, so those of
    // equipment asked earlier would otherwise survive.
    m_modules.ResetDetectedModules();
    m_modules.ResetKnownModules();
    Log(L"Command executed : GETDATADIS " + argument);
    ScriptLink& link = Link();

    std::wstring reply = Trim(link.QueryEquipmentValue(L"*?NMD"));
    if (IsFailingReply(reply)) return ModuleQueryFailed(reply);
    Log(L"ExeGetDataDIS() -> Result for the *?NMD command :" + reply);
    reply = Trim(link.QueryEquipmentValue(L"*?NTD"));
    if (IsFailingReply(reply)) return ModuleQueryFailed(reply);
    Log(L"ExeGetDataDIS() -> Result for the *?NTD command :" + reply);
    // The first two digits are used as the last index, so "03" leads to indexes 0 to 3. The boot
    // count is the last two digits and goes to the log only.
    const int32_t last = TwoHex(reply);
    const int32_t bootCount = TwoHex(reply.size() > 2 ? reply.substr(reply.size() - 2) : reply);
    Log(L"ExeGetDataDIS() -> iConType=" + std::to_wstring(last) + L",iConBoot=" + std::to_wstring(bootCount));
    m_modules.ReserveReported(last);

    const std::wstring rule(49, L'=');
    LogText summary = LogText(rule) + L"\n \t\tDetected Modules\n" + rule + L"\n";
    for (int32_t j = 0; j <= last; ++j) {
        const std::wstring index = IndexText(L"%02x", j);
        // The answer is handed back even when it fails, so that the caller can turn it into a
        // result code. Leaving the loop this way keeps the records filled so far and skips the
        // per-type queries.
        auto ask = [&](const std::wstring& query, std::wstring& answer) {
            answer = Trim(link.QueryEquipmentValue(query));
            return !IsFailingReply(answer);
        };
        auto logResult = [&](const std::wstring& query, const std::wstring& shown) {
            Log(L"ExeGetDataDIS() -> Result for the " + query + L" command :" + shown);
        };
        std::wstring name, id, version;
        if (!ask(L"*?NAA" + index, name)) return ModuleQueryFailed(name);
        logResult(L"*?NAA" + index, name);
        if (!ask(L"*?IDA" + index, id)) return ModuleQueryFailed(id);
        const std::wstring typeText = Trim(id.substr(0, 2));
        logResult(L"*?IDA" + index, m_form == QsxForm::Telnet ? typeText : id);
        if (!ask(L"*?VEA" + index, version)) return ModuleQueryFailed(version);
        logResult(L"*?VEA" + index, version);
        const std::wstring stars(28, L'*');
        Log(LogText(stars) + L"\nID =" + typeText + L"\nName =" + name + L"\nVersion =" + version + stars);

        // Converts the type from hexadecimal to the decimal text the tables use: "13" becomes
        // "19".
        const std::wstring identifier = std::to_wstring(static_cast<int32_t>(ReadHex(typeText).value_or(0)));
        m_modules.FillModuleRecord(static_cast<size_t>(j), identifier, name, version);
        // Taken after FillModuleRecord, which may resize the vector and would leave an earlier
        // reference dangling.
        const ModuleRecord& r = m_modules.Reported()[static_cast<size_t>(j)];
        summary += LogText(L"ID[") + std::to_wstring(j) + L"]=" + identifier + L"," + name + L"," + version +
                   L"\n" + L"ID = " + typeText + L"\n" + L"Name = " + r.strNAME + L"\n" + L"LPC Version = " +
                   r.strLPC + L"\n" + L"DEC Version = " + r.strDEC + L"\n" + L"FPGA Version = " + r.strFPGA +
                   L"\n" + L"OTHER Version = " + r.strOTHER + L"\n\n";
    }
    Log(summary);
    QueryModuleTypes();
    return 9;
}

void QsxInterpreter::QueryModuleTypes() {
    ScriptLink& link = Link();
    // Each type goes out in hexadecimal: the record with id 19 is asked with "*?NTD13".
    for (size_t i = 0; i < m_modules.Known().size(); ++i) {
        const int32_t type = LeadingInt(m_modules.Known()[i].strID);
        // A failing reply reads as no module.
        m_modules.NoteTypeReply(i, Trim(link.QueryEquipmentValue(IndexText(L"*?NTD%02X", type))));
    }
}

ScriptResult QsxInterpreter::ExeGetInfoDis(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : GETINFODIS  " + argument);
    ScriptLink& link = Link();
    const std::wstring count = Trim(link.QueryEquipmentValue(L"*?NMD"));
    if (IsFailingReply(count)) return ModuleQueryFailed(count);
    Log(L"ExeGetDataDIS() -> Result for the *?NMD command :" + count);
    const int32_t last = TwoHex(count);
    Log(L"Total Modules :" + std::to_wstring(last));

    LogText info = L"\n";
    for (int32_t i = 0; i <= last; ++i) {
        info += LogText(L"MODULE INFORMATION -> ") + std::to_wstring(i);
        const std::wstring name = Trim(link.QueryEquipmentValue(IndexText(L"*?NAA%02X", i)));
        if (IsReplyWord(name)) return ModuleQueryFailed(name);
        // An empty name or version ends the list with success and logs the number of modules
        // before it. The collected text is written only when the loop reaches its last index.
        if (name.empty()) {
            Log(L"Total module found is : " + std::to_wstring(i));
            return 9;
        }
        info += LogText(L"\nNAME = ") + name;
        const std::wstring version = link.QueryLongReply(IndexText(L"*?VEA%02X", i));
        if (IsReplyWord(version)) return ModuleQueryFailed(version);
        if (version.empty()) {
            Log(L"Total module found is : " + std::to_wstring(i));
            return 9;
        }
        info += LogText(L"\nVERSION = ") + version + L"\n\n";
    }
    Log(info);
    return 9;
}

ScriptResult QsxInterpreter::ExeGetInfoDisFixed(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : GETINFODIS  " + argument);
    // No count is asked: the first 15 indexes, up to the first empty answer.
    for (int32_t i = 0; i < 15; ++i) {
        // The name is trimmed, the version taken as it came.
        for (const auto& [query, trim] : {std::pair{L"*?NAA%02X", true}, std::pair{L"*?VEA%02X", false}}) {
            std::wstring answer = Link().QueryLongReply(IndexText(query, i));
            if (trim) answer = Trim(answer);
            if (IsReplyWord(answer)) return ModuleQueryFailed(answer);
            // Each answer is logged as it arrives, so what came before the empty one is already in
            // the log.
            if (answer.empty()) {
                Log(L"Total module found is : " + std::to_wstring(i));
                return 9;
            }
            Log(L"MODULE " + std::to_wstring(i) + L" : is " + answer);
        }
    }
    return 9;
}

} // namespace qsx
