// SENDRESOURCE, SENDBOOTRES and GETRESOURCE: whole files between the script folder and the equipment. The
// serial and Ethernet forms speak the "*FL"/"*LR" protocol (fixed frames, each acknowledged), the Morven form
// its "*FILE NAME=" protocol (frames of the block size, the last one short, each within a counted wait).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "foundation/Folders.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/StopQuestion.h"
#include "link/LinkText.h"
#include "platform/FileNames.h"
#include "platform/Text.h"
#include "script/QsxInterpreter.h"
#include "script/ScriptFiles.h"
#include "script/ScriptLink.h"
#include "script/ScriptText.h"

namespace qsx {

namespace {

// The Morven equipment is sent one more frame, of no data, after a file that fills its last block; whether it
// needs it is not known, so it keeps getting it.
constexpr bool kEmptyFrameAfterFullBlocks = true;

// The frame size and the hex text put in the "*FL" header are set separately: 50 is 0x32, and
// ExeSendResource passes L"32". Change both together, or the header announces a block other than
// the one sent.
constexpr size_t kResourceBlock = 50;
// Paired in the same way with the L"2800" that ExeSendBootRes passes for "*LR": 0x2800 is 10240.
constexpr size_t kBootBlock = 10240;
constexpr int32_t kMorvenBlock = 2048;
// Used for SENDBOOTRES when the equipment record selects Ethernet; SENDRESOURCE keeps kMorvenBlock
// on either link.
constexpr int32_t kMorvenEthernetBootBlock = 1048576;

// Without the global object the text is empty, so a label loses its words but the transfer still
// runs.
std::wstring Text(int n) {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->GetLanguageText(n) : std::wstring();
}

// The values travel as long long, so each conversion in the format must carry the ll length;
// values the format does not use are ignored. The result is cut at 127 characters.
std::wstring Formatted(const char* format, long long a, long long b = 0, long long c = 0) {
    char text[128];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return ax::AnsiToWide(text);
}

// A failed stream need not set errno, so a zero errno is reported as a missing file.
std::wstring SystemMessage() {
    return ax::AnsiToWide(std::strerror(errno ? errno : ENOENT));
}

// Blank-separated tokens of a statement's argument; at most three, a missing one empty.
std::vector<std::wstring> Tokens(const std::wstring& argument) {
    auto tokens = SplitFields(argument, L" ", 3);
    // Lets callers index 0 to 2 without a check: "A B" gives "A", "B" and an empty third token.
    tokens.resize(3);
    return tokens;
}

// The name up to its first "." (leading dots skipped); the whole name when it holds none.
std::wstring Stem(const std::wstring& name) {
    const auto parts = SplitFields(name, L".", 1);
    return parts.empty() ? std::wstring() : parts[0];
}

std::wstring WithSlashes(std::wstring text) {
    for (auto& c : text)
        if (c == L'\\') c = L'/';
    return text;
}

} // namespace

// One "*FL" or "*LR" transfer.
struct QsxInterpreter::FixedFrameSend {
    std::filesystem::path file;
    std::wstring shown;  // the path in log lines
    std::wstring header; // without the size: "*FL" / "*LR"
    // Must be the hex spelling of `block`, since the two are not derived from each other.
    std::wstring blockHex;
    std::wstring code;
    // The stem for "*FL", the full file name for "*LR"; it closes the header line.
    std::wstring headerName;
    std::wstring fileName;
    // Data bytes per frame; the buffer is one byte longer to hold the check byte.
    size_t block;
    bool boot;
};

// One Morven transfer.
struct QsxInterpreter::CountedFrameSend {
    std::filesystem::path file;
    std::wstring shown;
    // Joined directly to fileName in the header, so any separator between them has to come from
    // the script.
    std::wstring equipmentPath;
    std::wstring fileName;
    int32_t block;
    bool boot;
};

int32_t QsxInterpreter::ModuleChecksum(const uint8_t* data, size_t length) {
    return eqlink::BlockChecksum(data, length);
}

int64_t QsxInterpreter::GetFileSize(const std::filesystem::path& path, const std::wstring& shown) {
    // Opened at its end, so that the read position is the file's length.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        WriteLog(SystemMessage() + L" : " + LoggedName(shown));
        return -1;
    }
    return static_cast<int64_t>(file.tellg());
}

void QsxInterpreter::ShowPageStatus(const std::wstring& status, const std::wstring& progress) {
    const auto page = Page();
    UpdatePageStatus* ui = GetUpdatePageStatus();
    // Without a page or a status object the call does nothing, so senders need not test for
    // either.
    if (!page || !ui) return;
    ui->SetStatusText(*page, status);
    ui->SetProgressPosition(*page, m_vars.progressCount);
    ui->SetProgressText(*page, progress);
}

// ---- Statements
// --------------------------------------------------------------------------------------------

// A sender's word as the handler's code; after a send that was not stopped the status label is emptied.
ScriptResult QsxInterpreter::SendOutcome(const std::wstring& word, const std::wstring& sentLine,
                                         const std::wstring& shown) {
    const std::wstring outcome = Trim(word);
    // A stop returns before the log line and before the label is emptied.
    if (outcome == L"UPDATE_STOP") return 10;
    Log(outcome == L"Success" ? sentLine : L"Error in sending resource file :" + shown);
    ClearPageStatus();
    // Any word other than "Success" counts as failure, including the empty word SendFixedFrames
    // gives for a file of no bytes.
    return outcome == L"Success" ? 9 : 286;
}

ScriptResult QsxInterpreter::ExeSendResource(const std::wstring& argument) {
    // A statement in a branch that is not being executed counts as completed, so the run goes on.
    if (!Acting()) return 9;
    if (argument.empty()) return 4;
    Log(L"Command executed : SENDRESOURCE  " + argument);
    const auto tokens = Tokens(argument);
    const std::wstring& name = tokens[0];
    const std::wstring shown = m_folder + L"/" + name;
    // A file beside the script, never a path that leads elsewhere.
    if (!ax::IsBareFileName(name) || !FileExistsInFolder(m_folder, name)) {
        Log(L"Resource file not found :" + shown);
        return 285;
    }
    const std::filesystem::path file = ScriptFolderFile(m_folder, name);
    std::wstring word;
    if (m_form == QsxForm::Morven)
        word = SendCountedFrames({file, shown, tokens[1], name, kMorvenBlock, false});
    else
        word =
            SendFixedFrames({file, shown, L"*FL", L"32", tokens[1], Stem(name), name, kResourceBlock, false});
    return SendOutcome(word, name + L" file sent successfully to the equipment", shown);
}

ScriptResult QsxInterpreter::ExeSendBootRes(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : " + argument);
    if (argument.empty()) return 4;
    const auto tokens = Tokens(argument);
    // The order is the reverse of SENDRESOURCE: here the file name is the second token, and the
    // first is the header code or the equipment path.
    const std::wstring& name = tokens[1];
    const std::wstring shown = m_folder + L"/" + name;

    std::wstring word, bareName = name;
    if (m_form != QsxForm::Morven) {
        if (!ax::IsBareFileName(name) || !FileExistsInFolder(m_folder, name)) {
            Log(L"Resource file not found :" + m_folder + name);
            return 285;
        }
        word = SendFixedFrames({ScriptFolderFile(m_folder, name), shown, L"*LR", L"2800", tokens[0], name,
                                name, kBootBlock, true});
    } else {
        const std::wstring& equipmentPath = tokens[0];
        Log(LogText(L"EqPath :") + equipmentPath + L"\nFilename :" + name + L"\nFilepath :" + shown);
        std::wstring folder = m_folder;
        // For example "BOOT\V2\APP.BIN" is cut at its last backslash: the folder becomes m_folder
        // followed by "BOOT/V2/", and the bare name "APP.BIN". The equipment is told the bare
        // name, while the file to open is resolved from the whole name.
        if (const size_t cut = name.find_last_of(L"\\"); cut != std::wstring::npos) {
            folder = m_folder + WithSlashes(name.substr(0, cut)) + L"/";
            bareName = name.substr(cut + 1);
            Log(LogText(L"checkPath :") + folder + L"\nFilename :" + bareName);
        }
        // Sub-folders of the script folder only.
        const auto file = ConfinedScriptFile(m_folder, name);
        if (!file || !ax::IsBareFileName(bareName) || !FileExistsInFolder(folder, bareName)) {
            Log(L"Resource file not found :" + folder + bareName);
            return 285;
        }
        const bool ethernet = IsEthernetRecord();
        word = SendCountedFrames({*file, shown, equipmentPath, bareName,
                                  ethernet ? kMorvenEthernetBootBlock : kMorvenBlock, true});
    }
    return SendOutcome(word, bareName + L" file send sucessfully to the equipment", m_folder + bareName);
}

ScriptResult QsxInterpreter::ExeGetResource(const std::wstring& argument) {
    if (!Acting()) return 9;
    Log(L"Command executed : GETRESOURCE  " + argument);
    if (argument.empty()) return 4;
    const auto tokens = Tokens(argument);
    const std::wstring &name = tokens[0], &code = tokens[1], &kind = tokens[2];
    // The third token may be missing; it is then passed on empty.
    if (name.empty() || code.empty()) return 4;
    // The copy is stored under this name in the GetResource folder: it must stay there.
    if (!ax::IsBareFileName(name)) {
        Log(L"Resource file name refused : " + name);
        return 4;
    }
    const std::wstring status = Text(116) + L" " + name;
    // Shared by the test before the request and the one after it, so both stops reset the progress
    // and end with 10.
    auto stopped = [this] {
        ResetPageProgress();
        Log(L"User abort while getting resource file");
        return 10;
    };
    if (!RunGoesOn()) return stopped();
    const auto page = Page();
    if (auto* ui = GetUpdatePageStatus(); ui && page && *page != UpdatePage::Bootmode)
        ui->SetStatusText(*page, status);
    const std::wstring reply = Link().ReceiveEquipmentFile(name, code, kind);
    // Tested before the reply is looked at: a stop during the transfer gives 10 even when the
    // reply is "SUCCESS".
    if (!g_bRun) return stopped();
    if (reply == L"SUCCESS") {
        Log(L"File received successfully : " + name);
        return 9;
    }
    // The failure code is also kept in the form's variables, which outlive this run; a success
    // leaves the earlier value there.
    m_vars.lastResult = ReplyToResult(reply);
    return m_vars.lastResult;
}

// ---- Senders
// -----------------------------------------------------------------------------------------------

std::wstring QsxInterpreter::SendFixedFrames(const FixedFrameSend& send) {
    std::ifstream file(send.file, std::ios::binary | std::ios::ate);
    if (!file) {
        Log(SystemMessage() + L" : " + send.shown);
        return L"Error";
    }
    const auto size = static_cast<uint64_t>(file.tellg());
    // The header carries 32 bits of size: a larger file would be announced wrongly.
    if (size > std::numeric_limits<uint32_t>::max()) {
        Log(L"Resource file too large : " + send.shown);
        return L"Error";
    }
    // The size is eight hex digits, padded with zeros. A file of 1234 bytes sent by SENDRESOURCE
    // starts its header with "*FL000004d232", followed by the code and the stem.
    const std::wstring header = send.header + Formatted("%08llx", static_cast<long long>(size)) +
                                send.blockHex + send.code + send.headerName;
    // No data goes out unless the equipment answers the header with exactly "ACK".
    if (Link().SendResourceHeader(header) != L"ACK") return L"Error";

    const std::wstring status =
        send.boot ? Text(104) + L" " + send.fileName : Text(104) + L" " + send.fileName + L" " + Text(105);
    // The file was opened at its end to measure it, so it is rewound before the first block is
    // read.
    file.clear();
    file.seekg(0);
    const auto page = Page();
    UpdatePageStatus* ui = GetUpdatePageStatus();
    std::vector<uint8_t> frame(send.block + 1);
    // Tells a file that ended exactly on a block boundary from one that held no data, as both end
    // with a read of zero bytes.
    bool acknowledged = false;
    int32_t frameNumber = 0;
    for (;;) {
        // Counts passes of the loop, not frames: a 20480-byte boot file adds 3, two for its blocks
        // and one for the pass that finds the end. The count carries on from its earlier value.
        if (send.boot) ++m_vars.progressCount;
        if (!RunGoesOn()) {
            Log(send.boot ? LogText(L"User abort while sending resource file in BOOT mode")
                          : LogText(L"User abort while sending resource file"));
            return L"UPDATE_STOP";
        }
        if (ui && page) {
            ui->SetStatusText(*page, status);
            if (send.boot) ui->SetProgressPosition(*page, m_vars.progressCount);
        }
        // Every frame goes out whole; what follows a short last block is zeros, never old data.
        std::fill(frame.begin(), frame.end(), 0);
        file.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(send.block));
        // A short last block puts the stream in a failed state, so the byte count, not the stream
        // state, decides what follows.
        const auto read = static_cast<size_t>(file.gcount());
        // Reached after the last full block, for example on the third pass over a 100-byte file
        // with 50-byte blocks. With no block sent before it, the word is empty and SendOutcome
        // turns it into 286.
        if (read == 0) return acknowledged ? L"Success" : L"";
        // The check byte follows the data directly, not the block. A 120-byte file in blocks of 50
        // goes as 50, 50 and 20 bytes; the last frame has its check byte at index 20 and zeros
        // after it.
        frame[read] = static_cast<uint8_t>(ModuleChecksum(frame.data(), read));
        const bool sent = Link().SendResourceFrame(frame.data(), static_cast<int>(send.block));
        // A full block may have more data behind it, so the loop goes on; a short one is the end
        // of the file and returns below.
        if (read == send.block) {
            ++frameNumber;
            if (!sent) {
                Log(L"Error while sending block : " + std::to_wstring(frameNumber));
                return L"Error";
            }
            acknowledged = true;
            continue;
        }
        if (!sent) {
            Log(L"Error sending last block");
            return L"Error";
        }
        return L"Success";
    }
}

std::wstring QsxInterpreter::SendCountedFrames(const CountedFrameSend& send) {
    Log((send.boot ? LogText(L"*****SendBootres Method Start**********\nEqpath :")
                   : LogText(L"*****SendResFile Method Start**********\nEqpath :")) +
        send.equipmentPath + L"\nFileName :" + send.fileName + L"\nFilepath :" + send.shown);
    const int64_t fileSize = GetFileSize(send.file, send.shown);
    // The header and the counts are 32-bit signed numbers.
    if (fileSize > std::numeric_limits<int32_t>::max()) {
        Log(L"Resource file too large : " + send.shown);
        return L"Error";
    }
    // The test above keeps the value within 32 bits. The -1 of a file that could not be opened
    // passes through and is refused below together with an empty file.
    const auto size = static_cast<int32_t>(fileSize);
    if (size <= 0) {
        Log(L"Unknown file size :" + send.shown);
        return L"Error";
    }
    const int32_t block = send.block;
    // A file of 5000 bytes in blocks of 2048 gives 2 full blocks and a rest of 904.
    const int32_t fullBlocks = size / block, rest = size % block;
    const std::wstring header = L"*FILE NAME=" + send.equipmentPath + send.fileName + L" SIZE=" +
                                std::to_wstring(size) + L" BLOCK=" + std::to_wstring(block);
    Log(LogText(L"Command : ") + header + L"\nFileSize : " + std::to_wstring(size) + L"\nTotalBlock : " +
        std::to_wstring(fullBlocks) + L"\nRemaining Bytes : " + std::to_wstring(rest));
    if (!Link().SendCommandCounted(header)) return L"Error";

    std::ifstream file(send.file, std::ios::binary);
    if (!file) {
        Log(SystemMessage() + L" : " + send.shown);
        return L"Error";
    }
    std::vector<uint8_t> data(static_cast<size_t>(size));
    file.read(reinterpret_cast<char*>(data.data()), size);
    // The header has already announced the size, so a file that now yields fewer bytes must end
    // the transfer.
    if (file.gcount() != size) {
        Log(SystemMessage() + L" : " + send.shown);
        return L"Error";
    }
    file.close();

    const std::wstring status = Text(104) + L" " + send.fileName;
    const std::wstring counter = Text(168);
    std::vector<uint8_t> frame(static_cast<size_t>(block) + 1);
    int32_t sentBlocks = 0;
    // Runs fullBlocks + 1 times when nothing fails: once for each full block, then once for the
    // rest.
    for (;;) {
        if (!RunGoesOn()) {
            Log(send.boot ? LogText(L"User abort while sending resource file in BOOT mode")
                          : LogText(L"User abort while sending resource file"));
            return L"UPDATE_STOP";
        }
        // Shown before the send, so the counter gives the blocks already done: 0/2, 1/2, then 2/2
        // while the rest goes out.
        ShowPageStatus(status, counter + Formatted(" : %lld/%lld", sentBlocks, fullBlocks));
        // Taken before sentBlocks is raised; the length, the copy and the return below all rely on
        // this value.
        const bool last = sentBlocks == fullBlocks;
        const int32_t length = last ? rest : block;
        if (last && rest == 0 && !kEmptyFrameAfterFullBlocks) return L"Success";
        std::fill(frame.begin(), frame.end(), 0);
        // The offset is widened before the multiplication. With 5000 bytes, the last pass copies
        // 904 bytes from offset 4096; with a rest of 0 it copies none, and the check byte lands at
        // index 0.
        std::copy_n(data.begin() + static_cast<ptrdiff_t>(sentBlocks) * block, length, frame.begin());
        const int32_t check = ModuleChecksum(frame.data(), static_cast<size_t>(length));
        frame[static_cast<size_t>(length)] = static_cast<uint8_t>(check);
        // Raised before the log lines so that they number blocks from 1.
        if (!last) ++sentBlocks;
        if (send.boot)
            Log(last ? Formatted("REMAINING BYTES %lld SENDING", rest)
                     : Formatted("BLOCK  SENDING : %lld", sentBlocks));
        else
            Log(last ? Formatted("REMAINING BYTES %lld SENDING , CRC VALUE :%lld", rest, check)
                     : Formatted("BLOCK %lld SENDING , CRC VALUE :%lld", sentBlocks, check));
        // The length leaves out the check byte, which stands in the buffer just after the data.
        if (!Link().SendBlockCounted(frame.data(), length)) {
            Log(L"SENDING FAILURE");
            return L"Error";
        }
        if (last) return L"Success";
    }
}

} // namespace qsx
