/*
 * Scans an update folder's INI text line by line in one pass, comparing in upper case. A matching
 * NAME= line sets `matched`, and the next ID= line supplies the subfamily id and ends the scan.
 */
#include "update/UpdateFolderIni.h"

#include "foundation/Log.h"
#include "platform/Text.h"
#include "script/ScriptText.h"
#include "update/PageFrame.h"

namespace ax::update {

UpdateIniCheck ReadUpdateFolderIni(std::istream& ini, const std::wstring& equipmentName, IniReading reading) {
    const bool withVersion = reading == IniReading::WithVersion;
    UpdateIniCheck check;
    bool versionPending = withVersion;
    for (std::wstring read; qsx::ReadTextLine(ini, read);) {
        const std::wstring line = UpperCase(read);
        const size_t id = line.find(L"ID=");
        const size_t name = line.find(L"NAME=");
        // Tested before the version, so an ID= line after the match is never read as one. If no
        // ID= line precedes the match, the version stays empty.
        if (check.matched && id != std::wstring::npos) {
            std::wstring value = line;
            for (size_t at; (at = value.find(L"ID=")) != std::wstring::npos;)
                value.erase(at, 3);
            check.iniId = value;
            break;
        }
        if (versionPending && id != std::wstring::npos) {
            // From the first digit 1 to 9 on, k + 4 characters at most (k its position).
            std::wstring rest = line.size() > 4 ? line.substr(4) : L"";
            // "ID=AB12.34" leaves "B12.34"; the digit at k = 1 allows five characters, giving
            // "12.34". Without such a digit the whole rest is kept.
            for (size_t k = 0; k < rest.size(); ++k)
                if (rest[k] >= L'1' && rest[k] <= L'9') {
                    rest = rest.substr(k, k + 4);
                    break;
                }
            check.version = rest;
            WriteLog(L"Version in INI File :" + check.version);
            versionPending = false;
        }
        if (name == std::wstring::npos || (check.matched && !withVersion)) continue;
        // Drops five characters, the length of "NAME=", so the key is expected at the start of the
        // line.
        const std::wstring value = line.size() > 5 ? line.substr(5) : L"";
        if (withVersion)
            WriteLog(LogText(L"EqName in INI File : ") + value + L"\nXml_GlobalObj->E_Name : " +
                     equipmentName);
        if (ax::EqualsNoCase(value, equipmentName)) {
            WriteLog(L"Both INI Eqname and Detected Eqname is same");
            check.matched = true;
        }
    }
    return check;
}

void LogSubFamilyRefused(const std::wstring& equipmentName) {
    WriteLog(L"SubFamily equipment model is not allowed to be updated through Ardelux 4 : " +
             LoggedName(equipmentName));
}

} // namespace ax::update
