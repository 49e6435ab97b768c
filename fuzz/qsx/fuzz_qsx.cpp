// Runs arbitrary bytes as an update script in one of the three forms, against a link whose replies come from
// the same bytes, and checks that the run ends with a known code and sane state.
#include "FuzzCheck.h"
#include "FuzzScriptLink.h"
#include "foundation/Globals.h"
#include "platform/TempFolder.h"
#include "script/PageStatus.h"
#include "script/QsxInterpreter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using ax::fuzz::Check;

class FuzzLink : public ax::fuzz::FuzzScriptLink {
public:
    std::wstring Next() override {
        static const wchar_t* const kWords[] = {L"SUCCESS",     L"ACK", L"NAK",   L"PROTXON", L"PROTXFF",
                                                L"ERR",         L"",    L"12 34", L"V1.2.3",  L"...",
                                                L"ReceiveError"};
        return kWords[(seed = seed * 1103515245 + 12345) % (sizeof kWords / sizeof *kWords)];
    }
    std::string ReadAvailable(size_t maximum) override {
        return std::string(std::min<size_t>(maximum, 8), 'A');
    }
    uint32_t seed = 1;
};

// Ends endless jump loops through the stop flag, as a user would.
class FuzzPage : public qsx::UpdatePageStatus {
public:
    void SetStatusText(qsx::UpdatePage, const std::wstring&) override {}
    void SetProgressText(qsx::UpdatePage, const std::wstring&) override {}
    void SetProgressRange(qsx::UpdatePage, int) override {}
    void SetProgressPosition(qsx::UpdatePage, int) override {
        if (++lines > 500) g_bRun = false;
    }
    void WaitForOk(std::optional<qsx::UpdatePage>, const std::wstring&, const std::wstring&) override {}
    void Beep(int, int) override {}
    int lines = 0;
};

// WAIT sleeps for real; inputs that could reach it are left out.
bool MayWait(std::string_view bytes) {
    std::string upper(bytes);
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t at = upper.find("WAIT"); at != std::string::npos; at = upper.find("WAIT", at + 1))
        if (upper.compare(at, 10, "WAITANSWER") != 0 && upper.compare(at, 12, "WAITFLUSHING") != 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder folder;
    if (size < 1) return 0;
    const std::string_view script(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (MayWait(script)) return 0;
    std::ofstream(folder.path() / "f.qsx", std::ios::binary | std::ios::trunc) << script;

    g_bLogOn = false;
    g_bRun = true;
    g_strMode = L"ProfileUpdate";
    FuzzPage page;
    qsx::SetUpdatePageStatus(&page);
    FuzzLink link;
    link.seed = data[0];
    CQsxScript serial;
    CQsxScript_Morven morven;
    CQsxScript_Telnet telnet;
    qsx::QsxInterpreter* forms[] = {&serial, &morven, &telnet};
    qsx::QsxInterpreter& engine = *forms[data[0] % 3];
    engine.UseLinks({&link, &link});
    const qsx::ScriptResult result = engine.RunQsxFile(folder.path().wstring() + L"/", L"f.qsx", L"");
    static const int kCodes[] = {-1, 0, 2, 4, 5, 6, 7, 9, 10, 116, 283, 284, 285, 286, 473};
    Check(std::find(std::begin(kCodes), std::end(kCodes), result) != std::end(kCodes));
    qsx::SetUpdatePageStatus(nullptr);
    return 0;
}
