#include "link/EquipmentFileReceive.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <utility>
#include <vector>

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

// A unit that gave up inside a Morven frame idles: an XON every few tens of ms, which an adapter or a network
// may hand over one or a few at a time. Data come at the line's pace, a byte about every millisecond at 9600
// baud or a little slower; a reader held up gets what came meanwhile in one read, at that pace all the same,
// and a frame may fall silent once and then go on. So what counts is the rate at which the XONs came once the
// data stopped, over the reads that brought nothing but XONs, however they were grouped, leaving out the read
// that came latest for the XONs it brought at the pace the frame came so far (the one silence): XONs at 2 ms
// or more each over a second, at least three of them, are no data whatever their length; nor are the last two
// at 5 ms or more each.
constexpr int kBytePauseMs = 2;
constexpr int kIdleMs = 1000;
constexpr size_t kIdleXons = 3;
constexpr int kIdleGapMs = 5;
constexpr size_t kPausedIdleXons = 2;
// How long a frame that is in is watched for the next idle XON: longer than the unit's idle rhythm when its
// check byte may be one; briefly after the last frame.
constexpr int kIdleWatchMs = 1500;
constexpr int kLastFrameWatchMs = 250;

const wchar_t kReceiveError[] = L"Error while receiving data from the equipment : ";

// A read that brought only XONs, and the pause before it.
struct XonRead {
    int64_t pauseMs;
    size_t xons;

    // How much longer the read came than its XONs take at a line's pace of `byteUs` a byte.
    int64_t LateUs(int64_t byteUs) const { return pauseMs * 1000 - static_cast<int64_t>(xons) * byteUs; }
};

// Whether the newest reads of `run` that hold at least `xons` XONs over at least `spanMs`, the one most late
// for its XONs at `byteUs` a byte left out, brought those XONs `msPerXon` or more apart; false while the run is
// shorter.
bool SlowXons(const std::vector<XonRead>& run, int64_t byteUs, size_t xons, int64_t spanMs, int64_t msPerXon) {
    int64_t span = 0;
    size_t count = 0;
    auto mostLate = run.rend();
    for (auto read = run.rbegin(); read != run.rend(); ++read) {
        span += read->pauseMs;
        count += read->xons;
        if (mostLate == run.rend() || read->LateUs(byteUs) > mostLate->LateUs(byteUs)) mostLate = read;
        const int64_t kept = span - mostLate->pauseMs;
        const size_t keptXons = count - mostLate->xons;
        if (keptXons >= xons && kept >= spanMs) return kept >= msPerXon * static_cast<int64_t>(keptXons);
    }
    return false;
}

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
    std::vector<XonRead> xonsSinceData;
    int64_t lastRead = source.NowMs();
    // The line's pace: the bytes after the first read over the time since it (what came before the first
    // read came at no known time).
    int64_t firstRead = 0;
    size_t paced = 0;
    while (frame.size() < length) {
        const std::string chunk = source.Read(length - frame.size(), -1);
        if (chunk.empty()) return FrameEnd::Short;
        const int64_t now = source.NowMs();
        const int64_t pause = now - std::exchange(lastRead, now);
        if (frame.empty())
            firstRead = now;
        else
            paced += chunk.size();
        frame += chunk;
        if (chunk.find_first_not_of(kXon) != std::string::npos) {
            xonsSinceData.clear();
            continue;
        }
        xonsSinceData.push_back({pause, chunk.size()});
        const int64_t byteUs = (now - firstRead) * 1000 / static_cast<int64_t>(std::max<size_t>(paced, 1));
        if (SlowXons(xonsSinceData, byteUs, kIdleXons, kIdleMs, kBytePauseMs) ||
            SlowXons(xonsSinceData, byteUs, kPausedIdleXons, 0, kIdleGapMs))
            return FrameEnd::Idle;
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
    ExchangeScope exchange(channel, kLongestFileAnswer);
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
    exchange.Done();
    if (!ax::ReplaceFile(target, std::string_view(held).substr(11, total - 15))) {
        WriteLog(L"File not created properly in local system : " + ax::FromPath(target));
        return L"ReceiveError";
    }
    return L"SUCCESS";
}

} // namespace eqlink
