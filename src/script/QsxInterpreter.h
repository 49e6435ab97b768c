#pragma once
// The interpreter of ".QSX" update scripts. One implementation serves the three link forms; each form keeps
// its own variables for the whole program (last result, progress count, line-total text, B and W banks).
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "script/ModuleDiscovery.h"
#include "script/PageStatus.h"

struct EquipmentRecord;

namespace qsx {

class ScriptLink;

// 9 completed or go on; 10 stopped; other codes end the run (see the update pages' message table).
using ScriptResult = int32_t;

enum class QsxForm { Serial, Morven, Telnet };

struct FormVariables {
    ScriptResult lastResult = 0;
    int32_t progressCount = 0;
    std::wstring lineTotal; // line count of the HEX file being sent
    std::array<int32_t, 256> varB{};
    std::array<int32_t, 256> varW{};
};

// The command objects a form sends through. The serial form uses `serial`, the Ethernet form `ethernet`, the
// Morven form `ethernet` when the equipment record holds an address and a port, else `serial`.
struct ScriptLinks {
    ScriptLink* serial = nullptr;
    ScriptLink* ethernet = nullptr;
};

// The program's command objects of a form (the link layer's classes).
ScriptLinks DefaultScriptLinks(QsxForm form);

class QsxInterpreter {
public:
    QsxInterpreter(const QsxInterpreter&) = delete;
    QsxInterpreter& operator=(const QsxInterpreter&) = delete;

    // Runs folder + scriptName (the folder ends with a separator); the third text is not used.
    ScriptResult RunQsxFile(std::wstring folder, std::wstring scriptName, std::wstring unused);
    // Runs the script that the update folder's ".INI" names for the detected equipment (serial and Morven).
    ScriptResult ReadUpdateIni(std::wstring folder, std::wstring equipmentName);

    void ClearPageStatus();
    void ResetPageProgress();

    static bool FileExistsInFolder(std::wstring folder, std::wstring fileName);
    static ScriptResult ReplyToResult(const std::wstring& reply);
    // The check value of a resource frame: its low 8 bits are the check byte sent after the data.
    static int32_t ModuleChecksum(const uint8_t* data, size_t length);
    // The file's length, or -1 (logged) when it cannot be opened; `shown` names it in the log.
    static int64_t GetFileSize(const std::filesystem::path& path, const std::wstring& shown);

    // Sends through other command objects (tests, fuzzing).
    void UseLinks(ScriptLinks links) { m_links = links; }

    bool ExecuteFlag() const { return m_execute; }
    bool ErrorFlag() const { return m_error; }
    int32_t ActiveIfDepth() const { return m_activeDepth; }
    int32_t IfNestingDepth() const { return m_nestDepth; }
    const std::wstring& LastAnswer() const { return m_lastAnswer; }
    QsxForm Form() const { return m_form; }
    const ModuleTables& Modules() const { return m_modules; }

protected:
    QsxInterpreter(QsxForm form, FormVariables& variables);
    ~QsxInterpreter();

private:
    struct Label {
        std::wstring text;
        int32_t line;
        int32_t ifDepth;
    };
    struct PrePassResult {
        ScriptResult failure = 0; // 116, 283, 284, or 0
        int32_t count = 0;
    };

    // Runner.
    PrePassResult CountHexLines(const std::wstring& folder, const std::wstring& scriptName);
    // False when the script could not be read to its end.
    bool LabelPass(std::istream& script, const std::wstring& scriptName);
    std::optional<ScriptResult> Dispatch(const std::wstring& keyword, const std::wstring& argument,
                                         std::istream& script);
    void Jump(const std::wstring& argument, std::istream& script);

    // Conditions.
    void ExeIf(const std::wstring& argument);
    void ExeIfError();
    void ExeElse();
    void ExeEndIf();

    // Variables.
    ScriptResult ExeSet(const std::wstring& argument);
    ScriptResult ExeCalc(const std::wstring& argument);
    ScriptResult ExeRead(const std::wstring& argument);
    ScriptResult ExeWrite(const std::wstring& argument);
    std::wstring ReadCommand(const std::wstring& argument);
    std::wstring WriteCommand(const std::wstring& argument);
    std::wstring TrimVersionReply(const std::wstring& reply, int length);
    int32_t* Variable(const std::wstring& field, bool decimalIndex);

    // Equipment statements.
    ScriptResult SendCommand(const std::wstring& argument);
    ScriptResult Force(const std::wstring& argument);
    ScriptResult Ask(const std::wstring& argument);
    ScriptResult Test(const std::wstring& argument);
    ScriptResult RawTx(const std::wstring& argument);
    ScriptResult WaitFlushing(const std::wstring& argument);
    ScriptResult WaitAnswer(const std::wstring& argument);
    ScriptResult SwBaud(const std::wstring& argument);
    void OpenCom();
    void CloseCom();
    void CharTicks(const std::wstring& argument);
    bool ReadAnswer(const std::wstring& expected);

    // Firmware records and version conditions.
    ScriptResult ExeSendRecords(const std::wstring& argument, bool moto);
    ScriptResult CountHexFileLines(const std::wstring& argument, bool moto);
    ScriptResult SendRecordFile(const std::wstring& argument, bool moto);
    static std::wstring StripVersionPrefix(const std::wstring& text);
    bool OpenVersionBlock();
    ScriptResult IfVersion(const std::wstring& argument, bool dis);
    ScriptResult IfUpdateDis(const std::wstring& argument);

    // Module discovery (ModuleDiscovery.cpp).
    ScriptResult ExeGetDataDis(const std::wstring& argument);
    ScriptResult ExeGetInfoDis(const std::wstring& argument);
    ScriptResult ExeGetInfoDisFixed(const std::wstring& argument);
    void QueryModuleTypes();
    ScriptResult ModuleQueryFailed(const std::wstring& reply);

    // Page feedback.
    void Display(const std::wstring& argument);
    void GetKey();
    void LogStatement(const std::wstring& argument);
    ScriptResult Verbose(const std::wstring& argument);
    void Alert();
    ScriptResult Wait(const std::wstring& argument);

    // Resource files.
    struct FixedFrameSend;
    struct CountedFrameSend;
    ScriptResult ExeSendResource(const std::wstring& argument);
    ScriptResult ExeSendBootRes(const std::wstring& argument);
    ScriptResult ExeGetResource(const std::wstring& argument);
    std::wstring SendFixedFrames(const FixedFrameSend& send);
    std::wstring SendCountedFrames(const CountedFrameSend& send);
    ScriptResult SendOutcome(const std::wstring& word, const std::wstring& sentLine,
                             const std::wstring& shown);
    void ShowPageStatus(const std::wstring& status, const std::wstring& progress);

    bool Acting() const { return m_execute && m_log; }
    bool IsEthernetRecord() const;
    ScriptLink& Link();
    std::optional<UpdatePage> Page() const; // of the mode word taken at the start of the run
    void Log(const LogText& text) const;
    // True, with a log line, when a pass over `file` stopped on a read error rather than at its end.
    bool ReadFailed(const std::istream& file, const std::wstring& path) const;

    const QsxForm m_form;
    FormVariables& m_vars;
    ScriptLinks m_links;

    bool m_execute = true;
    bool m_log = true;
    bool m_error = false;
    int32_t m_activeDepth = 0;
    int32_t m_nestDepth = 0;
    std::wstring m_folder;
    std::wstring m_lastAnswer;
    std::wstring m_mode;
    bool m_modeTaken = false;
    // The equipment's modules, the one IFUPDATEDIS selected, and the version it is being updated to.
    ModuleTables m_modules;
    std::wstring m_targetVersion;

    // Working state of one run.
    std::vector<Label> m_labels;
    int32_t m_lineNumber = 0;
};

} // namespace qsx

// The serial form.
class CQsxScript : public qsx::QsxInterpreter {
public:
    CQsxScript();
    static qsx::FormVariables& Variables();
};

// The Morven family's form: its serial link, or Ethernet when the equipment record holds an address and port.
class CQsxScript_Morven : public qsx::QsxInterpreter {
public:
    CQsxScript_Morven();
    static qsx::FormVariables& Variables();
};

// The Ethernet form.
class CQsxScript_Telnet : public qsx::QsxInterpreter {
public:
    CQsxScript_Telnet();
    static qsx::FormVariables& Variables();
};
