/*
 * Keeps one version record for the whole process, guarded by a lock, and turns it into a numeric
 * code or a name. Instances of WinVersionInfo hold no data: the first one fills the record unless
 * Force has done so already. The product name is separate from this record and is read from the
 * system's os-release file.
 */
#include "foundation/WinVersion.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <mutex>
#include <sstream>

namespace {

std::mutex g_versionLock;
bool g_detected = false;
OsVersionRecord g_version;

int NineXCode(const OsVersionRecord& v) {
    // Only the low 16 bits count, since the 9x family keeps the version in the upper ones:
    // 0x040A08AE gives build 2222, which with version 4.10 is code 6.
    const uint32_t build = v.buildNumber & 0xFFFF;
    if (v.majorVersion != 4) return 0;
    // Build 950 gives 1, 951 to 1080 give 2, later ones 3 and earlier ones 0. The next line works
    // the same way around 1998 and 2182.
    if (v.minorVersion == 0) return build == 950 ? 1 : build <= 1080 ? (build >= 951 ? 2 : 0) : 3;
    if (v.minorVersion == 10) return build == 1998 ? 4 : build <= 2182 ? (build >= 1999 ? 5 : 0) : 6;
    if (v.minorVersion == 90) return 7;
    return 0;
}

int NtCode(const OsVersionRecord& v) {
    // Major and minor form one number: 5.1 becomes 501 and gives 104, 10.0 becomes 1000 and gives
    // 200.
    const uint32_t version = v.majorVersion * 100 + v.minorVersion;
    switch (version) {
    case 351:
        return 101;
    case 400:
        return 102;
    case 500:
        return 103;
    case 501:
        return 104;
    case 502:
        return 105;
    case 600:
        return 106;
    default:
        return 200;
    }
}

// Takes the value of one "KEY=value" line of an os-release file, quotes removed.
std::string OsReleaseValue(const std::string& content, const std::string& key) {
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        // The key must stand at the start of the line, so "NAME" does not match "PRETTY_NAME=".
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string value = line.substr(key.size() + 1);
        // Only a matching pair of quotes is removed; the size test keeps a single quote character
        // from serving as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

WinVersionInfo::WinVersionInfo() {
    std::lock_guard<std::mutex> lock(g_versionLock);
    if (g_detected) return;
    g_version = {10, 0, 19045, OsVersionRecord::WindowsNT};
    g_detected = true;
}

OsVersionRecord WinVersionInfo::Record() const {
    std::lock_guard<std::mutex> lock(g_versionLock);
    return g_version;
}

int WinVersionInfo::GetVersionCode() const {
    const OsVersionRecord v = Record();
    switch (v.platformId) {
    case OsVersionRecord::Windows9x:
        return NineXCode(v);
    case OsVersionRecord::WindowsNT:
        return NtCode(v);
    case OsVersionRecord::WindowsCE:
        return 201;
    default:
        return 0;
    }
}

void WinVersionInfo::Force(const OsVersionRecord& record) {
    std::lock_guard<std::mutex> lock(g_versionLock);
    g_version = record;
    // Marks the record as filled, or the next WinVersionInfo would overwrite the forced version.
    g_detected = true;
}

std::wstring WindowsNameOf(const OsVersionRecord& v) {
    switch (v.platformId) {
    case OsVersionRecord::Win32s:
        return L"Windows " + std::to_wstring(v.majorVersion) + L"." + std::to_wstring(v.minorVersion);
    case OsVersionRecord::Windows9x:
        if (v.minorVersion == 0) return L"WIN95";
        if (v.minorVersion == 10) return L"WIN98";
        if (v.minorVersion == 90) return L"WINME";
        return {};
    case OsVersionRecord::WindowsNT:
        switch (v.majorVersion * 100 + v.minorVersion) {
        case 500:
            return L"WIN2000";
        case 501:
            return L"WINXP";
        case 600:
            return L"WINVISTA";
        case 601:
            return L"WIN7";
        case 602:
            return L"WIN8";
        case 603:
            return L"WIN8.1";
        case 1000:
            return L"WIN10";
        default:
            return {};
        }
    default:
        return {};
    }
}

void GetWindowsName() {
    // Constructing the temporary makes sure the record is filled before it is read.
    const OsVersionRecord v = WinVersionInfo().Record();
    WriteLog(std::to_wstring(v.majorVersion) + L" : " + std::to_wstring(v.minorVersion));
    g_strOsName = WindowsNameOf(v);
}

std::wstring GetWindowsProductName() {
    auto content = ax::ReadWholeFile("/etc/os-release");
    // The second path is tried only when the first cannot be read, not when it lacks PRETTY_NAME;
    // that case gives an empty name.
    if (!content) content = ax::ReadWholeFile("/usr/lib/os-release");
    if (!content) return L"Error in Gettint Win Name";
    return ax::Utf8ToWideLossy(OsReleaseValue(*content, "PRETTY_NAME"));
}
