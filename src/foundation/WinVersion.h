#pragma once
// The Windows version the program believes it runs on. The program always takes the newest Windows road, so
// the version detected is Windows 10 (NT 10.0); tests force another version to reach the older roads.
#include <cstdint>
#include <string>

struct OsVersionRecord {
    enum Platform : uint32_t { Win32s = 0, Windows9x = 1, WindowsNT = 2, WindowsCE = 3 };
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;
};

class WinVersionInfo {
public:
    // Detects the version once per process; later instances change nothing.
    WinVersionInfo();

    // 1..7 for the 9x family, 101..106 for NT 3.51..6.0, 200 for any later NT, 201 for CE, else 0.
    int GetVersionCode() const;
    OsVersionRecord Record() const;

    // Replaces the detected version for the rest of the process (tests).
    static void Force(const OsVersionRecord& record);
};

// "WIN95" .. "WIN10" for the version, "Windows m.n" for Win32s, empty for an unknown version.
std::wstring WindowsNameOf(const OsVersionRecord& record);

// Sets g_strOsName from the detected version and logs "major : minor".
void GetWindowsName();

// The operating system's product name for the log banner: PRETTY_NAME of /etc/os-release.
std::wstring GetWindowsProductName();
