/*
 * Checks how a Windows version record turns into a numeric code and a name, and which addresses
 * reach the browser opener. The version tests share one record for the whole process: the first
 * expects the code of the default one, so it has to run before the second, which forces others and
 * leaves the last in place. The opener test puts a script of its own in front of PATH and compares
 * what the script wrote.
 */
#include "foundation/Globals.h"
#include "foundation/WebPage.h"
#include "foundation/WinVersion.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(WinVersion, TheProgramRunsAsWindows10) {
    EXPECT_EQ(WinVersionInfo().GetVersionCode(), 200);
    TempFolder tmp;
    // Set before GetWindowsName, because its log line is read from Log/Day.log below this folder.
    g_strDataFolder = tmp.path().wstring();
    GetWindowsName();
    EXPECT_EQ(g_strOsName.Get(), L"WIN10");
    EXPECT_EQ(ax::ReadWholeFile(tmp.path() / "Log" / "Day.log").value_or("").rfind("10 : 0<-->", 0), 0u);
    EXPECT_FALSE(GetWindowsProductName().empty());
}

TEST(WinVersion, ForcedVersionsGiveTheirCodesAndNames) {
    using P = OsVersionRecord;
    // For 4.0 records the build picks the code while the name stays WIN95: 950 gives 1, 1000 gives
    // 2, 1111 gives 3 and 900 gives 0.
    struct Case {
        OsVersionRecord record;
        int code;
        const wchar_t* name;
    } cases[] = {
        {{4, 0, 950, P::Windows9x}, 1, L"WIN95"},
        {{4, 0, 1000, P::Windows9x}, 2, L"WIN95"},
        {{4, 0, 1111, P::Windows9x}, 3, L"WIN95"},
        {{4, 0, 900, P::Windows9x}, 0, L"WIN95"},
        {{4, 10, 1998, P::Windows9x}, 4, L"WIN98"},
        {{4, 10, 2222, P::Windows9x}, 6, L"WIN98"},
        {{4, 90, 3000, P::Windows9x}, 7, L"WINME"},
        {{3, 51, 0, P::WindowsNT}, 101, L""},
        {{5, 0, 0, P::WindowsNT}, 103, L"WIN2000"},
        {{5, 1, 2600, P::WindowsNT}, 104, L"WINXP"},
        {{6, 0, 6000, P::WindowsNT}, 106, L"WINVISTA"},
        {{6, 1, 7601, P::WindowsNT}, 200, L"WIN7"},
        {{6, 2, 9200, P::WindowsNT}, 200, L"WIN8"},
        {{6, 3, 9600, P::WindowsNT}, 200, L"WIN8.1"},
        {{10, 0, 19045, P::WindowsNT}, 200, L"WIN10"},
        {{3, 10, 0, P::Win32s}, 0, L"Windows 3.10"},
        {{5, 0, 0, P::WindowsCE}, 201, L""},
    };
    for (const Case& c : cases) {
        WinVersionInfo::Force(c.record);
        WinVersionInfo later; // a later instance does not detect again
        EXPECT_EQ(later.GetVersionCode(), c.code) << c.record.majorVersion << "." << c.record.minorVersion;
        EXPECT_EQ(WindowsNameOf(later.Record()), c.name);
    }
}

// A stand-in "xdg-open" first in PATH records each argument it receives on a line of its own.
TEST(OpenInBrowser, OnlyWebAddressesReachTheOpenerAsOneArgument) {
    TempFolder tmp;
    const fs::path opener = tmp.path() / "xdg-open";
    const fs::path record = tmp.path() / "opened";
    ASSERT_TRUE(ax::ReplaceFile(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                            record.string() + "'; done\n"));
    ::chmod(opener.c_str(), 0755);
    setenv("PATH", (tmp.path().string() + ":" + std::getenv("PATH")).c_str(), 1);

    for (const wchar_t* refused : {L"file:///etc/passwd", L"/usr/bin/xterm", L"javascript:alert(1)",
                                   L"http://", L"http://a.example/\nb", L"ftp://a.example/", L""})
        OpenInBrowser(refused);
    // The scheme matches in any case. The space, semicolon and $(...) must arrive unchanged; a
    // shell would split the text or run part of it.
    OpenInBrowser(L"HTTPS://news.example/a b;$(reboot)&x=1");

    std::string opened;
    // The record may not be there yet when OpenInBrowser returns, so poll up to 1000 times 20 ms,
    // 20 s in all, until it ends in the newline that printf writes last.
    for (int waited = 0; waited < 20000 && (opened.empty() || opened.back() != '\n'); waited += 20) {
        ax::SleepMs(20);
        opened = ax::ReadWholeFile(record).value_or("");
    }
    EXPECT_EQ(opened, "HTTPS://news.example/a b;$(reboot)&x=1\n");
}
