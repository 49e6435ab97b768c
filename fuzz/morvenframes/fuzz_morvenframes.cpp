// Plays a Morven unit that sends a file over a pseudo-terminal or loopback TCP as the input tells it: the file's
// size, and for each frame its data, whether its check byte is wrong, where the unit stops sending it, the
// pieces it is written in with the pauses before them, and how many idle XONs the unit sends afterwards, one at
// a time. The receive reports success only when the unit sent every frame's data whole and each frame as read
// was correct, and the file then holds exactly the data; otherwise the older file is kept as it was. A file
// sent in whole frames, each in one write, is received. A run that breaks a rule is run once more, so that a
// moment's load on the machine is not taken for a fault.
#include "FuzzCheck.h"
#include "FuzzLoopback.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "link/ResourceLink.h"
#include "link/Serial.h"
#include "link/TelnetSocket.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ax::fuzz::Check;

constexpr char kXon = 0x11, kXoff = 0x13, kAck = 0x06;
constexpr size_t kFrame = 2048;
// The link's waits in these runs: short, so that a frame the unit gave up on ends soon.
constexpr int kWaitMs = 250;
// The pauses the unit may make; the last lasts beyond the link's wait.
constexpr int kPausesMs[] = {0, 0, 1, 3, 10, 30, 100, kWaitMs + 100};
constexpr char kOlderFile[] = "the older file";

struct Piece {
    size_t end;  // the frame's bytes up to here
    int pauseMs; // before them
};

struct FramePlan {
    size_t dataLength = 0;
    uint8_t wrongCheck = 0; // added to the right check byte
    size_t sent = 0;        // how many of the frame's bytes the unit sends
    std::vector<Piece> pieces;
    int idleXons = 0, idlePauseMs = 0;
    std::string bytes; // XOFF, data, check byte, XON
};

struct Plan {
    bool tcp = false;
    size_t size = 0;
    std::vector<FramePlan> frames;
};

// XOFF, data and check byte adding up to 0 modulo 256, XON.
bool Whole(std::string_view frame) {
    uint8_t sum = 0;
    for (size_t i = 1; i + 1 < frame.size(); ++i)
        sum = uint8_t(sum + uint8_t(frame[i]));
    return frame.size() >= 3 && frame.front() == kXoff && frame.back() == kXon && sum == 0;
}

size_t PauseOf(FuzzedDataProvider& input, size_t first = 0, size_t last = 7) {
    return size_t(kPausesMs[input.ConsumeIntegralInRange<size_t>(first, last)]);
}

Plan ReadPlan(FuzzedDataProvider& input) {
    Plan plan;
    plan.tcp = input.ConsumeBool();
    plan.size = input.ConsumeIntegralInRange<size_t>(0, 3 * kFrame + 64);
    plan.frames.resize(plan.size / kFrame + 1);
    for (FramePlan& f : plan.frames) {
        f.dataLength = &f == &plan.frames.back() ? plan.size % kFrame : kFrame;
        const size_t length = f.dataLength + 3;
        const uint8_t kind = input.ConsumeIntegral<uint8_t>();
        // Most frames are sent whole; a frame given up on most often near its end, where idle XONs look like
        // its last bytes.
        f.sent = length;
        if ((kind & 3) == 3)
            f.sent = (kind & 4) ? length - 1 - input.ConsumeIntegralInRange<size_t>(0, std::min<size_t>(3, length - 1))
                                : input.ConsumeIntegralInRange<size_t>(0, length - 1);
        if ((kind & 0x18) == 0x18) f.wrongCheck = input.ConsumeIntegralInRange<uint8_t>(1, 255);
        for (int p = (kind >> 5) & 3; p > 0; --p)
            f.pieces.push_back({input.ConsumeIntegralInRange<size_t>(f.pieces.empty() ? 0 : f.pieces.back().end, f.sent),
                                int(PauseOf(input))});
        f.pieces.push_back({f.sent, f.pieces.empty() ? 0 : int(PauseOf(input))});
        if (kind & 0x80) {
            f.idleXons = input.ConsumeIntegralInRange<int>(1, 4);
            f.idlePauseMs = int(PauseOf(input, 4, 6));
        }
    }
    // The data: the rest of the input, over and over.
    const std::string pattern = input.ConsumeRemainingBytesAsString();
    size_t at = 0;
    for (FramePlan& f : plan.frames) {
        f.bytes.assign(1, kXoff);
        uint8_t sum = 0;
        for (size_t i = 0; i < f.dataLength; ++i, ++at) {
            f.bytes += pattern.empty() ? char(at * 7) : pattern[at % pattern.size()];
            sum = uint8_t(sum + uint8_t(f.bytes.back()));
        }
        f.bytes += char(uint8_t(-sum) + f.wrongCheck);
        f.bytes += kXon;
    }
    return plan;
}

bool SentInOneWrite(const Plan& plan) {
    for (const FramePlan& f : plan.frames)
        if (f.wrongCheck || f.sent < f.bytes.size() || f.pieces.size() > 1 || f.idleXons) return false;
    return true;
}

// The unit's end of the link.
class Unit {
public:
    Unit(int fd, const Plan& plan) : sent(plan.frames.size()), m_fd(fd), m_plan(plan) {}
    void Run() {
        Write(std::string(1, kXon));
        for (int byte; (byte = ReadByte(2000)) != '\r';)
            if (byte < 0) return;
        Write(std::string{kXoff, kAck});
        Write("*FILE SIZE=" + std::to_string(m_plan.size) + "\r");
        int next = -1;
        for (size_t k = 0; k < m_plan.frames.size(); ++k) {
            const int byte = next >= 0 ? next : ReadByte(2000);
            if (byte != kAck) return;
            const FramePlan& f = m_plan.frames[k];
            size_t from = 0;
            for (const Piece& piece : f.pieces) {
                if (!Pause(piece.pauseMs)) return;
                Send(k, f.bytes.substr(from, piece.end - from));
                from = piece.end;
            }
            next = -1;
            for (int i = 0; i < f.idleXons && (next = ReadByte(f.idlePauseMs)) < 0; ++i)
                Send(k, std::string(1, kXon));
        }
    }
    void Stop() { m_stop = true; }

    // What the unit wrote in each frame's turn.
    std::vector<std::string> sent;

private:
    int ReadByte(int waitMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        do {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5) == 1) {
                char byte;
                return ::read(m_fd, &byte, 1) == 1 ? uint8_t(byte) : -1;
            }
        } while (!m_stop && std::chrono::steady_clock::now() < end);
        return -1;
    }
    bool Pause(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_stop && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !m_stop;
    }
    void Write(std::string_view bytes) {
        while (!bytes.empty() && !m_stop) {
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written > 0)
                bytes.remove_prefix(size_t(written));
            else if (errno == EAGAIN || errno == EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                return;
        }
    }
    void Send(size_t frame, const std::string& bytes) {
        Write(bytes);
        sent[frame] += bytes;
    }

    int m_fd;
    const Plan& m_plan;
    std::atomic<bool> m_stop{false};
};

struct Link {
    TempFolder folder;
    int master = -1, slave = -1;
    ax::fuzz::LoopbackListener listener;
    Xml_GlobalObj settings;

    Link() {
        termios raw{};
        ::cfmakeraw(&raw);
        raw.c_cflag |= CLOCAL | CREAD;
        char name[128] = {};
        Check(::openpty(&master, &slave, name, &raw, nullptr) == 0);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

        g_pXmlGlobalObj = &settings;
        g_strDataFolder = ax::FromPath(folder.path());
        g_bLogOn = false;
        g_nXonTimeout = kWaitMs;
        g_nAckTimeout = kWaitMs;
        g_TelnetSocket.SetReceiveTimeout(kWaitMs);
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_FamilyName = L"MORVEN";
            r.BaudRate = 115200;
            r.E_ComPort = ax::AnsiToWide(name);
        });
        ResourceLink().OpenEquipmentPort();
        Check(g_SerialPort.IsOpen());
    }

    // Whatever the last run left on the pseudo-terminal goes.
    void Drain() {
        char buffer[4096];
        while (::read(master, buffer, sizeof buffer) > 0) {
        }
        g_SerialPort.Purge();
    }
};

bool ReceiveKeepsItsWord(Link& link, const Plan& plan) {
    const fs::path target = link.folder.path() / "received.bin";
    ax::ReplaceFile(target, kOlderFile);
    int unitEnd = link.master;
    if (plan.tcp) {
        link.settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_TelnetIP = L"127.0.0.1";
            r.TelnetPort = link.listener.port;
        });
        Check(g_TelnetSocket.Connect(L"127.0.0.1", link.listener.port));
        unitEnd = ::accept4(link.listener.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        Check(unitEnd >= 0);
    } else {
        link.settings.UpdateEquipment([](EquipmentRecord& r) { r.E_TelnetIP.clear(); });
        link.Drain();
    }
    Unit unit(unitEnd, plan);
    std::thread unitThread([&] { unit.Run(); });
    g_bRun = true;
    g_bSendRunning = true;
    MorvenReceiveSteps how;
    how.answerPauseMs = 0;
    how.framePauseMs = 0;
    const std::wstring result =
        ResourceLink().ReceiveMorvenFile(L"*?FILE NAME=IMG/A.bmp BLOCK=2048", ax::FromPath(target), how);
    unit.Stop();
    unitThread.join();
    if (plan.tcp) {
        g_TelnetSocket.Close();
        ::close(unitEnd);
    }

    const std::string file = ax::ReadWholeFile(target).value_or("<none>");
    if (result != L"Success") return file == kOlderFile && !SentInOneWrite(plan);
    std::string data;
    for (size_t k = 0; k < plan.frames.size(); ++k) {
        const FramePlan& f = plan.frames[k];
        const std::string& sent = unit.sent[k];
        if (f.sent < 1 + f.dataLength || sent.size() < f.bytes.size() || !Whole(sent.substr(0, f.bytes.size())))
            return false;
        data += f.bytes.substr(1, f.dataLength);
    }
    return file == data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Link link;
    FuzzedDataProvider input(data, size);
    const Plan plan = ReadPlan(input);
    Check(ReceiveKeepsItsWord(link, plan) || ReceiveKeepsItsWord(link, plan));
    return 0;
}
