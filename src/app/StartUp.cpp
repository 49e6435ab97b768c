/*
 * Builds the program's start banner as one log record, its middle line indented by a tab and
 * eleven blanks.
 */
#include "app/StartUp.h"

#include "foundation/Globals.h"

LogText StartBanner(const std::wstring& productName) {
    const std::wstring stars(63, L'*');
    return LogText(stars) + L"\n\t" + std::wstring(11, L' ') + L"Ardelux4 Started Version " +
           kProgramVersion + L"(" + productName + L")\n" + stars;
}
