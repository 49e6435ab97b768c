// The links (pty, TCP), the session loop that paces them, and the fault switches.
#include "simulator/Simulator.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace sim {

void RegisterBuiltInCommands(std::vector<CommandEntry>& table); // Commands.cpp
bool HandleRecordLine(Session& session, const std::string& line, Reply& reply);

namespace {

using Clock = std::chrono::steady_clock;

bool Matches(const Fault& f, int line, const std::string& text) {
    if (f.count == 0) return false;
    if (f.line >= 0 && f.line != line) return false;
    if (!f.command.empty() && text.find(f.command) == std::string::npos) return false;
    return true;
}

// How long `bytes` take on a line of `baud` (10 bits a byte).
std::chrono::microseconds LineTime(size_t bytes, int baud) {
    return std::chrono::microseconds(10'000'000LL * static_cast<long long>(bytes) / baud);
}

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

struct Simulator::FiredFaults {
    bool noXoff = false, noVerdict = false, nak = false, silence = false, noXonAfter = false;
    long long garbage = 0, split = 0, disconnect = -1, length = -1;
    int splitDelay = 0;
    long long badCheck = -1;
    long long cutFrames = -1;
    int frameIdleMs = 0;
    long long pauseFrames = -1;
    int framePauseMs = 0;
    long long holdFrames = -1;
    int frameHoldMs = 0;
    int paceBaud = 0, paceMostBytes = 0;
    int apartMs = 0;
    int lateMs = 0;
};

Simulator::Simulator(Options options) : m_options(std::move(options)), m_faults(m_options.faults) {
    RegisterBuiltInCommands(m_table);
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

std::unique_ptr<Simulator> Simulator::OnPty(Options options) {
    std::unique_ptr<Simulator> s(new Simulator(std::move(options)));
    termios raw{};
    ::cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    ::cfsetspeed(&raw, B115200);
    char name[128] = {};
    if (::openpty(&s->m_masterFd, &s->m_slaveFd, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    ::fcntl(s->m_masterFd, F_SETFD, FD_CLOEXEC);
    ::fcntl(s->m_slaveFd, F_SETFD, FD_CLOEXEC);
    SetNonBlocking(s->m_masterFd);
    s->m_slavePath = name;
    s->m_thread = std::thread([p = s.get()] { p->Run(); });
    return s;
}

std::unique_ptr<Simulator> Simulator::OnTcp(Options options, uint16_t port) {
    std::unique_ptr<Simulator> s(new Simulator(std::move(options)));
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    socklen_t size = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
    s->m_port = ntohs(addr.sin_port);
    s->m_listenFd = fd;
    s->m_thread = std::thread([p = s.get()] { p->Run(); });
    return s;
}

Simulator::~Simulator() {
    Stop();
    ::close(m_stopFd);
}

void Simulator::Stop() {
    m_stopping = true;
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_stopFd, &one, sizeof(one));
    if (m_thread.joinable()) m_thread.join();
    for (int* fd : {&m_masterFd, &m_slaveFd, &m_listenFd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void Simulator::Run() {
    if (m_masterFd >= 0) {
        RunSession(m_masterFd);
        return;
    }
    while (!m_stopping) {
        pollfd p[2] = {{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR) return;
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) continue;
        int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        RunSession(client);
    }
}

void Simulator::RunSession(int fd) {
    Session session(*this, fd);
    session.Run();
    if (fd == m_masterFd) {
        // The pty vanishes with its master: the device path is gone, like an unplugged adapter.
        if (session.Closed() && !m_stopping) {
            ::close(m_slaveFd);
            m_slaveFd = -1;
            ::close(m_masterFd);
            m_masterFd = -1;
        }
    } else {
        ::close(fd);
    }
}

void Simulator::AddFault(const Fault& fault) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_faults.push_back(fault);
}

void Simulator::ClearFaults() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_faults.clear();
}

void Simulator::AddCommand(CommandEntry entry) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& e : m_table) {
        if (e.text == entry.text && e.prefix == entry.prefix) {
            e = std::move(entry);
            return;
        }
    }
    m_table.push_back(std::move(entry));
}

std::string Simulator::Image() const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_image.empty()) return {};
    uint32_t base = m_image.begin()->first;
    std::string out(m_image.rbegin()->first - base + 1, '\xFF');
    for (const auto& [address, byte] : m_image)
        out[address - base] = static_cast<char>(byte);
    return out;
}

Simulator::FiredFaults Simulator::TakeFaults(int line, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_lock);
    FiredFaults fired;
    for (auto& f : m_faults) {
        if (!Matches(f, line, text)) continue;
        switch (f.kind) {
        case FaultKind::NoXon:
            // By line index it held the XONs before this line (XonHeld); by command, it holds those after it.
            fired.noXonAfter |= !f.command.empty();
            break;
        case FaultKind::NoXoff:
            fired.noXoff = true;
            break;
        case FaultKind::NoVerdict:
            fired.noVerdict = true;
            break;
        case FaultKind::Nak:
            fired.nak = true;
            break;
        case FaultKind::Silence:
            fired.silence = true;
            break;
        case FaultKind::Garbage:
            fired.garbage = f.value;
            break;
        case FaultKind::Split:
            fired.split = f.value;
            fired.splitDelay = f.delayMs;
            break;
        case FaultKind::Disconnect:
            fired.disconnect = f.value;
            break;
        case FaultKind::Length:
            fired.length = f.value;
            break;
        case FaultKind::BadCheck:
            fired.badCheck = f.value;
            break;
        case FaultKind::CutFrames:
            fired.cutFrames = f.value;
            fired.frameIdleMs = f.delayMs;
            break;
        case FaultKind::PauseFrames:
            fired.pauseFrames = f.value;
            fired.framePauseMs = f.delayMs;
            break;
        case FaultKind::HoldFrames:
            fired.holdFrames = f.value;
            fired.frameHoldMs = f.delayMs;
            break;
        case FaultKind::Pace:
            fired.paceBaud = static_cast<int>(f.value);
            fired.paceMostBytes = f.delayMs;
            break;
        case FaultKind::Apart:
            fired.apartMs = static_cast<int>(f.value);
            break;
        case FaultKind::Late:
            fired.lateMs = static_cast<int>(f.value);
            break;
        }
        if (f.count > 0) --f.count;
    }
    return fired;
}

bool Simulator::XonHeld(int nextLine) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& f : m_faults) {
        if (f.kind == FaultKind::NoXon && f.command.empty() && Matches(f, nextLine, std::string()))
            return true;
    }
    return false;
}

const CommandEntry* Simulator::Find(const std::string& line) const {
    const CommandEntry* best = nullptr;
    for (const auto& e : m_table) {
        if (!e.prefix && e.text == line) return &e;
        if (e.prefix && line.rfind(e.text, 0) == 0 && (!best || e.text.size() > best->text.size())) best = &e;
    }
    return best;
}

bool Simulator::TakesLineLate(const std::string& line) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const CommandEntry* e = Find(line);
    return e && e->late;
}

Reply Simulator::Dispatch(Session& session, const Request& request) {
    const Profile& p = m_options.profile;
    Reply reply;
    if (HandleRecordLine(session, request.line, reply)) return reply;
    if (auto a = p.answers.find(request.line); a != p.answers.end())
        return {true, session.Answer(request.line, a->second), nullptr};
    for (const auto& code : p.accessCodes)
        if (code == request.line) return {};
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (const CommandEntry* e = Find(request.line)) handler = e->handler;
    }
    if (handler) return handler(session, request);
    for (const auto& prefix : p.acks)
        if (request.line.rfind(prefix, 0) == 0) return {};
    return {false, {}, nullptr}; // unknown command
}

uint8_t BlockCheckByte(std::string_view data) {
    int sum = 0;
    for (char c : data)
        sum += static_cast<signed char>(c);
    return static_cast<uint8_t>((sum ^ 0xFF) + 1);
}

std::string FooledByIdleXons(std::string data, size_t cut) {
    const size_t kept = cut - 1; // the frame's XOFF comes first
    data[kept - 1] = 0;
    const std::string filled = data.substr(0, kept) + std::string(data.size() - kept, kXon);
    // The XON in the check byte's place is what the frame's data must then add up to.
    data[kept - 1] = static_cast<char>(BlockCheckByte(filled) - kXon);
    return data;
}

Session::Session(Simulator& simulator, int fd) : m_sim(simulator), m_fd(fd) {}

std::string Session::Answer(const std::string& command, const std::string& value) const {
    size_t echoLength = profile().commandType == 0 ? 3 : 4;
    std::string echo;
    for (char c : command)
        if (c != '?') echo += c;
    echo.resize(echoLength, ' ');
    return echo + value + kCr + kXon;
}

std::filesystem::path Session::FilePath(std::string_view equipmentPath) const {
    if (options().folder.empty()) return {};
    std::filesystem::path relative;
    for (auto part : std::filesystem::path(std::string(equipmentPath))) {
        std::string s = part.string();
        if (s == "/" || s.empty() || s == ".") continue;
        if (s == ".." || s.find('\\') != std::string::npos) return {};
        relative /= s;
    }
    if (relative.empty()) return {};
    return options().folder / relative;
}

void Session::StoreImageBytes(uint32_t address, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(m_sim.m_lock);
    for (size_t i = 0; i < bytes.size(); ++i)
        m_sim.m_image[address + static_cast<uint32_t>(i)] = bytes[i];
}

bool Session::Fill(int timeoutMs) {
    if (m_closed) return false;
    if (m_inPos < m_in.size()) return true;
    m_in.clear();
    m_inPos = 0;
    pollfd p[2] = {{m_fd, POLLIN, 0}, {m_sim.m_stopFd, POLLIN, 0}};
    int r = ::poll(p, 2, timeoutMs);
    if (r < 0) return errno == EINTR ? false : (Drop(), false);
    if (p[1].revents) {
        m_closed = true;
        return false;
    }
    if (r == 0) return false;
    char buffer[65536];
    ssize_t n = ::read(m_fd, buffer, sizeof(buffer));
    if (n > 0) {
        m_in.assign(buffer, static_cast<size_t>(n));
        m_sim.m_transcript.Append(Direction::FromPc, m_in);
        return true;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    if (m_sim.m_masterFd == m_fd) {
        // The program closed the pty (hang-up until it opens it again): wait instead of spinning.
        pollfd stop{m_sim.m_stopFd, POLLIN, 0};
        if (::poll(&stop, 1, std::min(timeoutMs < 0 ? 50 : timeoutMs, 50)) > 0) m_closed = true;
        return false;
    }
    m_closed = true; // the peer closed the connection
    return false;
}

int Session::ReadByte(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (Fill(static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()))))
            return static_cast<unsigned char>(m_in[m_inPos++]);
        if (m_closed) return -2;
        if (Clock::now() >= deadline) return -1;
    }
}

bool Session::ReadExact(std::string& out, size_t count, int timeoutMs) {
    out.clear();
    while (out.size() < count) {
        int b = ReadByte(timeoutMs);
        if (b < 0) return false;
        out += static_cast<char>(b);
        size_t more = std::min(count - out.size(), m_in.size() - m_inPos);
        out.append(m_in, m_inPos, more);
        m_inPos += more;
    }
    return true;
}

void Session::WriteRaw(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size() && !m_closed) {
        const Clock::time_point at = Clock::now(); // before the program can have the bytes
        // A peer that closed its end must not kill the process with SIGPIPE.
        ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            m_sim.m_transcript.Append(Direction::ToPc, bytes.substr(done, static_cast<size_t>(n)), at);
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            Drop();
            return;
        }
        pollfd p[2] = {{m_fd, POLLOUT, 0}, {m_sim.m_stopFd, POLLIN, 0}};
        ::poll(p, 2, 1000);
        if (p[1].revents) m_closed = true;
    }
}

void Session::TakeUpLineTime() {
    if (!std::exchange(m_keepLineTime, false) && m_paceNext < Clock::now()) m_paceNext = Clock::now();
}

bool Session::Write(std::string_view bytes) {
    if (bytes.empty()) return !m_closed;
    TakeUpLineTime();
    while (!bytes.empty() && !m_closed) {
        size_t n = bytes.size();
        if (m_chunk > 0) n = std::min(n, m_chunk);
        if (m_dropAfter >= 0) n = std::min<size_t>(n, static_cast<size_t>(m_dropAfter));
        const int baud = LineBaud();
        if (baud > 0) {
            if (m_paceBaud == 0 && m_paceNext < Clock::now()) m_paceNext = Clock::now();
            std::this_thread::sleep_until(m_paceNext);
            size_t most = 64;
            if (m_paceBaud > 0) {
                // A Pace fault's line goes out as a reader that keeps up gets it, one to three bytes at a
                // time; the bytes a line would have brought while the double was held up (its wait's wake-up
                // included) go out together.
                const auto late =
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_paceNext);
                const size_t overdue = static_cast<size_t>(late.count() * baud / 10'000'000);
                most = std::max<size_t>(1 + m_pacedWrites++ % m_paceMostBytes, overdue + 1);
            }
            n = std::min(n, most);
            m_paceNext += LineTime(n, baud);
        }
        WriteRaw(bytes.substr(0, n));
        bytes.remove_prefix(n);
        if (m_dropAfter >= 0) {
            m_dropAfter -= static_cast<long long>(n);
            if (m_dropAfter == 0) {
                Drop();
                break;
            }
        }
        if (m_chunk > 0 && !bytes.empty() && m_chunkDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_chunkDelayMs));
    }
    return !m_closed;
}

int Session::LineBaud() const {
    return m_paceBaud > 0 ? m_paceBaud : m_fd == m_sim.m_masterFd ? m_sim.m_options.baud : 0;
}

bool Session::WriteHeldBack(std::string_view bytes, int holdMs) {
    const int baud = LineBaud();
    const size_t held = std::min(bytes.size(), static_cast<size_t>(holdMs) * baud / 10'000);
    if (!Write(bytes.substr(0, bytes.size() - held))) return false;
    if (held == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        return !m_closed;
    }
    // They go together as the last of them falls due on the line's time: a double that wakes late hands over
    // no more than a reader held up that long would get.
    TakeUpLineTime();
    std::this_thread::sleep_until(m_paceNext + LineTime(held - 1, baud));
    m_paceNext += LineTime(held, baud);
    WriteRaw(bytes.substr(bytes.size() - held));
    m_keepLineTime = true;
    return !m_closed;
}

void Session::FallSilent(int ms) {
    if (LineBaud() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The silence counts on the line's time: what falls due after it while the double is held up goes
    // together.
    TakeUpLineTime();
    m_paceNext += std::chrono::milliseconds(ms);
    m_keepLineTime = true;
}

void Session::Drop() {
    m_closed = true;
}

void Session::SendReady(bool suppressed) {
    m_xonHeld = suppressed;
    m_xonsSent = 0;
    if (!m_xonHeld && !m_sim.XonHeld(m_sim.m_lines.load())) SendXon();
}

void Session::SendXon() {
    Write(std::string(1, kXon));
    ++m_xonsSent;
    m_lastXon = Clock::now();
}

void Session::IdleInPairs(int periodMs) {
    auto next = Clock::now();
    for (int held = 1; !m_closed; held = 3 - held) {
        next += std::chrono::milliseconds(periodMs);
        for (auto now = Clock::now(); now < next; now = Clock::now()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
            if (Fill(static_cast<int>(left) + 1) || m_closed) return;
        }
        if (!Write(std::string(static_cast<size_t>(held), kXon))) return;
    }
}

// While idle the instrument keeps one XON waiting for the program: on the pty it sends another as soon as the
// program's input queue is empty (after a purge, or after a read that took the answer's XON with it); on TCP
// it repeats the XON a few times, 100 ms and then 1 s apart.
void Session::IdleTick() {
    if (m_xonHeld || m_silenced || m_sim.XonHeld(m_sim.m_lines.load())) return;
    auto since = Clock::now() - m_lastXon;
    if (m_sim.m_slaveFd >= 0 && m_fd == m_sim.m_masterFd) {
        // Bytes written to the master reach the program's queue later, by a kernel worker: FIONREAD does not
        // count an XON still on its way, and under load XONs piled up that the program then read where it
        // waited for an XOFF. A poll of the slave first lets the worker deliver what is on its way.
        pollfd queue{m_sim.m_slaveFd, POLLIN, 0};
        if (::poll(&queue, 1, 0) == 0 && since >= std::chrono::milliseconds(2)) SendXon();
        return;
    }
    auto pause = std::chrono::milliseconds(m_xonsSent < 4 ? 100 : 1000);
    if (m_xonsSent < 10 && since >= pause) SendXon();
}

void Session::Run() {
    SendReady(false);
    std::string line;
    while (!m_closed) {
        // Shortly after a line the program is likely to want its next XON soon: look more often.
        bool busy = Clock::now() - m_lastLine < std::chrono::seconds(1);
        int b = ReadByte(busy ? 2 : 20);
        if (b == -2) break;
        if (b == -1) {
            if (line.empty()) IdleTick();
            continue;
        }
        if (b == kCr) {
            m_silenced = false;
            HandleLine(line);
            line.clear();
            continue;
        }
        // Lone pacing bytes between lines (a final ACK, an abort NAK) are not part of a command.
        if (line.empty() && (b == kXon || b == kXoff || b == kAck || b == kNak)) continue;
        if (line.size() < 4096) line += static_cast<char>(b);
    }
}

void Session::HandleLine(const std::string& line) {
    m_lastLine = Clock::now();
    int index = m_sim.m_lines.load();
    auto fired = m_sim.TakeFaults(index, line);
    m_sim.m_lines++;
    m_lengthOverride = fired.length;
    m_badCheckFrame = fired.badCheck;
    m_framesCutAfter = fired.cutFrames;
    m_frameIdleMs = fired.frameIdleMs;
    m_framesPausedAfter = fired.pauseFrames;
    m_framePauseMs = fired.framePauseMs;
    m_framesHeldBefore = fired.holdFrames;
    m_frameHoldMs = fired.frameHoldMs;
    m_dropAfter = fired.disconnect;
    if (fired.silence) {
        m_silenced = true;
        return;
    }
    if (fired.garbage > 0) {
        std::string junk;
        for (long long i = 0; i < fired.garbage; ++i)
            junk += static_cast<char>("Zq7#\x01\x7f\x00!"[i % 8]);
        Write(junk);
    }
    if (fired.noXoff) {
        SendReady(false);
        return;
    }
    // A refused line has no effect: its handler does not run.
    std::optional<Reply> taken;
    if (!fired.nak && m_sim.TakesLineLate(line)) taken = m_sim.Dispatch(*this, Request{line, index});
    std::this_thread::sleep_for(std::chrono::milliseconds(fired.lateMs));
    Write(std::string(1, kXoff));
    m_chunk = static_cast<size_t>(fired.split);
    m_chunkDelayMs = fired.splitDelay;
    m_paceBaud = fired.paceBaud;
    m_paceMostBytes = fired.paceMostBytes > 0 ? fired.paceMostBytes : 3;
    m_pacedWrites = 0;
    Reply reply = fired.nak ? Reply{false, {}, {}}
                  : taken   ? *taken
                            : m_sim.Dispatch(*this, Request{line, index});
    const auto apart = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(fired.apartMs)); };
    if (fired.noVerdict) {
        m_silenced = true;
    } else {
        // The verdict and the answer are one stream, so a split fault cuts anywhere in it.
        std::string answer = reply.ack ? reply.answer : std::string();
        // Apart, the answer's own closing XON is the ready XON that comes last.
        if (fired.apartMs > 0 && answer.ends_with(kXon)) answer.pop_back();
        apart();
        Write(std::string(1, reply.ack ? kAck : kNak) + answer);
        if (reply.ack && reply.then) reply.then(*this);
        apart();
        SendReady(fired.noXonAfter);
    }
    m_chunk = 0;
    m_chunkDelayMs = 0;
    m_paceBaud = 0;
    m_dropAfter = -1;
    m_lengthOverride = -1;
    m_badCheckFrame = -1;
    m_framesCutAfter = -1;
    m_framesPausedAfter = -1;
    m_framesHeldBefore = -1;
}

} // namespace sim
