#include "link/LinkExchange.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <thread>

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "link/LinkText.h"
#include "link/RunFlags.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Time.h"

namespace eqlink {

namespace {
thread_local const ThreadStopScope* t_threadStop = nullptr;
} // namespace

ThreadStopScope::ThreadStopScope(const std::atomic<bool>& stop)
    : ThreadStopScope([&stop] { return stop.load(); }) {}

ThreadStopScope::ThreadStopScope(std::function<bool()> stopped)
    : m_stopped(std::move(stopped)), m_outer(t_threadStop) {
    t_threadStop = this;
}

ThreadStopScope::~ThreadStopScope() {
    t_threadStop = m_outer;
}

std::function<bool()> ThreadStopScope::Current() {
    return t_threadStop ? t_threadStop->m_stopped : std::function<bool()>();
}

bool ThreadStopScope::StopsSetAside() {
    return t_threadStop && !t_threadStop->m_stopped;
}

void SleepMs(int ms) {
    if (ms > 0) ax::SleepMs(static_cast<uint32_t>(ms));
}

void SleepUnlessStopped(int ms) {
    using namespace std::chrono;
    const RunWatch watch;
    const std::function<bool()> threadStop = ThreadStopScope::Current();
    const bool runStops = !ThreadStopScope::StopsSetAside();
    const auto stopped = [&] { return (runStops && watch.Stopped()) || (threadStop && threadStop()); };
    const auto end = steady_clock::now() + milliseconds(ms);
    for (auto left = end - steady_clock::now(); left > steady_clock::duration::zero() && !stopped();
         left = end - steady_clock::now())
        std::this_thread::sleep_for(std::min<steady_clock::duration>(left, milliseconds(100)));
}

namespace {

// How often a wait that watches the user's stop looks at it.
constexpr int kStopSliceMs = 100;

// After a give-up, how long nothing but XONs must follow an XON for it to be the unit's ready XON: a unit
// still sending the rest of an answer or a stream goes on within this.
constexpr int kQuietMs = 200;

// How much of what a give-up left the log keeps: a stream may go on for long.
constexpr size_t kMostSkippedLogged = 4096;

// The bytes a give-up left, when they hold more than the unit's idle XONs. A digit run after "*" is blanked
// out: it may be the echo of an access code whose exchange gave up.
void LogSkipped(std::string bytes) {
    if (bytes.find_first_not_of(kXon) == std::string::npos) return;
    for (size_t star = bytes.find('*'); star != std::string::npos; star = bytes.find('*', star + 1))
        for (size_t at = star + 1; at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]));
             ++at)
            bytes[at] = '*';
    WriteLogBytes(bytes.data(), bytes.size(), L"Bytes skipped from the equipment after a failed exchange : ");
}

int SliceOf(std::chrono::steady_clock::time_point end) {
    using namespace std::chrono;
    const auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, kStopSliceMs));
}

// The end of a wait of the link's own `linkMs`, cut to `waitMs` when that is 0 or more and shorter.
std::chrono::steady_clock::time_point WaitEnd(int linkMs, int waitMs) {
    return std::chrono::steady_clock::now() +
           std::chrono::milliseconds(waitMs < 0 ? linkMs : std::min(linkMs, waitMs));
}

} // namespace

std::string ReadSerial(size_t length, const std::function<bool()>& stopped, int waitMs) {
    std::string buffer(length, '\0');
    uint32_t got = 0;
    if (!stopped && waitMs < 0) {
        g_SerialPort.Read(buffer.data(), static_cast<uint32_t>(length), &got);
    } else {
        const auto end = WaitEnd(g_SerialPort.ReadWaitMs(), waitMs);
        while (g_SerialPort.Read(buffer.data(), static_cast<uint32_t>(length), &got, nullptr,
                                 static_cast<uint32_t>(SliceOf(end))) == ax::win32::kTimeout &&
               !(stopped && stopped()) && std::chrono::steady_clock::now() < end) {
        }
    }
    buffer.resize(got);
    return buffer;
}

CTelnetSocket::Received ReceiveTelnet(int maxBytes, const std::function<bool()>& stopped, int waitMs) {
    if (!stopped && waitMs < 0) return g_TelnetSocket.ReceiveBuffer(maxBytes);
    const auto end = WaitEnd(g_TelnetSocket.ReceiveTimeout(), waitMs);
    for (;;) {
        auto r = g_TelnetSocket.ReceiveBuffer(maxBytes, SliceOf(end));
        if (r.status != CTelnetSocket::ReceiveStatus::Timeout || (stopped && stopped()) ||
            std::chrono::steady_clock::now() >= end)
            return r;
    }
}

int TrySerialByte(char target, const std::function<bool()>& stopped) {
    g_SerialPort.SetReadTimeoutMode(target == kXon ? 3 : target == kXoff ? 0 : 4);
    std::string byte = ReadSerial(1, stopped);
    return byte.size() == 1 ? static_cast<unsigned char>(byte[0]) : -1;
}

int SerialChannel::TryByte(char target) {
    return TrySerialByte(target, StopCheck());
}

int SerialChannel::XonTryMs() const {
    return g_nXonTimeout.load();
}

LinkInUse::LinkInUse() {
    const EquipmentRecord record = g_pXmlGlobalObj->Equipment();
    m_ethernet = !record.E_TelnetIP.empty() && record.TelnetPort != -1;
}

int LinkInUse::TryByte(char target) {
    if (!m_ethernet) return TrySerialByte(target, StopCheck());
    auto r = ReceiveTelnet(target == kXon ? 25 : 1, StopCheck());
    if (r.bytes.empty()) return -1;
    return target == kXon && r.bytes.find(kXon) != std::string::npos ? kXon
                                                                      : static_cast<unsigned char>(r.bytes[0]);
}

int LinkInUse::XonTryMs() const {
    return m_ethernet ? g_TelnetSocket.ReceiveTimeout() : g_nXonTimeout.load();
}

bool LinkInUse::Write(const std::string& bytes) {
    return m_ethernet ? g_TelnetSocket.SendBytes(bytes) : WriteSerial(bytes);
}

std::string LinkInUse::ReadWithin(size_t length, int waitMs) {
    return m_ethernet ? ReceiveTelnet(static_cast<int>(length), StopCheck(), waitMs).bytes
                      : ReadSerial(length, StopCheck(), waitMs);
}

namespace {

// The most an answer may bring before the program stops reading it: a unit that never ends one.
constexpr size_t kMostAnswerBytes = 65536;

// What a statement keeps of an answer read whole: its first `keep` bytes, and the CR and XON that ended it
// (callers tell by them how it ended). The bytes between are no part of anything, and their own record says
// so; the record begins with the program's words, whatever the unit sent.
std::string KeepAnswer(std::string answer, size_t keep) {
    if (answer.size() <= keep) return answer;
    const size_t end = answer.find_last_not_of(std::string{kCr, kXon}) + 1;
    const std::string ending = answer.substr(std::max(end, keep));
    if (end > keep)
        WriteLogBytes(answer.data() + keep, end - keep, L"Rest of the answer from the equipment, dropped : ");
    answer.resize(keep);
    return answer + ending;
}

} // namespace

std::string LinkChannel::ReadOwed(size_t length) {
    if (OnEthernet()) return ReadWithin(length, -1);
    // The serial port waits for an answer's bytes as it does after a verdict, in the ACK read mode.
    const int mode = g_SerialPort.GetReadTimeoutMode();
    g_SerialPort.SetReadTimeoutMode(4);
    std::string bytes = ReadWithin(length, -1);
    g_SerialPort.SetReadTimeoutMode(mode);
    return bytes;
}

std::string ReadAnswer(LinkChannel& channel, size_t length, bool endsAtCr) {
    std::string bytes = channel.ReadOnce(length);
    while (!bytes.empty() && bytes.size() < kMostAnswerBytes && !channel.Stopped()) {
        // Nothing but XONs: an empty answer. An XON after the text: the unit is ready again, the answer
        // ended (with or without its CR).
        const size_t text = bytes.find_first_not_of(kXon);
        if (text == std::string::npos || bytes.find(kXon, text) != std::string::npos) break;
        const bool crIn = bytes.find(kCr) != std::string::npos;
        if (crIn && endsAtCr) break;
        // Past what the statement keeps, one byte a read: nothing after the answer's end is taken.
        const size_t most = bytes.size() < length ? length - bytes.size() : 1;
        std::string more = crIn ? channel.ReadWithin(most, kAnswerPieceMs) : channel.ReadOwed(most);
        if (more.empty()) break;
        bytes += more;
    }
    return KeepAnswer(std::move(bytes), length);
}

LinkChannel::LinkState LinkChannel::s_serial, LinkChannel::s_telnet;
std::mutex LinkChannel::s_stateLock;

std::wstring LinkChannel::Unit() const {
    return OnEthernet() ? std::wstring() : g_SerialPort.PortName();
}

LinkChannel::LinkState LinkChannel::State() const {
    const std::wstring unit = Unit();
    const std::lock_guard lock(s_stateLock);
    const LinkState& state = OnEthernet() ? s_telnet : s_serial;
    return state.unit == unit ? state : LinkState{};
}

void LinkChannel::SetState(Leftovers leftovers, size_t streamLeft) {
    std::wstring unit = Unit();
    const std::lock_guard lock(s_stateLock);
    (OnEthernet() ? s_telnet : s_serial) = {leftovers, std::move(unit), streamLeft};
}

void LinkChannel::GiveUp(size_t streamMost) {
    // A wait that gives up while a stream's rest may still come keeps that rest's allowance.
    SetState(Leftovers::Unread, std::max(streamMost, State().streamLeft));
}

void LinkChannel::ForgetGiveUps() {
    const std::lock_guard lock(s_stateLock);
    s_serial = s_telnet = {};
}

bool LinkChannel::AfterGiveUp() const {
    return State().leftovers == Leftovers::Unread;
}

bool LinkChannel::ReadyAfterGiveUp(int limit, const std::atomic<bool>* keepRunning) {
    using namespace std::chrono;
    // Every read of it ends at the user's stop, whichever stop the caller's work has.
    const RunWatch run;
    const bool runStops = !ThreadStopScope::StopsSetAside();
    const bool running = keepRunning && keepRunning->load();
    const std::function<bool()> own = m_stopped;
    m_stopped = [&] {
        return (own && own()) || (runStops && run.Stopped()) || g_bCloseRequested.load() ||
               (running && !keepRunning->load());
    };
    struct Restore {
        LinkChannel& channel;
        const std::function<bool()>& stopped;
        ~Restore() { channel.m_stopped = stopped; }
    } restore{*this, own};

    if (!OnEthernet()) g_SerialPort.SetReadTimeoutMode(3);
    // No longer than the wait takes on a silent link (only tries that bring nothing count against its limit);
    // an XON that came in that time still gets its quiet spell.
    const int tries = Tries(limit);
    const milliseconds waitTime(int64_t(tries) * XonTryMs());
    auto end = steady_clock::now() + waitTime;
    size_t streamLeft = State().streamLeft;
    const auto msUntil = [](steady_clock::time_point at) {
        const auto left = duration_cast<milliseconds>(at - steady_clock::now()).count();
        return static_cast<int>(std::max<int64_t>(left, 0));
    };
    // What the unit sent for the exchange that gave up is no answer to anything, but the log keeps it.
    std::string skipped;
    struct Record {
        const std::string& skipped;
        ~Record() { LogSkipped(skipped); }
    } record{skipped};
    // When the unit's last XON came, with nothing but XONs since.
    std::optional<steady_clock::time_point> xonAt;
    for (int silent = 0; !Stopped();) {
        const auto now = steady_clock::now();
        if (xonAt && now >= *xonAt + milliseconds(kQuietMs)) {
            SetState(Leftovers::None);
            return true;
        }
        const bool xonInTime = xonAt && *xonAt < end;
        if (!xonInTime && (now >= end || silent >= tries)) break;
        const std::string bytes = ReadWithin(4096, msUntil(xonAt ? *xonAt + milliseconds(kQuietMs) : end));
        skipped += bytes.substr(0, kMostSkippedLogged - std::min(skipped.size(), kMostSkippedLogged));
        if (streamLeft > 0 && !bytes.empty()) {
            streamLeft -= std::min(streamLeft, bytes.size());
            end = std::max(end, steady_clock::now() + waitTime);
        }
        const size_t lastOther = bytes.find_last_not_of(kXon);
        if (bytes.empty()) {
            if (!xonAt) ++silent;
        } else if (lastOther == std::string::npos) {
            if (!xonAt) xonAt = steady_clock::now();
        } else if (lastOther + 1 < bytes.size()) {
            xonAt = steady_clock::now();
        } else {
            xonAt.reset();
        }
        // As in any wait, a cleared `keepRunning` ends it after a try (one that left no XON to confirm).
        if (!xonAt && keepRunning && !keepRunning->load()) break;
    }
    SetState(Leftovers::Unread, streamLeft);
    return false;
}

bool LinkChannel::ReadyToWrite() {
    return !AfterGiveUp() || ReadyAfterGiveUp(0, nullptr);
}

std::string LinkChannel::ReadToXon(size_t most, bool begun) {
    // One byte a read: the XON that ends the reply is the last byte taken, whatever the unit sends after it.
    // Once the reply has begun, its bytes up to that XON are owed; before, the unit idles, and `most` of its
    // XONs are enough.
    std::string bytes;
    while (bytes.size() < (begun ? kMostAnswerBytes : most) && !Stopped()) {
        const std::string byte = begun ? ReadOwed(1) : ReadOnce(1);
        if (byte.empty()) break;
        bytes += byte;
        if (byte[0] == kXon && begun) break;
        begun = begun || byte[0] != kXon;
    }
    return KeepAnswer(std::move(bytes), most);
}

bool LinkChannel::Send(const std::string& bytes) {
    return ReadyToWrite() && Write(bytes);
}

bool SerialChannel::Write(const std::string& bytes) {
    return WriteSerial(bytes);
}

bool WriteSerial(const std::string& bytes) {
    uint32_t written = 0;
    return g_SerialPort.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written) == 0 &&
           written == bytes.size();
}

std::string SerialChannel::ReadWithin(size_t length, int waitMs) {
    return ReadSerial(length, StopCheck(), waitMs);
}

int TelnetChannel::TryByte(char) {
    auto r = ReceiveTelnet(1, StopCheck());
    return r.bytes.size() == 1 ? static_cast<unsigned char>(r.bytes[0]) : -1;
}

int TelnetChannel::XonTryMs() const {
    return g_TelnetSocket.ReceiveTimeout();
}

bool TelnetChannel::Write(const std::string& bytes) {
    return g_TelnetSocket.SendBytes(bytes);
}

std::string TelnetChannel::ReadWithin(size_t length, int waitMs) {
    return ReceiveTelnet(static_cast<int>(length), StopCheck(), waitMs).bytes;
}

std::wstring WaitFor(LinkChannel& channel, char target, int limit, const std::atomic<bool>* keepRunning) {
    const int tries = channel.Tries(limit);
    if (target == kXon && channel.AfterGiveUp())
        return channel.ReadyAfterGiveUp(limit, keepRunning) ? L"XON" : L"ERR";
    for (int k = 0; k < tries; ++k) {
        int byte = channel.TryByte(target);
        if (byte >= 0) {
            if (target == kAck) {
                if (byte == kAck) return L"ACK";
                if (byte == kNak) return L"NAK";
                if (byte == kXon) break;
            } else if (byte == target) {
                return target == kXon ? L"XON" : L"XOFF";
            }
        }
        if ((keepRunning && !keepRunning->load()) || channel.Stopped()) break;
    }
    channel.GiveUp();
    return L"ERR";
}

Outcome Exchange(LinkChannel& channel, const std::string& line, const Steps& steps) {
    Outcome out;
    if (steps.xonLimit >= 0 ? WaitFor(channel, kXon, steps.xonLimit) != L"XON" : !channel.ReadyToWrite()) {
        out.stage = Stage::NoXon;
        return out;
    }
    channel.Send(line);
    SleepMs(steps.pauseAfterSendMs);
    if (steps.xoffLimit < 0) {
        out.stage = Stage::Ack;
        return out;
    }
    if (WaitFor(channel, kXoff, steps.xoffLimit) != L"XOFF") {
        out.stage = Stage::NoXoff;
        return out;
    }
    if (steps.ackLimit < 0) {
        out.stage = Stage::Ack;
        return out;
    }
    std::wstring verdict = WaitFor(channel, kAck, steps.ackLimit);
    out.stage = verdict == L"ACK" ? Stage::Ack : verdict == L"NAK" ? Stage::Nak : Stage::Neither;
    if (out.stage != Stage::Neither && steps.readLength == 0 && steps.dropsReply)
        channel.ReadToXon(4096, true);
    if (out.stage == Stage::Ack && steps.readLength > 0) {
        SleepMs(steps.pauseAfterAckMs);
        out.answer = ReadAnswer(channel, steps.readLength);
    }
    return out;
}

} // namespace eqlink
