/*
 * Runs script text through the real engines while the page and the link are doubles that turn
 * their calls into texts a test can compare. ScriptTest::SetUp hands the engines their
 * surroundings through process-wide globals: data folder, settings, page recorder and run flag.
 * Run writes the text to a file, gives its own engine the scripted link or takes the test's engine
 * as it is, and returns the script's result. Afterwards a test reads the `calls` of page and link,
 * and the log, which Log cuts into entries. TearDown has to run before the fixture goes, since the
 * globals point into it.
 */
#pragma once
// Shared pieces of the script engine tests: a page status recorder, a scripted link, the log as entries.
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "script/PageStatus.h"
#include "script/QsxInterpreter.h"
#include "script/ScriptLink.h"

// Every call the engine makes on the page, as one text each.
class RecordingPageStatus : public qsx::UpdatePageStatus {
public:
    static std::wstring Name(qsx::UpdatePage page) {
        switch (page) {
        case qsx::UpdatePage::Automatic:
            return L"auto";
        case qsx::UpdatePage::Manual:
            return L"manual";
        case qsx::UpdatePage::Profile:
            return L"profile";
        case qsx::UpdatePage::Bootmode:
            return L"boot";
        }
        return L"?";
    }
    void SetStatusText(qsx::UpdatePage page, const std::wstring& text) override {
        calls.push_back(Name(page) + L" status=" + text);
        // The call is recorded before the hook runs, so a hook that looks at `calls` finds its own
        // call last.
        if (onStatus) onStatus(text);
    }
    void SetProgressText(qsx::UpdatePage page, const std::wstring& text) override {
        calls.push_back(Name(page) + L" text=" + text);
    }
    void SetProgressRange(qsx::UpdatePage page, int upper) override {
        calls.push_back(Name(page) + L" range=" + std::to_wstring(upper));
    }
    void SetProgressPosition(qsx::UpdatePage page, int position) override {
        calls.push_back(Name(page) + L" pos=" + std::to_wstring(position));
        if (onPosition) onPosition(position);
        // The count covers the recorder's whole life, not one script run, and clearing `calls`
        // leaves it alone. The 100001st position is the first to drop the run flag.
        if (++positions > 100000) g_bRun = false; // a broken jump must not hang the test
    }
    // Returns at once, so a script with a message box goes on without a user. A box of the manual
    // page is kept as "box owner=manual message|caption".
    void WaitForOk(std::optional<qsx::UpdatePage> owner, const std::wstring& message,
                   const std::wstring& caption) override {
        calls.push_back(L"box owner=" + (owner ? Name(*owner) : std::wstring(L"none")) + L" " + message +
                        L"|" + caption);
    }
    void Beep(int hz, int ms) override {
        calls.push_back(L"beep " + std::to_wstring(hz) + L" " + std::to_wstring(ms));
    }

    std::vector<std::wstring> Matching(const std::wstring& part) const {
        std::vector<std::wstring> out;
        for (const auto& call : calls)
            if (call.find(part) != std::wstring::npos) out.push_back(call);
        return out;
    }

    std::vector<std::wstring> calls;
    // Called from within the engine's call, so a test can step in mid-run: clearing g_bRun at
    // position 20 ends a HEX transfer as a user abort.
    std::function<void(int)> onPosition;
    std::function<void(const std::wstring&)> onStatus;
    int positions = 0;
};

// A link whose replies the test scripts: per command text, else the default; every call is recorded.
class ScriptedLink : public qsx::ScriptLink {
public:
    // The kind goes into the record but not into the lookup: one command gets the same reply
    // whether it is sent, tested or queried. The key must match the whole text, a record's closing
    // CR included. The hook runs before the lookup, so it can still change the reply to this very
    // call.
    std::wstring Reply(const std::wstring& kind, const std::wstring& command) {
        calls.push_back(kind + L" " + command);
        if (onCall) onCall(kind);
        if (auto it = replies.find(command); it != replies.end()) return it->second;
        return defaultReply;
    }
    std::wstring SendCommand(const std::wstring& c) override { return Reply(L"send", c); }
    std::wstring SendCommandNoXon(const std::wstring& c) override { return Reply(L"force", c); }
    std::wstring SendAckCommand(const std::wstring& c) override { return Reply(L"test", c); }
    std::wstring QueryShortReply(const std::wstring& c) override { return Reply(L"short", c); }
    std::wstring QueryLongReply(const std::wstring& c) override { return Reply(L"long", c); }
    std::wstring QueryEquipmentValue(const std::wstring& c) override { return Reply(L"value", c); }
    // The calls without a reply are recorded directly and do not reach onCall.
    void SendRawCommand(const std::wstring& t) override { calls.push_back(L"raw " + t); }
    void DelaySeconds(int s) override { calls.push_back(L"delay " + std::to_wstring(s)); }
    void SetBaudRate(int b) override { calls.push_back(L"baud " + std::to_wstring(b)); }
    std::wstring SendHexLine(const std::wstring& r) override { return Reply(L"hex", r); }
    std::string ReadAvailable(size_t maximum) override {
        calls.push_back(L"read " + std::to_wstring(maximum));
        // The maximum is recorded but does not cut the text, and nothing is consumed: a second
        // read gets the same bytes until the test changes `incoming`.
        return incoming;
    }
    void Open() override { calls.push_back(L"open"); }
    void Close() override { calls.push_back(L"close"); }
    std::wstring WaitForXon(int) override { return Reply(L"xon", L""); }
    std::wstring SendResourceHeader(const std::wstring& h) override {
        // Just the exact word SUCCESS counts as acceptance, so a test refuses a header by giving
        // it any other reply.
        return Reply(L"header", h) == L"SUCCESS" ? L"ACK" : L"ErrACK";
    }
    bool SendResourceFrame(const uint8_t* f, int length) override { return Frame(L"frame", f, length); }
    bool SendCommandCounted(const std::wstring& c) override { return Reply(L"counted", c) == L"SUCCESS"; }
    bool SendBlockCounted(const uint8_t* b, int length) override { return Frame(L"block", b, length); }
    std::wstring ReceiveEquipmentFile(const std::wstring& name, const std::wstring& code,
                                      const std::wstring& kind) override {
        // The three arguments form one key: a test sets the reply under "name|code|kind".
        return Reply(L"receive", name + L"|" + code + L"|" + kind);
    }
    // A frame: its length recorded, its bytes (check byte included) kept; refused from `framesAccepted` on.
    bool Frame(const std::wstring& kind, const uint8_t* bytes, int length) {
        calls.push_back(kind + L" " + std::to_wstring(length));
        if (onCall) onCall(kind);
        // One byte more than `length` is read, so the caller's buffer must hold the check byte
        // right behind the counted ones.
        frames.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length) + 1);
        // The frame is already stored when it is judged: with framesAccepted = 2 the first two
        // pass and the third is refused, yet kept. Frames and blocks share this count.
        return frames.size() <= framesAccepted;
    }

    std::map<std::wstring, std::wstring> replies;
    std::wstring defaultReply = L"SUCCESS";
    std::string incoming;
    std::vector<std::wstring> calls;
    std::vector<std::string> frames;
    size_t framesAccepted = SIZE_MAX;
    std::function<void(const std::wstring& kind)> onCall;
};

// A temporary data folder (for the log), a script folder, the recorder, the run flag and a mode word.
class ScriptTest : public ::testing::Test {
protected:
    // A derived fixture calls this first, as it relies on the folders and globals set here. The
    // engine members are constructed earlier, before any of these values stand.
    void SetUp() override {
        g_strDataFolder = tmp.path().wstring();
        g_bLogOn = true;
        g_bRun = true;
        g_strMode = L"ManualUpdate";
        g_pXmlGlobalObj = &settings;
        scripts = tmp.path() / "scripts";
        std::filesystem::create_directories(scripts);
        qsx::SetUpdatePageStatus(&page);
        // The form variables live for the whole program; every test starts from the program's start values.
        CQsxScript::Variables() = {};
        CQsxScript_Morven::Variables() = {};
        CQsxScript_Telnet::Variables() = {};
        CArdelux40DlgShared::CommonFlag = 0;
    }
    // The page and the settings are members and die after this, so the globals must let go of them
    // here or they would dangle into the next test.
    void TearDown() override {
        qsx::SetUpdatePageStatus(nullptr);
        g_pXmlGlobalObj = nullptr;
        g_strMode = L"";
        g_strDataFolder = L"";
    }

    void SetEquipment(const std::function<void(EquipmentRecord&)>& change) {
        settings.UpdateEquipment(change);
    }

    void WriteFile(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories((scripts / name).parent_path());
        // Binary mode keeps the line ends as the test wrote them, CR LF or LF. The temporary
        // stream closes with the statement, so the file is complete before an engine opens it.
        std::ofstream(scripts / name, std::ios::binary) << text;
    }

    std::wstring Folder() const { return scripts.wstring() + L"/"; }

    // `Form` matters when no engine is passed. A passed engine keeps the links it has, so a test
    // that wants the scripted link calls UseLinks first; it also outlives the run, which a test
    // needs to look at its state afterwards. Each run overwrites run.qsx.
    template <class Form = CQsxScript>
    qsx::ScriptResult Run(const std::string& text, qsx::QsxInterpreter* engine = nullptr) {
        WriteFile("run.qsx", text);
        Form own;
        qsx::QsxInterpreter& e = engine ? *engine : own;
        if (!engine) e.UseLinks({&link, &link});
        return e.RunQsxFile(Folder(), L"run.qsx", L"");
    }

    // An engine of the form, sending through the scripted link.
    qsx::QsxInterpreter& FakeForm(qsx::QsxForm form) {
        // The casts give the branches one common type. Any form other than Serial and Morven gets
        // the Telnet engine, and each engine keeps its state between calls within a test.
        qsx::QsxInterpreter& engine =
            form == qsx::QsxForm::Serial   ? static_cast<qsx::QsxInterpreter&>(serialEngine)
            : form == qsx::QsxForm::Morven ? static_cast<qsx::QsxInterpreter&>(morvenEngine)
                                           : telnetEngine;
        engine.UseLinks({&link, &link});
        return engine;
    }

    // The log's entries (the time stamp removed, inner line ends as LF).
    std::vector<std::string> Log() const {
        std::string text = ax::ReadWholeFile(tmp.path() / "Log" / "Day.log").value_or("");
        static const std::regex stamp(
            "<-->[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\r\n");
        std::vector<std::string> entries;
        // The -1 selects the text between the stamps: "A", stamp, "B\r\nC", stamp gives the
        // entries "A" and "B\nC".
        std::sregex_token_iterator it(text.begin(), text.end(), stamp, -1), end;
        for (; it != end; ++it) {
            std::string entry = std::regex_replace(it->str(), std::regex("\r\n"), "\n");
            entries.push_back(entry);
        }
        // A missing or empty log still yields one empty piece; without this it would count as an
        // entry.
        if (!entries.empty() && entries.back().empty()) entries.pop_back();
        return entries;
    }
    // Compares whole entries; for a part of one, search LogText.
    bool Logged(const std::string& entry) const {
        const auto entries = Log();
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }
    // Each entry gets a closing LF, so a search text ending in "\n" can pin the end of a line.
    std::string LogText() const {
        std::string all;
        for (const auto& e : Log())
            all += e + "\n";
        return all;
    }

    // Members are destroyed in reverse order: the engines go before the link they point to, and
    // the folder goes last.
    TempFolder tmp;
    std::filesystem::path scripts;
    Xml_GlobalObj settings;
    RecordingPageStatus page;
    ScriptedLink link;
    CQsxScript serialEngine;
    CQsxScript_Morven morvenEngine;
    CQsxScript_Telnet telnetEngine;
};
