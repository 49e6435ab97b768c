#include "link/LinkExchange.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/LinkText.h"
#include "link/RunFlags.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Time.h"

namespace eqlink {

namespace {
thread_local const std::atomic<bool>* t_threadStop = nullptr;
} // namespace

ThreadStopScope::ThreadStopScope(const std::atomic<bool>& stop) : m_outer(t_threadStop) {
    t_threadStop = &stop;
}

ThreadStopScope::~ThreadStopScope() {
    t_threadStop = m_outer;
}

std::function<bool()> ThreadStopScope::Current() {
    if (!t_threadStop) return {};
    return [stop = t_threadStop] { return stop->load(); };
}

void SleepMs(int ms) {
    if (ms > 0) ax::SleepMs(static_cast<uint32_t>(ms));
}

void SleepUnlessStopped(int ms) {
    using namespace std::chrono;
    const RunWatch watch;
    const auto end = steady_clock::now() + milliseconds(ms);
    for (auto left = end - steady_clock::now(); left > steady_clock::duration::zero() && !watch.Stopped();
         left = end - steady_clock::now())
        std::this_thread::sleep_for(std::min<steady_clock::duration>(left, milliseconds(100)));
}

namespace {

// How often a wait that watches the user's stop looks at it.
constexpr int kStopSliceMs = 100;

// After a give-up, how long nothing but XONs must follow an XON for it to be the unit's ready XON: a unit
// still sending the rest of an answer or a stream goes on within this.
constexpr int kQuietMs = 200;
// What a unit may still send for an exchange that gave up (a whole stream of the classic data logger is
// 1 MiB): one that goes on beyond this is no ready unit.
constexpr size_t kMaxLeftovers = size_t(2) << 20;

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

bool LinkInUse::Write(const std::string& bytes) {
    return m_ethernet ? g_TelnetSocket.SendBytes(bytes) : WriteSerial(bytes);
}

std::string LinkInUse::ReadWithin(size_t length, int waitMs) {
    return m_ethernet ? ReceiveTelnet(static_cast<int>(length), StopCheck(), waitMs).bytes
                      : ReadSerial(length, StopCheck(), waitMs);
}

std::string ReadAnswer(LinkChannel& channel, size_t length, bool serial, bool endsAtCr) {
    std::string bytes = channel.ReadOnce(length);
    if (serial) g_SerialPort.SetReadTimeoutMode(0);
    while (!bytes.empty() && bytes.size() < length) {
        size_t cr = bytes.find(kCr);
        if (cr != std::string::npos && (endsAtCr || cr + 1 < bytes.size())) break;
        std::string more = channel.ReadOnce(length - bytes.size());
        if (more.empty()) break;
        bytes += more;
    }
    return bytes;
}

std::atomic<LinkChannel::Leftovers> LinkChannel::s_serial{}, LinkChannel::s_telnet{};

std::atomic<LinkChannel::Leftovers>& LinkChannel::State() const {
    return OnEthernet() ? s_telnet : s_serial;
}

void LinkChannel::GiveUp() {
    State() = Leftovers::Unread;
}

bool LinkChannel::AfterGiveUp() const {
    return State() == Leftovers::Unread;
}

bool LinkChannel::DropUntilIdle(size_t& dropped, bool xonLast) {
    for (;;) {
        const std::string more = ReadWithin(4096, kQuietMs);
        if (more.find_first_not_of(kXon) == std::string::npos) return xonLast || !more.empty();
        dropped += more.size();
        xonLast = more.back() == kXon;
        if (dropped >= kMaxLeftovers) return false;
    }
}

bool LinkChannel::ReadyAfterGiveUp(int tries, const std::atomic<bool>* keepRunning) {
    size_t dropped = 0;
    for (int silent = 0; silent < tries && dropped < kMaxLeftovers;) {
        const int byte = TryByte(kXon);
        if (byte < 0)
            ++silent;
        else
            ++dropped;
        if (byte == kXon && DropUntilIdle(dropped, true)) {
            State() = Leftovers::None;
            return true;
        }
        if ((keepRunning && !keepRunning->load()) || Stopped()) break;
    }
    return false;
}

void LinkChannel::DropLeftovers() {
    if (!AfterGiveUp()) return;
    size_t dropped = 0;
    State() = DropUntilIdle(dropped, false) ? Leftovers::ReadyXon : Leftovers::None;
}

bool LinkChannel::ReadyBefore(char target) {
    Leftovers ready = Leftovers::ReadyXon;
    return State().compare_exchange_strong(ready, Leftovers::None) && target == kXon;
}

bool LinkChannel::Send(const std::string& bytes) {
    DropLeftovers();
    return Write(bytes);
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

bool TelnetChannel::Write(const std::string& bytes) {
    return g_TelnetSocket.SendBytes(bytes);
}

std::string TelnetChannel::ReadWithin(size_t length, int waitMs) {
    return ReceiveTelnet(static_cast<int>(length), StopCheck(), waitMs).bytes;
}

std::wstring WaitFor(LinkChannel& channel, char target, int limit, const std::atomic<bool>* keepRunning) {
    const int tries = channel.Tries(limit);
    if (target == kXon && channel.AfterGiveUp()) {
        if (channel.ReadyAfterGiveUp(tries, keepRunning)) return L"XON";
        return L"ERR";
    }
    if (channel.ReadyBefore(target)) return L"XON";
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
    if (steps.xonLimit >= 0 && WaitFor(channel, kXon, steps.xonLimit) != L"XON") {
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
    if (out.stage == Stage::Ack && steps.readLength > 0) {
        SleepMs(steps.pauseAfterAckMs);
        out.answer = channel.ReadOnce(steps.readLength);
    }
    return out;
}

} // namespace eqlink
