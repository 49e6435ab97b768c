#include "link/EquipmentFileReceive.h"

#include <chrono>
#include <cwchar>
#include <filesystem>

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/EquipmentCommands.h"
#include "link/LinkLog.h"
#include "link/LinkText.h"
#include "link/RunFlags.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace eqlink {

namespace {

constexpr size_t kReadSize = 10240;
constexpr int kMaxLoneXons = 25;

// A unit that gave up inside a Morven frame idles: a lone XON every few tens of ms, each after a pause. Data
// come at the line's pace, a byte about every millisecond at 9600 baud, the slowest line: a lone XON counts as
// idling only after a pause longer than that, and a read of several bytes or a lone byte at the line's pace
// ends the run. Such XONs for a second, at least three of them, are no data whatever their length.
constexpr int kBytePauseMs = 2;
constexpr int kIdleMs = 1000;
constexpr int kIdleXons = 3;
// Nor are two in a row that each came after a longer pause: a unit that stopped and idles soon shows by that
// rhythm as well.
constexpr int kIdleGapMs = 5;
constexpr int kPausedIdleXons = 2;
// How long a frame that is in is watched for the next idle XON: longer than the unit's idle rhythm when its
// check byte may be one; briefly after the last frame.
constexpr int kIdleWatchMs = 1500;
constexpr int kLastFrameWatchMs = 250;

const wchar_t kReceiveError[] = L"Error while receiving data from the equipment : ";

} // namespace

uint32_t FileAnswerLength(const std::string& answer) {
    if (answer.size() < 11) return 0;
    std::string digits = answer.substr(3, 8);
    size_t i = digits.find_first_not_of(" \t\r\n");
    if (i == std::string::npos || ax::HexDigitValue(digits[i]) < 0) return 0;
    uint64_t length = 0;
    for (; i < digits.size() && ax::HexDigitValue(digits[i]) >= 0; ++i)
        length = length * 16 + ax::HexDigitValue(digits[i]);
    return length >= 4 && length <= kMaxFileLength ? static_cast<uint32_t>(length) : 0;
}

int64_t MorvenFileSize(std::wstring answer) {
    size_t at = std::wstring::npos;
    for (const wchar_t* word : {L"*INSTALLATION SIZE=", L"*FILE SIZE="}) {
        at = answer.find(word);
        if (at != std::wstring::npos) {
            answer.erase(at, std::wcslen(word));
            break;
        }
    }
    if (at == std::wstring::npos) return -1;
    const std::wstring digits = ax::Trim(answer.substr(at));
    if (digits.empty() || digits.find_first_not_of(L"0123456789") != std::wstring::npos || digits.size() > 9)
        return -1;
    const int64_t size = std::stoll(digits);
    return size > kMaxFileLength ? -1 : size;
}

SerialFileAnswerSource::Status SerialFileAnswerSource::Read(std::string& bytes, size_t length) {
    auto start = std::chrono::steady_clock::now();
    bytes = ReadSerial(length, RunCleared);
    if (!bytes.empty()) return Status::Data;
    if (RunCleared()) return Status::Silence;
    auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (g_SerialPort.IsOpen() && waited.count() + 20 >= g_nAckTimeout.load()) return Status::Silence;
    // An empty read before its time-out: the port failed. Is the device still
    // there?
    std::wstring port = g_pXmlGlobalObj->Equipment().E_ComPort;
    g_SerialPort.Close();
    if (CSerial::CheckPort(port) != 0) {
        WriteLog(L"Equipment cable disconnected while receiving file from the "
                 L"equipment.");
        return Status::Lost;
    }
    if (!m_reopenLine.empty()) WriteLog(m_reopenLine);
    CEquipmentCommands().OpenEquipmentPort(port);
    if (!g_SerialPort.IsOpen()) return Status::Lost;
    g_SerialPort.SetReadTimeoutMode(4);
    return Status::Data;
}

TelnetFileAnswerSource::Status TelnetFileAnswerSource::Read(std::string& bytes, size_t length) {
    auto r = ReceiveTelnet(static_cast<int>(length), RunCleared);
    bytes = std::move(r.bytes);
    if (r.status == CTelnetSocket::ReceiveStatus::Data) {
        m_timeouts = 0;
        return Status::Data;
    }
    if (r.status != CTelnetSocket::ReceiveStatus::Timeout) return Status::Lost;
    if (++m_timeouts < 3) return Status::Data;
    m_timeouts = 0;
    return Status::Silence;
}

StreamEnd ReceiveFileStream(FileAnswerSource& source, const StreamRules& rules, std::string& held) {
    held.clear();
    size_t total = 0; // L + 11 once the header is in
    int silences = 0, loneXons = 0, reads = 0;
    while (total == 0 || held.size() < total) {
        if (!g_bRun) return StreamEnd::Stopped;
        std::string chunk;
        auto status = source.Read(chunk, rules.readSize);
        ++reads;
        if (status == FileAnswerSource::Status::Lost) return StreamEnd::Incomplete;
        if (status == FileAnswerSource::Status::Silence) {
            if (RunCleared()) return StreamEnd::Stopped;
            if (++silences >= 2) return StreamEnd::Incomplete;
            continue;
        }
        if (chunk.size() == 1) {
            loneXons = chunk[0] == kXon ? loneXons + 1 : 0;
            if (loneXons > 0 && rules.loneXon) rules.loneXon();
            if (loneXons > kMaxLoneXons) return StreamEnd::TooManyXons;
        }
        held += chunk;
        if (total == 0 && held.size() >= 11) {
            uint32_t length = rules.length(held);
            if (length == 0) return StreamEnd::BadLength;
            total = length + 11;
        }
        if (total != 0) {
            if (held.size() > total) held.resize(total);
            if (rules.progress) rules.progress(held.size());
        }
    }
    if (reads == 1 && !g_bRun) return StreamEnd::Stopped;
    return StreamEnd::Complete;
}

std::string LinkFrameSource::Read(size_t length, int waitMs) {
    if (m_channel.Stopped()) return {};
    return m_channel.ReadWithin(length, waitMs);
}

int64_t LinkFrameSource::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

FrameEnd ReadMorvenFrame(FrameSource& source, size_t length, bool last, std::string& frame) {
    frame.clear();
    // Lone XONs in a row, each after a pause (and how many after a longer one), and when the first came.
    int pausedXons = 0, longPausedXons = 0;
    int64_t idleSince = 0, lastRead = source.NowMs();
    while (frame.size() < length) {
        const std::string chunk = source.Read(length - frame.size(), -1);
        if (chunk.empty()) return FrameEnd::Short;
        frame += chunk;
        const int64_t now = source.NowMs(), pause = now - lastRead;
        lastRead = now;
        if (chunk.size() != 1 || chunk[0] != kXon || pause < kBytePauseMs) {
            pausedXons = longPausedXons = 0;
            continue;
        }
        if (pausedXons++ == 0) idleSince = now;
        longPausedXons = pause >= kIdleGapMs ? longPausedXons + 1 : 0;
        if (pausedXons >= kIdleXons && now - idleSince >= kIdleMs) return FrameEnd::Idle;
        if (longPausedXons >= kPausedIdleXons) return FrameEnd::Idle;
    }
    const bool checkByteIsXon = length >= 2 && frame[length - 2] == kXon;
    const int watchMs = checkByteIsXon ? kIdleWatchMs : last ? kLastFrameWatchMs : 0;
    if (watchMs > 0 && !source.Read(1, watchMs).empty()) return FrameEnd::Idle;
    return FrameEnd::Whole;
}

std::wstring ReceiveEquipmentFileOn(LinkChannel& channel, FileAnswerSource& source,
                                    const FileRequestSteps& steps, const std::wstring& fileName,
                                    const std::wstring& sourceCode, const std::wstring& kind) {
    std::filesystem::path target = ax::ToPath(g_strDataFolder.Get()) / "GetResource" / ax::ToPath(fileName);
    // The name comes from a script: it must stay one file inside the folder.
    if (!ax::IsBareFileName(fileName)) {
        WriteLog(L"File not created properly in local system : " + ax::FromPath(target));
        return L"ReceiveError";
    }
    return ReceiveEquipmentFileTo(channel, source, steps, fileName, sourceCode, kind, target);
}

std::wstring ReceiveEquipmentFileTo(LinkChannel& channel, FileAnswerSource& source, const FileRequestSteps& steps,
                                    const std::wstring& fileName, const std::wstring& sourceCode,
                                    const std::wstring& kind, const std::filesystem::path& target) {
    std::wstring request = (Trim(kind) == L"T" ? L"*?CV" : L"*?FL") + sourceCode + fileName;
    std::string line = ToWire(request) + kCr;
    if (!LineFits(line, 255, request)) return L"ReceiveError";

    SleepMs(500);
    channel.StopWhen(RunCleared);
    // A wait the user's stop ended is no protocol failure: the request ends without a word.
    if (WaitFor(channel, kXon, steps.xonLimit) != L"XON") {
        if (RunCleared()) return std::wstring();
        LogXon(request);
        return L"PROTXON";
    }
    channel.Send(line);
    if (WaitFor(channel, kXoff, steps.xoffLimit) != L"XOFF") {
        if (RunCleared()) return std::wstring();
        LogXoff(request);
        return L"PROTXFF";
    }
    if (WaitFor(channel, kAck, steps.ackLimit) != L"ACK") {
        if (RunCleared()) return std::wstring();
        LogNak(request);
        return L"NAK";
    }
    SleepMs(300);
    LogResult(request, L"Success");
    if (!g_bRun) return std::wstring();

    std::string held;
    StreamRules rules;
    rules.readSize = kReadSize;
    rules.length = FileAnswerLength;
    StreamEnd end = ReceiveFileStream(source, rules, held);
    if (end == StreamEnd::Stopped) return std::wstring();
    size_t total = held.size();
    if (end != StreamEnd::Complete) {
        WriteLog(kReceiveError);
        return L"ReceiveError";
    }
    if (!ax::ReplaceFile(target, std::string_view(held).substr(11, total - 15))) {
        WriteLog(L"File not created properly in local system : " + ax::FromPath(target));
        return L"ReceiveError";
    }
    return L"SUCCESS";
}

} // namespace eqlink
