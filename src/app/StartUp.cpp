#include "app/StartUp.h"

#include "foundation/Folders.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/LogRotation.h"
#include "foundation/WinVersion.h"

std::wstring StartBanner(const std::wstring& productName) {
    const std::wstring stars(63, L'*');
    return stars + L"\n\t" + std::wstring(11, L' ') + L"Ardelux4 Started Version " + kProgramVersion + L"(" +
           productName + L")\n" + stars;
}

bool StartProgram() {
    if (!InitFolders()) return false;
    GetWindowsName();
    RotateDailyLog();
    WriteLog(StartBanner(GetWindowsProductName()));
    return true;
}
