/*
 * Runs an update script line by line against the equipment. RunQsxFile goes through the script
 * three times: once to size the progress bar, once to collect the jump labels, and once to
 * execute, where Dispatch hands each keyword to its method. A statement that returns 9 or no
 * result lets the run go on, and any other value ends it. The condition statements share one
 * execute flag and two depth counters, through which ELSE, ENDIF and JUMP find their place.
 * Commands leave through Link(), which picks the serial or Ethernet link by form and equipment
 * record.
 */
#include "script/QsxInterpreter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "foundation/Folders.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StopQuestion.h"
#include "link/LinkExchange.h"
#include "link/RunFlags.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "script/ScriptFiles.h"
#include "script/ScriptLink.h"
#include "script/ScriptText.h"
#include "script/StatementLine.h"
#include "script/VersionCompare.h"

namespace qsx {

namespace {

enum class Keyword {
    GetKey,
    Log,
    Force,
    Send,
    Read,
    Write,
    If,
    EndIf,
    Else,
    IfError,
    CloseCom,
    OpenCom,
    Ask,
    RawTx,
    WaitFlushing,
    WaitAnswer,
    Alert,
    SwBaud,
    Wait,
    Test,
    Jump,
    Set,
    Display,
    Calc,
    CharTicks,
    Verbose,
    SendHex,
    SendMoto,
    SendResource,
    SendBootRes,
    GetResource,
    IfVer4,
    IfVerDis,
    IfUpdateDis,
    GetDataDis,
    GetInfoDis
};

// Built once, at the first call. A word missing here is logged by Dispatch as a parse error and
// the run goes on, so a new statement needs its entry here as well as its case in the switch.
const std::unordered_map<std::wstring, Keyword>& KeywordTable() {
    static const std::unordered_map<std::wstring, Keyword> table = {
        {L"GETKEY", Keyword::GetKey},
        {L"LOG", Keyword::Log},
        {L"FORCE", Keyword::Force},
        {L"SEND", Keyword::Send},
        {L"READ", Keyword::Read},
        {L"WRITE", Keyword::Write},
        {L"IF", Keyword::If},
        {L"ENDIF", Keyword::EndIf},
        {L"ELSE", Keyword::Else},
        {L"IFERROR", Keyword::IfError},
        {L"CLOSECOM", Keyword::CloseCom},
        {L"OPENCOM", Keyword::OpenCom},
        {L"ASK", Keyword::Ask},
        {L"RAWTX", Keyword::RawTx},
        {L"WAITFLUSHING", Keyword::WaitFlushing},
        {L"WAITANSWER", Keyword::WaitAnswer},
        {L"ALERT", Keyword::Alert},
        {L"SWBAUD", Keyword::SwBaud},
        {L"WAIT", Keyword::Wait},
        {L"SENDHEX", Keyword::SendHex},
        {L"SENDMOTO", Keyword::SendMoto},
        {L"IFVER4", Keyword::IfVer4},
        {L"IFVERDIS", Keyword::IfVerDis},
        {L"IFUPDATEDIS", Keyword::IfUpdateDis},
        {L"GETDATADIS", Keyword::GetDataDis},
        {L"GETINFODIS", Keyword::GetInfoDis},
        {L"TEST", Keyword::Test},
        {L"JUMP", Keyword::Jump},
        {L"SET", Keyword::Set},
        {L"DISPLAY", Keyword::Display},
        {L"CALC", Keyword::Calc},
        {L"CHARTICKS", Keyword::CharTicks},
        {L"VERBOSE", Keyword::Verbose},
        {L"SENDRESOURCE", Keyword::SendResource},
        {L"SENDBOOTRES", Keyword::SendBootRes},
        {L"GETRESOURCE", Keyword::GetResource},
    };
    return table;
}

// Longest wait of WAIT and WAITFLUSHING: a day.
constexpr int32_t kMaxWaitSeconds = 24 * 60 * 60;
// The equipment takes a raw text of at most this many characters.
constexpr size_t kMaxRawText = 103;

// Without the global object an empty record is returned, so callers can read its fields with no
// null check of their own.
EquipmentRecord CurrentEquipment() {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->Equipment() : EquipmentRecord{};
}

std::wstring LanguageText(int n) {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->GetLanguageText(n) : std::wstring();
}

void Rewind(std::istream& in) {
    // The flags must be cleared first: after reading to the end the fail bit is set, and seekg
    // would then not move.
    in.clear();
    in.seekg(0);
}

uint32_t Swap16(uint32_t value) {
    // Exchanges the two low bytes and drops what lies above them: 0x1234 becomes 0x3412.
    return ((value & 0xFF) << 8) | ((value >> 8) & 0xFF);
}

std::wstring Hex(const wchar_t* format, uint32_t value) {
    wchar_t text[16];
    std::swprintf(text, 16, format, value);
    return text;
}

// The option field of SET, READ and WRITE: "SWAP" once every ")" is gone.
bool IsSwap(const std::vector<std::wstring>& fields) {
    return fields.size() > 2 && Trim(RemoveChars(fields[2], L")")) == L"SWAP";
}

} // namespace

QsxInterpreter::QsxInterpreter(QsxForm form, FormVariables& variables)
    : m_form(form), m_vars(variables), m_links(DefaultScriptLinks(form)) {}

QsxInterpreter::~QsxInterpreter() = default;

// Access codes are masked here before the text reaches the log. A statement that called WriteLog
// itself would write the codes in its argument in the clear.
void QsxInterpreter::Log(const LogText& text) const {
    WriteLog(MaskAccessCodes(text));
}

bool QsxInterpreter::ReadFailed(const std::istream& file, const std::wstring& path) const {
    // Only the bad bit means a read error. The end and fail bits are also set when a read loop
    // ends normally at the end of the file.
    if (!file.bad()) return false;
    Log(L"Error while reading the file : " + path);
    return true;
}

bool QsxInterpreter::IsEthernetRecord() const {
    const EquipmentRecord record = CurrentEquipment();
    // Both an address and a port are needed; a port of -1 stands for none.
    return !record.E_TelnetIP.empty() && record.TelnetPort != -1;
}

ScriptLink& QsxInterpreter::Link() {
    // The Serial form stays on the serial link and the Telnet form on Ethernet. The Morven form
    // decides at each call from the current record, so a change of record takes effect with the
    // next command.
    ScriptLink* link = m_links.serial;
    if (m_form == QsxForm::Telnet || (m_form == QsxForm::Morven && IsEthernetRecord()))
        link = m_links.ethernet;
    return *link;
}

std::optional<UpdatePage> QsxInterpreter::Page() const {
    // Once a run has taken its mode word that word counts, so a later change of g_strMode does not
    // move the output to another page.
    return PageOfMode(m_modeTaken ? m_mode : g_strMode.Get());
}

// ---- Page status
// -------------------------------------------------------------------------------------------

void QsxInterpreter::ClearPageStatus() {
    auto page = PageOfMode(Trim(m_modeTaken ? m_mode : g_strMode.Get()));
    if (auto* ui = GetUpdatePageStatus(); ui && page) ui->SetStatusText(*page, L"");
}

void QsxInterpreter::ResetPageProgress() {
    if (m_form == QsxForm::Morven) CArdelux40DlgShared::CommonFlag = 0;
    // The counters belong to the form's variables and not to one run, so they must be put back or
    // the next script would start its bar where this one ended. The Morven form also drops the
    // value CHARTICKS stored.
    m_vars.lineTotal.clear();
    m_vars.progressCount = 0;
    auto page = PageOfMode(Trim(m_modeTaken ? m_mode : g_strMode.Get()));
    if (auto* ui = GetUpdatePageStatus(); ui && page) {
        ui->SetStatusText(*page, L"");
        ui->SetProgressText(*page, L"");
        ui->SetProgressPosition(*page, 0);
    }
}

// ---- Runner
// ------------------------------------------------------------------------------------------------

ScriptResult QsxInterpreter::RunQsxFile(std::wstring folder, std::wstring scriptName, std::wstring) {
    Log(L"<---Start Reading QSX file--->");
    // One mode word for the whole run: a write to the shared string elsewhere must not end the update.
    m_mode = g_strMode.Get();
    m_modeTaken = true;
    m_folder = folder;
    // A run that failed inside an IF leaves its depths and flags behind, so each run starts with
    // execution on, both depths at zero and no labels.
    m_lastAnswer.clear();
    m_execute = true;
    m_log = true;
    m_activeDepth = 0;
    m_nestDepth = 0;
    m_error = false;
    m_labels.clear();
    m_lineNumber = 0;

    // A missing script or HEX file ends the run here, before any command has gone to the
    // equipment.
    const PrePassResult pre = CountHexLines(folder, scriptName);
    if (pre.failure) return pre.failure;

    const auto page = Page();
    if (!page) {
        Log(L"Error while setting progressbar range");
        return -1;
    }
    UpdatePageStatus* ui = GetUpdatePageStatus();
    if (ui) ui->SetProgressRange(*page, pre.count);

    const std::filesystem::path path = ScriptFolderFile(folder, scriptName);
    std::ifstream script(path, std::ios::binary);
    if (!script) {
        Log(ax::AnsiToWide(std::strerror(errno)) + L" : " + folder + scriptName);
        return 284;
    }
    const std::wstring progressText = LanguageText(112);

    if (!LabelPass(script, scriptName)) return 284;
    // LabelPass has read the same stream to its end, so the run has to start again from the first
    // line.
    Rewind(script);
    m_lineNumber = 0;
    if (m_form == QsxForm::Morven && IsEthernetRecord()) m_links.ethernet->Open();

    // The user's stop ends every wait of the run's statements, also one that begins after the stop came.
    const eqlink::ThreadStopScope stopEndsTheWaits(eqlink::UserStop());
    const auto userAbort = [this] {
        Log(L"User abort in Update process");
        return ScriptResult(10);
    };
    std::wstring raw;
    // JUMP repositions this same stream, so the next read continues after the label. Both counters
    // advance for ignored lines too, which keeps m_lineNumber equal to the place in the file.
    while (ReadTextLine(script, raw)) {
        ++m_lineNumber;
        ++m_vars.progressCount;
        // The stop is tested once per line, before its statement runs. A statement already at work
        // is ended through its own waits.
        if (!RunGoesOn()) return userAbort();
        if (ui) {
            ui->SetProgressText(*page, progressText);
            ui->SetProgressPosition(*page, m_vars.progressCount);
        }
        const StatementLine line = PrepareLine(raw);
        if (line.ignored) continue;
        Log((m_execute ? L"Line EXECUTED " : L"Line DISCARDED ") + std::to_wstring(m_lineNumber) + L" : " +
            Trim(raw));
        // Statements with no result of their own leave lastResult as the previous one set it.
        if (auto result = Dispatch(line.keyword, line.argument, script)) {
            m_vars.lastResult = *result;
            // A statement the stop cut short failed for the stop, not for the unit.
            if (*result != 9) return RunGoesOn() ? *result : userAbort();
        }
    }
    // A read error is no end of the file: the lines after it never ran.
    if (ReadFailed(script, folder + scriptName)) return 284;
    script.close();
    ResetPageProgress();
    return 9;
}

// Works out the upper end of the progress bar: a script of 40 lines whose HEX file has 1000 gives
// 1040 and sets lineTotal to "1000". When a script names several HEX files, the last one is
// counted. The Telnet form, and the Serial form with family 50, count script lines only.
QsxInterpreter::PrePassResult QsxInterpreter::CountHexLines(const std::wstring& folder,
                                                            const std::wstring& scriptName) {
    PrePassResult result;
    std::ifstream script(ScriptFolderFile(folder, scriptName), std::ios::binary);
    if (!script) {
        Log(ax::AnsiToWide(std::strerror(errno)) + L" : " + folder + scriptName);
        result.failure = 284;
        return result;
    }
    const bool examine =
        m_form == QsxForm::Morven || (m_form == QsxForm::Serial && CurrentEquipment().E_FamilyID != L"50");
    std::optional<std::wstring> hexName;
    std::wstring raw;
    while (ReadTextLine(script, raw)) {
        ++result.count;
        if (!examine) continue;
        const std::wstring line = Trim(raw);
        if (line.empty() || line[0] == L'#') continue;
        const size_t space = line.find(L' ');
        const std::wstring word = space == std::wstring::npos ? line : ToUpperAscii(line.substr(0, space));
        if (!Contains(word, L"SENDMOTO") && !Contains(word, L"SENDHEX")) continue;
        const std::wstring rest = space == std::wstring::npos ? L"" : line.substr(space + 1);
        const size_t nameEnd = rest.find(L' ');
        // The line is already trimmed, so a blank after the file name means that more text
        // follows. A name standing last on its line is refused with 116 by the forms that examine
        // the script.
        if (nameEnd == std::wstring::npos || nameEnd == 0) {
            Log(L".HEX not specified in the (.QSX) file while getting the total no. of lines in HEX file");
            result.failure = 116;
            return result;
        }
        hexName = rest.substr(0, nameEnd);
    }
    if (ReadFailed(script, folder + scriptName)) {
        result.failure = 284;
        return result;
    }
    if (hexName) {
        std::optional<std::filesystem::path> hexPath = ConfinedScriptFile(folder, *hexName);
        std::ifstream hex;
        // A name that gives no path inside the script folder leaves the stream closed and ends in
        // the same 283 as a file that cannot be opened.
        if (hexPath) hex.open(*hexPath, std::ios::binary);
        if (!hex.is_open()) {
            Log(L"Error reading HEX file in counting the no. of lines in the HEX file");
            result.failure = 283;
            return result;
        }
        int32_t hexLines = 0;
        std::string bytes;
        while (std::getline(hex, bytes))
            ++hexLines;
        m_vars.lineTotal = std::to_wstring(hexLines);
        result.count += hexLines;
    }
    return result;
}

bool QsxInterpreter::LabelPass(std::istream& script, const std::wstring& scriptName) {
    const bool morven = m_form == QsxForm::Morven;
    int32_t depth = 0;
    int32_t lines = 0;
    LogText rows;
    std::wstring raw;
    while (ReadTextLine(script, raw)) {
        ++lines;
        const std::wstring line = Trim(raw);
        if (line.empty()) continue;
        if (!morven) {
            // These words must match the statements that raise m_nestDepth during the run, or a
            // jump would restore a wrong depth.
            const std::wstring word = ToUpperAscii(line.substr(0, line.find(L' ')));
            if (word == L"IF" || word == L"IFERROR" || word == L"IFVER4" || word == L"IFVERDIS" ||
                word == L"IFUPDATEDIS")
                ++depth;
            else if (word == L"ENDIF")
                --depth;
        }
        if (line[0] != L':') continue;
        std::wstring text = RemoveChars(line, L":");
        if (morven) {
            // The depth is left at 0 because Jump does not use it in this form. The text is also
            // kept with any "#" remark, which the other forms cut off.
            m_labels.push_back({text, lines, 0});
            Log(LogText(L"JUMP STRING VALUE  FOUND\n Value :") + text + L"\nLine Number :" +
                std::to_wstring(lines));
            continue;
        }
        // A remark after the label is removed so that the JUMP argument can be compared with the
        // bare text.
        text = Trim(text.substr(0, text.find(L'#')));
        m_labels.push_back({text, lines, depth});
        rows += LogText(L"\n\t\t ") + std::to_wstring(lines) + L" \t\t " + std::to_wstring(depth) +
                L" \t \t " + text;
    }
    if (ReadFailed(script, m_folder + scriptName)) return false;
    if (morven) {
        Log(L"Total no of line in " + scriptName + L" : " + std::to_wstring(lines));
        return true;
    }
    const std::wstring stars(70, L'*');
    Log(LogText(L"Total no of line in ") + scriptName + L" is " + std::to_wstring(lines) +
        L"\nTotal no of Jump command: " + std::to_wstring(m_labels.size()) + L"\n" + stars +
        L"\n\t\t LINE NUMBER \t IF COUNT \t JUMP VALUE\n" + stars + rows + L"\n");
    return true;
}

void QsxInterpreter::Jump(const std::wstring& argument, std::istream& script) {
    if (!Acting()) return;
    Log(L"Command executed : JUMP  " + argument);
    auto label =
        std::find_if(m_labels.begin(), m_labels.end(), [&](const Label& l) { return l.text == argument; });
    // An unknown label moves nothing and the run goes on with the next line. When a label occurs
    // twice, the first one is taken.
    if (label == m_labels.end()) return;
    Rewind(script);
    std::string skipped;
    for (int32_t line = 0; line < label->line && std::getline(script, skipped); ++line) {
    }
    m_lineNumber = label->line;
    m_vars.progressCount = label->line;
    if (m_form != QsxForm::Morven) {
        // Both depths take the label's value and execution is on, so the ELSE and ENDIF after the
        // label pair up as if the blocks around it had been entered normally. The Morven form
        // keeps the state it had at the JUMP.
        m_activeDepth = m_nestDepth = label->ifDepth;
        m_execute = true;
    }
}

std::optional<ScriptResult> QsxInterpreter::Dispatch(const std::wstring& keyword,
                                                     const std::wstring& argument, std::istream& script) {
    // A label line does nothing when the run passes it; its place was already recorded by
    // LabelPass.
    if (!keyword.empty() && keyword[0] == L':') {
        Log(L"Jump value found = " + keyword);
        return std::nullopt;
    }
    const auto& table = KeywordTable();
    auto found = table.find(keyword);
    // CHARTICKS exists in the Morven form alone and is an unknown word to the others. Unknown
    // words do not end the run.
    if (found == table.end() || (found->second == Keyword::CharTicks && m_form != QsxForm::Morven)) {
        if (Acting()) Log(L"Parse error in the command :" + keyword);
        return std::nullopt;
    }
    switch (found->second) {
    case Keyword::GetKey:
        GetKey();
        return std::nullopt;
    case Keyword::Log:
        LogStatement(argument);
        return std::nullopt;
    case Keyword::Force:
        return Force(argument);
    case Keyword::Send:
        return SendCommand(argument);
    case Keyword::Read:
        return ExeRead(argument);
    case Keyword::Write:
        return ExeWrite(argument);
    case Keyword::If:
        ExeIf(argument);
        return std::nullopt;
    case Keyword::EndIf:
        ExeEndIf();
        return std::nullopt;
    case Keyword::Else:
        ExeElse();
        return std::nullopt;
    case Keyword::IfError:
        ExeIfError();
        return std::nullopt;
    case Keyword::CloseCom:
        CloseCom();
        return std::nullopt;
    case Keyword::OpenCom:
        OpenCom();
        return std::nullopt;
    case Keyword::Ask:
        return Ask(argument);
    case Keyword::RawTx:
        return RawTx(argument);
    case Keyword::WaitFlushing:
        return WaitFlushing(argument);
    case Keyword::WaitAnswer:
        return WaitAnswer(argument);
    case Keyword::Alert:
        Alert();
        return std::nullopt;
    case Keyword::SwBaud:
        return SwBaud(argument);
    case Keyword::Wait:
        return Wait(argument);
    case Keyword::Test:
        return Test(argument);
    case Keyword::Jump:
        Jump(argument, script);
        return std::nullopt;
    case Keyword::Set:
        return ExeSet(argument);
    case Keyword::Display:
        Display(argument);
        return std::nullopt;
    case Keyword::Calc:
        return ExeCalc(argument);
    case Keyword::CharTicks:
        CharTicks(argument);
        return std::nullopt;
    case Keyword::Verbose:
        return Verbose(argument);
    case Keyword::SendHex:
        // SENDHEX and SENDMOTO share one sender. The flag decides whether lines without a leading
        // colon are skipped or sent.
        return ExeSendRecords(argument, false);
    case Keyword::SendMoto:
        return ExeSendRecords(argument, true);
    case Keyword::IfVer4:
        return IfVersion(argument, false);
    case Keyword::IfVerDis:
        return IfVersion(argument, true);
    case Keyword::IfUpdateDis:
        return IfUpdateDis(argument);
    case Keyword::SendResource:
        return ExeSendResource(argument);
    case Keyword::SendBootRes:
        return ExeSendBootRes(argument);
    case Keyword::GetResource:
        return ExeGetResource(argument);
    case Keyword::GetDataDis:
        return ExeGetDataDis(argument);
    case Keyword::GetInfoDis:
        // The counted form asks the equipment how many modules it has.
        if (m_form == QsxForm::Morven ||
            (m_form == QsxForm::Serial && CurrentEquipment().E_FamilyID != L"50"))
            return ExeGetInfoDisFixed(argument);
        return ExeGetInfoDis(argument);
    }
    return std::nullopt;
}

// ---- Conditions
// --------------------------------------------------------------------------------------------

void QsxInterpreter::ExeIf(const std::wstring& argument) {
    // m_nestDepth counts each open block, m_activeDepth only those met while executing, and ELSE
    // and ENDIF act when the two are equal. With a false outer IF both are 1; an inner IF raises
    // only the nest depth to 2, so its ELSE is ignored, and its ENDIF brings the depth back to 1,
    // where the outer ELSE works again.
    ++m_nestDepth;
    if (!m_execute) return;
    Log(L"Command executed : IF  " + argument);
    m_execute = true;
    ++m_activeDepth;
    const auto fields = SplitFields(Trim(argument), L" ", 5);
    // The variable field: any first character, the bank letter, one decimal digit.
    const int32_t* variable = nullptr;
    if (!fields.empty() && fields[0].size() >= 3 && fields[0][2] >= L'0' && fields[0][2] <= L'9') {
        const size_t index = static_cast<size_t>(fields[0][2] - L'0');
        if (fields[0][1] == L'B') variable = &m_vars.varB[index];
        if (fields[0][1] == L'W' || fields[0][1] == L'I') variable = &m_vars.varW[index];
    }
    const wchar_t op = fields.size() > 1 ? fields[1][0] : L'\0';
    const bool knownOp = op == L'<' || op == L'=' || op == L'>' || op == L'!';
    // A condition that cannot be understood counts as false, so an ELSE branch runs if there is
    // one.
    if (!variable || !knownOp) {
        m_execute = false;
        Log(L"Default IF Condition : FALSE");
        return;
    }
    // Both sides are compared as unsigned numbers and the right one is read as hexadecimal: with
    // 12 in the variable, "> 0A" compares 12 with 10 and holds. A missing or unreadable right side
    // counts as 0.
    const uint32_t left = static_cast<uint32_t>(*variable);
    const uint32_t right = fields.size() > 2 ? ReadHex(fields[2]).value_or(0) : 0;
    bool holds = false;
    // "<>" has to be tested before the single "<", which starts with the same character.
    if (fields[1].rfind(L"<>", 0) == 0 || op == L'!')
        holds = left != right;
    else if (op == L'<')
        holds = left < right;
    else if (op == L'=')
        holds = left == right;
    else
        holds = left > right;
    Log(holds ? LogText(L"IF Condition : TRUE") : LogText(L"IF Condition : FALSE"));
    m_execute = holds;
}

void QsxInterpreter::ExeIfError() {
    // Takes its condition from m_error, which TEST sets and clears, and follows the same depth
    // rule as IF.
    ++m_nestDepth;
    if (!m_execute) return;
    ++m_activeDepth;
    Log(L"Command executed : IFERROR");
    Log(m_error ? LogText(L"IFERROR Condition : TRUE") : LogText(L"IFERROR Condition : FALSE"));
    m_execute = m_error;
}

void QsxInterpreter::ExeElse() {
    Log(L"Command executed : ELSE");
    // Unequal depths mean this ELSE belongs to a block inside a skipped part, and flipping the
    // flag there would start executing skipped lines.
    if (m_activeDepth != m_nestDepth) return;
    Log(m_execute ? LogText(L"ELSE NEXT LINE : FALSE") : LogText(L"ELSE NEXT LINE : TRUE"));
    m_execute = !m_execute;
}

void QsxInterpreter::ExeEndIf() {
    Log(L"Command executed : ENDIF");
    // An evaluated block was entered while executing, so the code around it was running and
    // execution can simply be switched on again. A block inside a skipped part only lowers the
    // nest depth.
    if (m_activeDepth == m_nestDepth) {
        Log(L"ENDIF NEXT LINE : TRUE");
        m_execute = true;
        --m_activeDepth;
    }
    --m_nestDepth;
}

// ---- Variables
// ---------------------------------------------------------------------------------------------

int32_t* QsxInterpreter::Variable(const std::wstring& field, bool decimalIndex) {
    if (field.empty()) return nullptr;
    // Any letter but B selects the W bank for the moment; the next line turns away all but B, W
    // and I.
    auto& bank = field[0] == L'B' ? m_vars.varB : m_vars.varW;
    if (field[0] != L'B' && field[0] != L'W' && field[0] != L'I') return nullptr;
    const std::wstring digits = Trim(field.substr(1));
    int64_t index = -1;
    // CALC counts slots in decimal, while SET, READ and WRITE count them in hexadecimal: "B10" is
    // slot 10 for the first and slot 16 for the others. A decimal index without a digit stays at
    // -1 and is refused below, as is a negative one.
    if (decimalIndex) {
        const size_t first = !digits.empty() && (digits[0] == L'-' || digits[0] == L'+') ? 1 : 0;
        if (first < digits.size() && digits[first] >= L'0' && digits[first] <= L'9')
            index = LeadingInt(digits);
    } else if (auto hex = ReadHex(digits)) {
        index = *hex; // unsigned: a negative index counts as above 255
    }
    if (index < 0 || index > 255) return nullptr;
    return &bank[static_cast<size_t>(index)];
}

// Stores a hexadecimal constant. For a first field "W10" and a value of 1234, slot 16 receives
// 0x1234, or 0x3412 when the third field is SWAP. A B variable keeps the low byte only, so 1FF is
// stored as FF.
ScriptResult QsxInterpreter::ExeSet(const std::wstring& argument) {
    if (!Acting()) return 9;
    if (argument.empty()) return 4;
    Log(L"Command executed : SET  " + argument);
    auto fields = SplitFields(argument, L",", 25);
    if (fields.empty()) return 9;
    fields[0] = Trim(RemoveChars(fields[0], L"("));
    if (fields.size() > 2) fields[2] = RemoveChars(fields[2], L")");
    const uint32_t value = fields.size() > 1 ? ReadHex(Trim(fields[1])).value_or(0) : 0;
    int32_t* variable = Variable(fields[0], false);
    // A field that names no variable stores nothing and does not end the run.
    if (!variable) return 9;
    if (fields[0][0] == L'B')
        *variable = static_cast<int32_t>(value & 0xFF);
    else
        *variable = static_cast<int32_t>(IsSwap(fields) ? Swap16(value) : value & 0xFFFF);
    return 9;
}

ScriptResult QsxInterpreter::ExeCalc(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : CALC " + argument);
    auto fields = SplitFields(argument, L",", 25);
    // The four fields are first operand, operator, second operand and target. With fewer of them
    // nothing is calculated.
    if (fields.size() < 4) return 9;
    fields[0] = RemoveChars(fields[0], L"(");
    fields[3] = RemoveChars(fields[3], L")");
    for (auto& field : fields)
        field = Trim(field);
    const int32_t* first = Variable(fields[0], true);
    const int32_t* second = Variable(fields[2], true);
    int32_t* target = Variable(fields[3], true);
    if (!first || !second || !target || fields[1].empty()) {
        Log(L"CALC variable not valid, nothing stored");
        return 9;
    }
    // Unsigned arithmetic wraps where signed arithmetic would overflow: 1 - 2 gives 0xFFFFFFFF.
    const uint32_t a = static_cast<uint32_t>(*first), b = static_cast<uint32_t>(*second);
    uint32_t result = 0;
    switch (fields[1][0]) {
    case L'&':
        result = a & b;
        break;
    case L'|':
        result = a | b;
        break;
    case L'+':
        result = a + b;
        break;
    case L'-':
        result = a - b;
        break;
    case L'*':
        result = a * b;
        break;
    case L'/':
        // Dividing an integer by zero is undefined in C++, so the statement stops here with the
        // target unchanged.
        if (b == 0) {
            Log(L"CALC division by zero, nothing stored");
            return 9;
        }
        result = a / b;
        break;
    default:
        return 9;
    }
    *target = static_cast<int32_t>(result);
    return 9;
}

ScriptResult QsxInterpreter::ExeRead(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : READ  " + argument);
    if (argument.empty()) return 4;
    const std::wstring reply = ReadCommand(argument);
    // ReadCommand reports success with this word. The three link words get their own codes, and an
    // empty text, meaning a bad variable or no reply, becomes 4.
    if (reply == L"SUCCESS") return 9;
    if (reply == L"NAK" || reply == L"PROTXFF" || reply == L"PROTXON") return ReplyToResult(reply);
    return 4;
}

std::wstring QsxInterpreter::ReadCommand(const std::wstring& argument) {
    auto fields = SplitFields(Trim(argument), L",", 5);
    // Padding to three fields keeps the accesses below within bounds when the script leaves some
    // out.
    fields.resize(std::max<size_t>(fields.size(), 3));
    fields[0] = Trim(RemoveChars(fields[0], L"("));
    fields[1] = Trim(fields[1]);
    fields[2] = Trim(RemoveChars(fields[2], L")"));
    if (m_form == QsxForm::Morven)
        Log(L"READ Result : " + fields[0] + L" " + fields[1] + L" " + fields[2]);
    else
        Log(LogText(L"Inside ReadCommand()\nAfter Split Result : \n\tTok1-->") + fields[0] + L"\n\tTok2-->" +
            fields[1] + L"\n\tTok3-->" + fields[2]);
    if (fields[0].empty() || (fields[0][0] != L'B' && fields[0][0] != L'W' && fields[0][0] != L'I'))
        return L"";
    int32_t* variable = Variable(fields[0], false);
    if (!variable) {
        Log(L"Wrong index specified in the READ command variable");
        return L"";
    }
    const bool byte = fields[0][0] == L'B';
    Log(L"READ issuing command : " + fields[1]);
    std::wstring reply = Link().QueryShortReply(fields[1]);
    Log(L"READ issuing command Result : " + reply);
    if (byte) reply = Trim(reply);
    if (reply == L"NAK" || reply == L"PROTXFF" || reply == L"PROTXON") {
        Log(L"Error occured while issuing READ command to the equipment");
        return reply;
    }
    if (reply.empty()) {
        Log(L"NULL value received after issuing READ command to the equipment");
        return L"";
    }
    // The value is what follows the first blank of the reply: for a B variable, "XY 3F" is cut to
    // "3F" and read as 0x3F.
    const std::wstring cut = TrimVersionReply(reply, byte ? 2 : 4);
    if (byte) {
        if (m_form != QsxForm::Morven) Log(L"Result after trimming is : " + cut);
        *variable = static_cast<int32_t>(ReadHex(cut, 2).value_or(0) & 0xFF);
    } else {
        // A W variable takes the low 16 bits of the hexadecimal value, with the two bytes
        // exchanged when the third field is SWAP.
        const uint32_t value = ReadHex(cut).value_or(0);
        *variable = static_cast<int32_t>(IsSwap(fields) ? Swap16(value) : value & 0xFFFF);
    }
    return L"SUCCESS";
}

// The length goes into the log only and cuts nothing. A reply without a blank is kept whole.
std::wstring QsxInterpreter::TrimVersionReply(const std::wstring& reply, int length) {
    Log(L"Before Trimming : " + reply + L" , Length : " + std::to_wstring(length));
    const size_t space = reply.find(L' ');
    const std::wstring result = Trim(space == std::wstring::npos ? reply : reply.substr(space));
    Log(L"After Trimming : " + result);
    return result;
}

ScriptResult QsxInterpreter::ExeWrite(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : WRITE  " + argument);
    if (argument.empty()) return 4;
    return WriteCommand(argument).empty() ? 4 : 9;
}

std::wstring QsxInterpreter::WriteCommand(const std::wstring& argument) {
    auto fields = SplitFields(argument, L",", 25);
    // Padding to three fields lets a WRITE without the SWAP option pass through the same code.
    fields.resize(std::max<size_t>(fields.size(), 3));
    fields[0] = RemoveChars(fields[0], L"("); // not trimmed: "( B1" names no variable
    fields[1] = Trim(fields[1]);
    fields[2] = Trim(RemoveChars(fields[2], L")"));
    const int32_t* variable = Variable(fields[0], false);
    if (!variable) return L"";
    const uint32_t value = static_cast<uint32_t>(*variable);
    // The value is appended to the command text as hexadecimal digits: "*XY" with 0x1234 in a W
    // variable becomes "*XY1234", with SWAP "*XY3412". A B variable holding 5 adds "05".
    std::wstring command = fields[1];
    if (fields[0][0] == L'B')
        command += Hex(L"%02X", value);
    else
        command += Hex(L"%04X", IsSwap(fields) ? Swap16(value) : value & 0xFFFF);
    return Link().SendCommand(command);
}

// ---- Equipment statements
// ----------------------------------------------------------------------------------

ScriptResult QsxInterpreter::ReplyToResult(const std::wstring& reply) {
    // Success has no code here, so callers must test for it first. All other texts, the empty one
    // included, give 0, which still ends the run because it is not 9.
    if (reply == L"NAK") return 5;
    if (reply == L"PROTXON") return 7;
    if (reply == L"PROTXFF") return 6;
    if (reply == L"ReceiveError") return 473;
    return 0;
}

ScriptResult QsxInterpreter::SendCommand(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : SEND " + argument);
    if (argument.empty()) return 4;
    Log(L"Inside SendCommand");
    const std::wstring reply = Link().SendCommand(argument);
    return reply == L"SUCCESS" ? 9 : ReplyToResult(reply);
}

// More lenient than SEND: anything but the three link failures counts as done, including an empty
// reply.
ScriptResult QsxInterpreter::Force(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : FORCE  " + argument);
    const std::wstring reply = Link().SendCommandNoXon(argument);
    // "PROTXON": after an exchange that gave up, the unit never said it was ready, and nothing was sent.
    return reply == L"NAK" || reply == L"PROTXFF" || reply == L"PROTXON" ? ReplyToResult(reply) : 9;
}

ScriptResult QsxInterpreter::Ask(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : ASK  " + argument);
    if (argument.empty()) return 4;
    m_lastAnswer = Link().QueryLongReply(argument);
    if (m_lastAnswer.empty() || m_lastAnswer == L"NAK" || m_lastAnswer == L"PROTXFF" ||
        m_lastAnswer == L"PROTXON")
        return ReplyToResult(m_lastAnswer);
    // Only the first two numbers are kept: "3.12.7" becomes "3.12", and "3" becomes "3." because
    // the dot is added in any case.
    const auto parts = SplitFields(m_lastAnswer, L".", 2);
    m_lastAnswer = (parts.empty() ? L"" : parts[0]) + L"." + (parts.size() > 1 ? parts[1] : L"");
    return 9;
}

ScriptResult QsxInterpreter::Test(const std::wstring& argument) {
    if (!Acting()) return 9;
    if (argument.empty()) return 4;
    Log(L"Command executed : TEST " + argument);
    const std::wstring reply = Link().SendAckCommand(argument);
    if (m_form == QsxForm::Telnet) Log(L"Result for Test Command :" + reply);
    // A refusal is a valid outcome of TEST. It is kept in m_error for the next IFERROR and the run
    // goes on.
    if (reply == L"NAK") {
        m_error = true;
        return 9;
    }
    const bool noVerdict = reply == L"PROTXFF" || reply == L"PROTXON" || reply.empty();
    if (!noVerdict) {
        m_error = false;
        return 9;
    }
    // Without a verdict the forms differ. The Serial form ends the run, except for family 50, and
    // the Morven form ends it for PROTXFF alone. The remaining cases count as an error that
    // IFERROR can handle.
    switch (m_form) {
    case QsxForm::Serial:
        if (CurrentEquipment().E_FamilyID != L"50") return ReplyToResult(reply);
        m_error = true;
        return 9;
    case QsxForm::Morven:
        if (reply == L"PROTXFF") return 6;
        m_error = true; // nothing was sent, or no verdict came: not a success
        return 9;
    case QsxForm::Telnet:
        m_error = true;
        return 9;
    }
    return 9;
}

ScriptResult QsxInterpreter::RawTx(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : RAWTX  " + argument);
    if (argument.empty()) return 4;
    if (Trim(argument).size() > kMaxRawText) {
        Log(L"RAWTX text longer than " + std::to_wstring(kMaxRawText) + L" characters, not sent");
        return 4;
    }
    // A raw send gives nothing back, so no later failure can be reported by this statement.
    Link().SendRawCommand(argument);
    return 9;
}

ScriptResult QsxInterpreter::WaitFlushing(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : WAITFLUSHING  " + argument);
    if (argument.empty()) return 4;
    // A negative time becomes 0 and anything above a day is cut to 86400 seconds.
    Link().DelaySeconds(std::clamp(LeadingInt(argument), 0, kMaxWaitSeconds));
    return 9;
}

bool QsxInterpreter::ReadAnswer(const std::wstring& expected) {
    // The brackets around the expected text are removed, so "(OK)" looks for "OK" anywhere in the
    // answer.
    const std::wstring wanted = RemoveChars(expected, L"()");
    std::string bytes = Link().ReadAvailable(1024);
    // The answer ends at its first zero byte. Without one, find returns npos and substr keeps the
    // whole text.
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::wstring text = Trim(ax::AnsiToWide(bytes));
    Log(L"Result for the WAITANSWER command is : " + text);
    return Contains(text, wanted);
}

ScriptResult QsxInterpreter::WaitAnswer(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : WAITANSWER   " + argument);
    // The outcome is logged only. A wrong answer neither ends the run nor sets m_error, so IFERROR
    // does not see it.
    Log((ReadAnswer(argument) ? L"CORRECT ANSWER for : " : L"WRONG ANSWER for : ") + argument);
    return 9;
}

ScriptResult QsxInterpreter::SwBaud(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : SWBAUD  " + argument);
    if (argument.empty()) return 4;
    Link().SetBaudRate(LeadingInt(argument));
    return 9;
}

void QsxInterpreter::OpenCom() {
    if (m_form != QsxForm::Telnet) Log(L"Command executed : OPENCOM");
    Link().Open();
    // Only the Morven form on its serial link waits for the equipment after opening the port.
    if (m_form != QsxForm::Morven || IsEthernetRecord()) return;
    Log(L"Checking XON after OPENCOM command");
    // Asks first and sleeps one second after each miss. The test at 61 seconds is the last, the
    // 62nd in all, and giving up does not end the run.
    for (int seconds = 0;; ++seconds) {
        if (m_links.serial->WaitForXon(0) == L"XON") {
            Log(L"XON received after " + std::to_wstring(seconds) + L" seconds");
            return;
        }
        if (seconds > 60) {
            Log(L"XON not received after " + std::to_wstring(seconds) + L" seconds");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

void QsxInterpreter::CloseCom() {
    Log(L"Command executed : CLOSECOM");
    Link().Close();
}

void QsxInterpreter::CharTicks(const std::wstring& argument) {
    if (!Acting()) return;
    Log(L"Command executed : CHARTICKS " + argument);
    // Whole thousands only: 2500 gives 2 and 999 gives 0. The value stays in the shared flag until
    // ResetPageProgress clears it.
    const int32_t count = LeadingInt(argument) / 1000;
    CArdelux40DlgShared::CommonFlag = count;
    Log(L"Result for CHARTICKS in seconds :" + std::to_wstring(count));
}

// ---- HEX file senders
// --------------------------------------------------------------------------------------

namespace {

// Argument of SENDHEX and SENDMOTO: the file in the script folder, and the text put before each of
// its records.
struct RecordArgument {
    std::wstring file;
    std::wstring prefix;
};

RecordArgument SplitRecordArgument(const std::wstring& argument) {
    const std::wstring text = Trim(argument);
    // The first blank or tab ends the file name, so a name cannot contain one. "fw.hex *x" gives
    // the file "fw.hex" and the prefix "*X".
    const size_t gap = text.find_first_of(L" \t");
    if (gap == std::wstring::npos) return {text, L""};
    return {text.substr(0, gap), ToUpperAscii(Trim(text.substr(gap + 1)))};
}

// The equipment's command buffer holds 259 characters, CR included.
constexpr size_t kMaxRecordCommand = 259;

} // namespace

ScriptResult QsxInterpreter::ExeSendRecords(const std::wstring& argument, bool moto) {
    if (!Acting()) return 9;
    Log((moto ? L"Command executed : SENDMOTO  " : L"Command executed : SENDHEX  ") + argument);
    if (argument.empty()) return 4;
    // The whole file is checked before the first record goes out, so one that is missing or holds
    // an overlong record leaves the equipment untouched.
    if (CountHexFileLines(argument, moto) == 283) return 283;
    const ScriptResult result = SendRecordFile(argument, moto);
    // A TV unit takes records at a rate of their own: however the send ended short (a stop at any of its
    // waits, a refusal, a give-up, a lost link), the unit's rate is put back before the statement ends.
    if (moto && result != 9 && Contains(CurrentEquipment().E_Name, L"TV")) {
        // Putting the rate back is no part of what the stop ends.
        const eqlink::ThreadStopScope runsToItsEnd{std::function<bool()>()};
        // The order matters: the link is set to 230400 first, so that the command asking for
        // 115200 goes out at that rate.
        Link().SetBaudRate(230400);
        Link().SendRawCommand(L"*SB115200");
    }
    m_vars.lastResult = result;
    return result;
}

// Checks each record against the command limit and leaves the line count in lineTotal for the
// status text. Returns 1 when the file can be sent and 283 when it cannot.
ScriptResult QsxInterpreter::CountHexFileLines(const std::wstring& argument, bool moto) {
    const RecordArgument parts = SplitRecordArgument(argument);
    const std::wstring path = m_folder + parts.file;
    std::ifstream file;
    if (auto confined = ConfinedScriptFile(m_folder, parts.file)) file.open(*confined, std::ios::binary);
    if (!file.is_open()) {
        Log(L"Error reading HEX file in counting the no. of lines in the HEX file :" + path);
        return 283;
    }
    int32_t lines = 0;
    std::wstring line;
    while (ReadTextLine(file, line)) {
        ++lines;
        const std::wstring record = Trim(line);
        // SENDHEX looks at lines starting with a colon, while SENDMOTO takes each line. The limit
        // includes the prefix and the closing CR: with a prefix of 3 characters a record may have
        // 255, since 3 + 255 + 1 is 259.
        if (!moto && (record.empty() || record[0] != L':')) continue;
        // Refused before anything is sent: the equipment would get a cut record.
        if (parts.prefix.size() + record.size() + 1 > kMaxRecordCommand) {
            Log(L"Record longer than " + std::to_wstring(kMaxRecordCommand) +
                L" characters in the HEX file at line no. :" + std::to_wstring(lines) + L" : " + path);
            return 283;
        }
    }
    m_vars.lineTotal = std::to_wstring(lines);
    return 1;
}

// Sends the file one record at a time and waits for the reply to each. A refusal or a missing
// handshake ends the send at once, while an empty reply is remembered and the rest still goes out,
// so the log can name the first such record at the end.
ScriptResult QsxInterpreter::SendRecordFile(const std::wstring& argument, bool moto) {
    Log(L"Started reading HEX file");
    const RecordArgument parts = SplitRecordArgument(argument);
    std::ifstream file;
    if (auto confined = ConfinedScriptFile(m_folder, parts.file)) file.open(*confined, std::ios::binary);
    if (!file.is_open()) {
        Log(ax::AnsiToWide(std::strerror(errno ? errno : ENOENT)) + L" : " + m_folder + parts.file);
        return 283;
    }
    const auto page = PageOfMode(Trim(m_mode));
    const std::wstring counterStart = LanguageText(120), counterOf = LanguageText(119),
                       fixed = LanguageText(38);
    const EquipmentRecord record = CurrentEquipment();
    const bool family50 = record.E_FamilyID == L"50";
    // These are the cases in which CountHexLines added the HEX lines to the bar's range. Counting
    // records in the others would run past its end.
    const bool counts = m_form == QsxForm::Morven || (m_form == QsxForm::Serial && !family50);
    // Name and part come from the module IFUPDATEDIS selected, and the version from the condition
    // that held.
    const std::wstring moduleText = L"Updating Module : " + m_modules.Selection().name + L"(" +
                                    m_modules.Selection().part + L") to the version " + m_targetVersion;
    UpdatePageStatus* ui = GetUpdatePageStatus();

    int32_t n = 0;
    int32_t firstUnanswered = 0;
    std::wstring lastReply;
    std::wstring line;
    while (ReadTextLine(file, line)) {
        // Tested before each record, so a stop takes effect between two records and not within
        // one.
        if (!RunGoesOn()) {
            Log(L"User abort while reading HEX file");
            return 10;
        }
        const std::wstring trimmed = Trim(line);
        if (!moto && (trimmed.empty() || trimmed[0] != L':')) continue;
        const std::wstring command = parts.prefix + trimmed + L"\r";
        lastReply = Trim(Link().SendHexLine(command));
        if (counts) ++m_vars.progressCount;
        ++n;
        const std::wstring at = L" at line no. :" + std::to_wstring(n);
        if (lastReply == L"NAK") {
            Log(L"NAK received for the command :" + command + at);
            return 5;
        }
        if (lastReply == L"PROTXON") {
            Log(L"XON not received for the command :" + command + at);
            return 7;
        }
        if (lastReply == L"PROTXOFF") {
            Log(L"XOFF not received for the command :" + command + at);
            return 6;
        }
        // Only the first line without an answer is kept; sending goes on.
        if (lastReply.empty() && firstUnanswered == 0) firstUnanswered = n;
        if (!ui || !page) continue;
        ui->SetStatusText(*page, counterStart + L" " + std::to_wstring(n) + L" " + counterOf + L" " +
                                     m_vars.lineTotal);
        const bool module = *page != UpdatePage::Bootmode &&
                            (m_form == QsxForm::Telnet || (m_form == QsxForm::Serial && family50));
        ui->SetProgressText(*page, module ? moduleText : fixed);
        if (m_form != QsxForm::Telnet) ui->SetProgressPosition(*page, m_vars.progressCount);
    }
    // The records after a read error never reached the equipment.
    if (ReadFailed(file, m_folder + parts.file)) return 283;
    // A record that got no verdict may be missing from the equipment's image: the file is not a success.
    if (firstUnanswered != 0)
        Log(L"No answer from the equipment for the record at line no. :" + std::to_wstring(firstUnanswered));
    // Both conditions are needed: the last reply alone would hide an unanswered record further up.
    // A file with no record to send has no last reply and ends in 2.
    if (lastReply == L"SUCCESS" && firstUnanswered == 0) {
        Log(L"Successfully sent data to the equipment");
        return 9;
    }
    Log(L"Error in sending data to the equipment");
    return 2;
}

// ---- Version conditions
// ------------------------------------------------------------------------------------

std::wstring QsxInterpreter::StripVersionPrefix(const std::wstring& text) {
    // Cuts everything before the first digit from 1 to 9, so a leading zero goes too: "V03.12"
    // becomes "3.12". A text without such a digit gives an empty version.
    const size_t first = text.find_first_of(L"123456789");
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

bool QsxInterpreter::OpenVersionBlock() {
    // Opens a block under the same depth rule as IF. False means that the surrounding part is
    // being skipped, and the caller must then return without asking the equipment.
    ++m_nestDepth;
    if (!m_execute) return false;
    ++m_activeDepth;
    m_execute = true;
    return true;
}

namespace {

std::wstring PartOf(const std::wstring& text, size_t from, size_t count = std::wstring::npos) {
    // substr throws when the start lies beyond the end, so a short argument gives an empty text
    // instead.
    return from >= text.size() ? std::wstring() : text.substr(from, count);
}

} // namespace

ScriptResult QsxInterpreter::IfVersion(const std::wstring& argument, bool dis) {
    if (!OpenVersionBlock()) return 9;
    const std::wstring name = dis ? L"IFVERDIS" : L"IFVER4";
    Log(L"Command executed : " + name + L"  " + argument);
    const std::wstring query = dis || m_form == QsxForm::Telnet ? L"*?VER" : L"*?VE";
    m_lastAnswer = Link().QueryLongReply(query);
    // Without a version there is nothing to compare. The result is not 9, so the run ends here
    // instead of choosing a branch.
    if (m_lastAnswer.empty() || m_lastAnswer == L"NAK" || m_lastAnswer == L"PROTXFF" ||
        m_lastAnswer == L"PROTXON") {
        m_vars.lastResult = ReplyToResult(m_lastAnswer);
        return m_vars.lastResult;
    }
    if (!dis && m_form == QsxForm::Serial) Log(L"Befor trimming version :" + m_lastAnswer);
    m_lastAnswer = StripVersionPrefix(m_lastAnswer);
    if (dis) {
        Log(L"After trimming version : " + m_lastAnswer);
    } else {
        Log(L"After trimming version :" + m_lastAnswer);
        // IFVER4 compares the first two numbers only: "4.10.3" is cut to "4.10". IFVERDIS keeps
        // the whole version.
        const auto p = SplitFields(m_lastAnswer, L".", 2);
        m_lastAnswer = (p.empty() ? L"" : p[0]) + L"." + (p.size() > 1 ? p[1] : L"");
    }
    // The operator fills the first two characters and the operand starts at the third: "< 4.10"
    // gives "<" and "4.10". A one-character operator therefore needs a blank after it.
    const std::wstring op = Trim(PartOf(argument, 0, 2));
    const size_t operandLength =
        dis ? (m_form == QsxForm::Morven ? 7 : std::wstring::npos) : (m_form == QsxForm::Serial ? 4 : 5);
    const std::wstring operand = PartOf(argument, 2, operandLength);

    bool holds = false;
    if (m_form != QsxForm::Morven) {
        holds = IsVersionCheck(m_lastAnswer, operand, op);
    } else if (op != L"<" && op != L">" && op != L"=") {
        return 9; // the block runs
    } else if (!dis) {
        const float x = ax::LeadingDecimal(m_lastAnswer), y = ax::LeadingDecimal(operand);
        holds = op == L"<" ? x < y : op == L">" ? x > y : !(m_lastAnswer < operand);
    } else {
        auto three = [](const std::wstring& text) {
            // Missing numbers become empty texts, so the three can be indexed whatever the
            // version's length.
            auto p = SplitFields(Trim(text), L".", 3);
            p.resize(3);
            return p;
        };
        const auto eq = three(m_lastAnswer), qsx = three(operand);
        // The first number decides alone when it differs. Only when it is equal are the other two
        // compared, joined as one decimal: "4.2.1" gives 4 and 2.1.
        const int32_t eqMajor = LeadingInt(eq[0]), qsxMajor = LeadingInt(qsx[0]);
        const float eqMinor = ax::LeadingDecimal(eq[1] + L"." + eq[2]), qsxMinor = ax::LeadingDecimal(qsx[1] + L"." + qsx[2]);
        if (op == L"=")
            holds = LeadingInt(eq[0] + eq[1] + eq[2]) == LeadingInt(qsx[0] + qsx[1] + qsx[2]);
        else if (eqMajor != qsxMajor)
            holds = op == L"<" ? eqMajor < qsxMajor : eqMajor > qsxMajor;
        else
            holds = op == L"<" ? eqMinor < qsxMinor : eqMinor > qsxMinor;
    }
    Log(name + (holds ? L" Condition : TRUE" : L" Condition : FALSE"));
    m_execute = holds;
    return 9;
}

ScriptResult QsxInterpreter::IfUpdateDis(const std::wstring& argument) {
    Log(L"Command executed : IFUPDATEDIS " + argument);
    if (!OpenVersionBlock()) return 9;
    if (m_form == QsxForm::Morven) {
        // A block of its own, so that its ENDIF never closes the enclosing one.
        Log(L"IFUPDATEDIS Condition : TRUE");
        return 9;
    }
    Log(L"\tChecking Connected Equipment");
    // Module type, part word and version, apart at blanks only.
    auto words = SplitFields(argument, L" ", 3);
    // A script line with fewer words leaves the missing ones empty instead of out of bounds.
    words.resize(3);
    for (auto& word : words)
        word = Trim(word);
    const auto& [type, part, version] = std::tie(words[0], words[1], words[2]);
    // A module type that discovery did not find, or an unknown part word, makes the condition
    // false, and the run goes on after the block or in its ELSE.
    if (!m_modules.CheckEq(type, part)) {
        Log(L"\tEquipment Not Connected : NextLine = false");
        m_execute = false;
        return 9;
    }
    Log(L"\t Equipment Connected");
    const ModuleSelection& selected = m_modules.Selection();
    Log(LogText(L"**************Call_IFUPDATEDIS  Value Information\n\tqsx_sfType :") + type +
        L"\n\tqsx_updParts :" + part + L"\n\tqsx_version  :" + version + L"\n\tselEqVersion :" +
        selected.version + L"\n\tselEqType    :" + selected.id + L"\n\tselEqParts   :" + selected.part);
    // The block runs when the equipment's version is lower than the script's: 3.10 against 3.20
    // updates the module, 3.20 against 3.20 does not.
    m_execute = IsVersionCheck(selected.version, version, L"<");
    Log(m_execute ? LogText(L"IFUPDATEDIS Condition : TRUE") : LogText(L"IFUPDATEDIS Condition : FALSE"));
    // SendRecordFile shows this version beside the module name; it is emptied when the block does
    // not run.
    m_targetVersion = m_execute ? version : std::wstring();
    return 9;
}

// ---- Page feedback
// -----------------------------------------------------------------------------------------

void QsxInterpreter::Display(const std::wstring& argument) {
    if (!Acting()) return;
    Log(L"Command executed : DISPLAY " + argument);
    const auto page = Page();
    // The boot mode page shows no DISPLAY text.
    if (!page || *page == UpdatePage::Bootmode) return;
    if (auto* ui = GetUpdatePageStatus()) ui->SetStatusText(*page, RemoveChars(argument, L"\""));
}

void QsxInterpreter::GetKey() {
    if (!Acting()) return;
    Log(L"Command executed  : GETKEY process paused");
    // The box belongs to the page that runs the script, so it cannot hide behind it.
    auto owner = Page();
    // On the boot mode page the box is shown without an owner. With no page status registered
    // there is no box and the script does not pause.
    if (owner == UpdatePage::Bootmode) owner.reset();
    if (auto* ui = GetUpdatePageStatus()) ui->WaitForOk(owner, LanguageText(580), LanguageText(581));
}

void QsxInterpreter::LogStatement(const std::wstring& argument) {
    if (!Acting()) return;
    Log(L"Command executed  : LOG");
    Log(argument == L"YES" ? LogText(L"Log Enabled") : LogText(L"Log Disabled"));
}

ScriptResult QsxInterpreter::Verbose(const std::wstring& argument) {
    if (Acting()) Log(L"Command executed : VERBOSE " + argument);
    return 9;
}

void QsxInterpreter::Alert() {
    if (!Acting()) return;
    Log(L"Command executed : ALERT");
    if (auto* ui = GetUpdatePageStatus()) ui->Beep(587, 500);
}

// The time is limited to a day before it is turned into milliseconds. 86400 seconds make
// 86,400,000, which fits 32 bits, whereas an unlimited number from the script could overflow.
ScriptResult QsxInterpreter::Wait(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : WAIT  " + argument);
    if (argument.empty()) return 4;
    // A stop ends the wait; the runner then ends the run at the next line.
    eqlink::SleepUnlessStopped(std::clamp(LeadingInt(argument), 0, kMaxWaitSeconds) * 1000);
    return 9;
}

// ---- The three forms
// ---------------------------------------------------------------------------------------

bool QsxInterpreter::FileExistsInFolder(std::wstring folder, std::wstring fileName) {
    // The leading "::" calls the global function. Without it the name would find this method again
    // and the call would never end.
    return ::FileExistsInFolder(Trim(folder), Trim(fileName));
}

} // namespace qsx

// Each form class has a variable set of its own, so B and W values set under one form are not seen
// by the others.
CQsxScript::CQsxScript() : QsxInterpreter(qsx::QsxForm::Serial, Variables()) {}
qsx::FormVariables& CQsxScript::Variables() {
    // Created at the first call and kept until the program ends. It must not depend on an object,
    // because the constructor passes it to the base class before the object is complete.
    static qsx::FormVariables variables;
    return variables;
}

CQsxScript_Morven::CQsxScript_Morven() : QsxInterpreter(qsx::QsxForm::Morven, Variables()) {}
qsx::FormVariables& CQsxScript_Morven::Variables() {
    static qsx::FormVariables variables;
    return variables;
}

CQsxScript_Telnet::CQsxScript_Telnet() : QsxInterpreter(qsx::QsxForm::Telnet, Variables()) {}
qsx::FormVariables& CQsxScript_Telnet::Variables() {
    static qsx::FormVariables variables;
    return variables;
}
