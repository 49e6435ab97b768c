// The update folder reader: the ".INI" block of the detected equipment names the script to run.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "script/QsxInterpreter.h"
#include "script/ScriptText.h"

namespace qsx {

namespace fs = std::filesystem;

namespace {

// Gives -1 while there is no settings object.
int32_t DetectedEquipmentId() {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->Equipment().EquipmentId : -1;
}

// Cuts by width alone, without checking which key stands there: "NAME=ABC" with 5 gives "ABC". A
// line shorter than the key gives an empty text.
std::wstring ValueAfter(const std::wstring& line, size_t keyWidth) {
    return line.size() < keyWidth ? std::wstring() : Trim(line.substr(keyWidth));
}

// Entry names in a fixed order, so that "the last .INI" is the same on every machine.
std::vector<std::wstring> ListFolder(const std::wstring& folder) {
    std::vector<std::wstring> names;
    std::error_code error;
    // An unreadable folder gives an empty list and no exception; ReadUpdateIni then ends with 111.
    for (fs::directory_iterator it(ax::ToPath(folder), error), end; !error && it != end; it.increment(error))
        names.push_back(ax::FromPath(it->path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Looks for the block whose name and id both match the detected equipment and runs the first
// PATCHFILE script in it. Returns 111, 112 or 450 when a file is missing or cannot be opened, 115
// when the named script is absent, 243 when no name value was found, the script's own result after
// a run, and 0 when a name was found but no script ran.
ScriptResult QsxInterpreter::ReadUpdateIni(std::wstring folder, std::wstring equipmentName) {
    const bool morven = m_form == QsxForm::Morven;
    m_vars.lastResult = 9;
    if (morven) Log(L"Start reading INI file");
    const std::wstring name = ToUpperAscii(equipmentName);
    const std::wstring idText = std::to_wstring(DetectedEquipmentId());

    std::wstring iniName;
    bool scriptPresent = false;
    for (const auto& entry : ListFolder(folder)) {
        const std::wstring upper = ToUpperAscii(entry);
        // Any entry containing ".INI" counts, and the last one in sort order wins.
        if (Contains(upper, L".INI")) iniName = entry;
        if (Contains(upper, L".QSX")) scriptPresent = true;
    }
    if (iniName.empty()) {
        Log(L".INI file not found in the directory :" + folder);
        return 111;
    }
    if (!scriptPresent) {
        Log(L".QSX file not found in the directory :" + folder);
        return 112;
    }

    const std::wstring iniPath = folder + iniName;
    const fs::path path = ax::ToPath(folder) / ax::ToPath(iniName);
    std::error_code error;
    std::ifstream ini;
    // Some systems let a directory be opened as a stream, so it is ruled out first; no open has
    // then set errno, and the message uses EISDIR.
    if (!fs::is_directory(path, error)) ini.open(path, std::ios::binary);
    if (!ini.is_open()) {
        Log(ax::AnsiToWide(std::strerror(fs::is_directory(path, error) ? EISDIR : errno)) + L" : " + iniPath);
        return 450;
    }

    std::wstring nameValue;
    bool selected = false;
    std::wstring asWritten;
    while (ReadTextLine(ini, asWritten)) {
        const std::wstring line = ToUpperAscii(asWritten);
        // The next block ends this one, so its script can never run for this equipment; "ID=" lines before it
        // list more ids of the same block.
        if (selected && Trim(line).rfind(L"NAME=", 0) == 0) break;
        // For equipment ABC with id 12, "NAME=ABC" sets nameValue, "ID=12" selects the block and
        // "PATCHFILE=up.qsx" runs up.qsx. "NAME=ABCD" contains the name too, but then the equality
        // test at the id line fails.
        if (Contains(line, name)) {
            nameValue = ValueAfter(line, 5);
        } else if (Contains(line, idText)) {
            if (LeadingInt(ValueAfter(line, 3)) == DetectedEquipmentId() && nameValue == name) {
                selected = true;
                if (morven) Log(L"Both Eq name and id are same");
            }
        }
        if (!selected || Contains(line, L"BAUD")) continue;
        if (Contains(line, L"PATCHFILE")) {
            // Taken from the line as written, since the upper-cased copy has lost the file name's
            // letter case.
            const std::wstring scriptName = ValueAfter(asWritten, 10);
            if (!FileExistsInFolder(folder, scriptName)) {
                Log(L".QSX file not specified in (.INI) file");
                return 115;
            }
            const ScriptResult result = RunQsxFile(folder, scriptName, L"");
            ini.close();
            ResetPageProgress();
            return result;
        }
        if (Contains(line, L"MODEL")) break;
    }
    if (nameValue.empty()) {
        Log(L"Equipment not supported for this update, to the version : ");
        return 243;
    }
    if (morven) Log(L"Error reference  : " + nameValue);
    return 0;
}

} // namespace qsx
