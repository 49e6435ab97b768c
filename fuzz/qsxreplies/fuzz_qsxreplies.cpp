// Feeds arbitrary bytes as the instrument's replies inside a script run: each reply the script engine asks
// for (ASK, READ, TEST, WAITANSWER, the module queries of GETDATADIS and GETINFODIS, a resource file's
// answer) is the next line of the input, and the first byte picks the script and its form. Or the bytes are
// an update folder's ".INI" that the engine reads for the script to run: it must read the same with LF and
// with CR LF line ends, and only a script of the folder itself may run.
#include "FuzzCheck.h"
#include "FuzzScriptLink.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "script/ModuleDiscovery.h"
#include "script/PageStatus.h"
#include "script/QsxInterpreter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using ax::fuzz::Check;
using ax::fuzz::WithCrLf;

// Scripts that read the instrument's replies, the engine's ways of reading each.
const char* const kScripts[] = {
    "OPENCOM\nASK *?VE\nREAD (B1,*?X)\nREAD (W2,*?Y,SWAP)\nWRITE (W2,*Y,SWAP)\nTEST *T\nIFERROR\nSEND *E\n"
    "ENDIF\nWAITANSWER(OK)\nCLOSECOM\n",
    "GETDATADIS\nIFVERDIS > 3.2.0\nSEND *V\nENDIF\nIFUPDATEDIS 01 LPC 3.20\nSEND *U\nELSE\n"
    "IFUPDATEDIS 42 fpga 1.0\nSEND *F\nENDIF\nENDIF\n",
    "GETINFODIS\nGETDATADIS\nGETINFODIS\n",
    "GETRESOURCE LOG.DAT 01 T\nIFVER4 1.2\nSEND *4\nENDIF\n",
};

// Hands out the input's lines as replies, then nothing; a command of the script outside the update folder is
// noted.
class ReplyLink : public ax::fuzz::FuzzScriptLink {
public:
    explicit ReplyLink(std::string_view replies) : m_rest(replies) {}
    std::wstring Next() override { return ax::AnsiToWide(NextBytes()); }
    void Sending(const std::wstring& command) override { outsideRan = outsideRan || command == L"*OUTSIDE"; }
    std::string ReadAvailable(size_t maximum) override { return NextBytes().substr(0, maximum); }
    bool outsideRan = false;

private:
    std::string NextBytes() {
        const size_t end = std::min(m_rest.find('\n'), m_rest.size());
        std::string line(m_rest.substr(0, end));
        m_rest.remove_prefix(std::min(end + 1, m_rest.size()));
        return line;
    }
    std::string_view m_rest;
};

class QuietPage : public qsx::UpdatePageStatus {
public:
    void SetStatusText(qsx::UpdatePage, const std::wstring&) override {}
    void SetProgressText(qsx::UpdatePage, const std::wstring&) override {}
    void SetProgressRange(qsx::UpdatePage, int) override {}
    void SetProgressPosition(qsx::UpdatePage, int) override {}
    void WaitForOk(std::optional<qsx::UpdatePage>, const std::wstring&, const std::wstring&) override {}
    void Beep(int, int) override {}
};

bool KnownResult(qsx::ScriptResult result) {
    static const int kCodes[] = {-1,  0,   2,   4,   5,   6,   7,   9,   10,  111,
                                 112, 115, 116, 243, 283, 284, 285, 286, 450, 473};
    return std::find(std::begin(kCodes), std::end(kCodes), result) != std::end(kCodes);
}

// The equipment may count up to 256 modules, and no reply changes which module type a known record stands
// for.
void CheckModules(const qsx::ModuleTables& modules) {
    Check(modules.Reported().size() <= 256);
    for (size_t i = 0; i < modules.Known().size(); ++i) {
        const std::wstring& id = modules.Known()[i].strID;
        Check(id.empty() || id == std::to_wstring(qsx::kModuleTypeCatalogue[i]));
    }
}

// The update folder's .INI read by the engine of `form`, with the folder's own script, one beside the folder
// and the instrument named MORVEN-8 of id 7.
qsx::ScriptResult RunIni(qsx::QsxInterpreter& engine, const fs::path& root, const std::string& ini,
                         bool& outsideRan) {
    const fs::path folder = root / "update";
    std::ofstream(folder / "update.ini", std::ios::binary | std::ios::trunc) << ini;
    ReplyLink link("");
    engine.UseLinks({&link, &link});
    const qsx::ScriptResult result = engine.ReadUpdateIni(folder.wstring() + L"/", L"MORVEN-8");
    outsideRan = link.outsideRan;
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_bLogOn = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder root;
    static Xml_GlobalObj settings;
    static const bool prepared = [] {
        fs::create_directories(root.path() / "update");
        std::ofstream(root.path() / "update" / "f.qsx") << "SEND *INSIDE\n";
        std::ofstream(root.path() / "outside.qsx") << "SEND *OUTSIDE\n";
        g_pXmlGlobalObj = &settings;
        settings.UpdateEquipment([](EquipmentRecord& r) {
            r.E_Name = L"MORVEN-8";
            r.EquipmentId = 7;
        });
        return true;
    }();
    (void)prepared;
    if (size < 1) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

    g_bRun = true;
    g_strMode = L"ProfileUpdate";
    QuietPage page;
    qsx::SetUpdatePageStatus(&page);
    CQsxScript serial;
    CQsxScript_Morven morven;
    CQsxScript_Telnet telnet;
    qsx::QsxInterpreter* forms[] = {&serial, &morven, &telnet};
    const size_t scripts = std::size(kScripts);
    const size_t pick = data[0] % (scripts + 1);
    qsx::QsxInterpreter& engine = *forms[(data[0] / (scripts + 1)) % 3];
    if (pick < scripts) {
        std::ofstream(root.path() / "s.qsx", std::ios::binary | std::ios::trunc) << kScripts[pick];
        ReplyLink link(rest);
        engine.UseLinks({&link, &link});
        Check(KnownResult(engine.RunQsxFile(root.path().wstring() + L"/", L"s.qsx", L"")));
        CheckModules(engine.Modules());
    } else {
        bool outsideLf = false, outsideCrLf = false;
        const qsx::ScriptResult lf = RunIni(engine, root.path(), std::string(rest), outsideLf);
        const qsx::ScriptResult crLf = RunIni(engine, root.path(), WithCrLf(rest), outsideCrLf);
        Check(KnownResult(lf) && lf == crLf);
        Check(!outsideLf && !outsideCrLf);
    }
    qsx::SetUpdatePageStatus(nullptr);
    return 0;
}
