/*
 * Lets one instance per runtime folder run and lets a later one ask it to come forward. Acquire
 * decides by a file lock; the holder then calls ListenForRaise, which serves a local socket on its
 * own thread, and a refused instance calls AskRunningInstanceToRaise, which sends one byte there.
 * The two free functions at the end pick the window to raise and read the command line.
 */
#include "app/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kLockName[] = "Ardelux4-OneInstance.lock";
constexpr char kSocketName[] = "Ardelux4-OneInstance.sock";
constexpr char kRaiseRequest = 'R';

bool SocketAddress(const fs::path& file, sockaddr_un& address) {
    const std::string path = file.string();
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero; a longer one is refused rather than cut,
    // as a cut path would name another file.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

SingleInstance::SingleInstance(fs::path folder) : m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    StopListening();
    if (m_lockFd >= 0) ::close(m_lockFd); // the lock goes with the descriptor
}

// The thread is joined before the descriptor is closed, because Serve still polls it. Only an
// instance that is listening removes the socket file, so a refused one leaves the holder's socket
// alone. A second call finds nothing left to do.
void SingleInstance::StopListening() {
    m_stop = true;
    if (m_server.joinable()) m_server.join();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        std::error_code ec;
        fs::remove(m_folder / kSocketName, ec);
    }
}

fs::path SingleInstance::RuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime && fs::is_directory(runtime))
        return runtime;
    // Without a usable runtime folder each user gets a separate one, such as "Ardelux4-1000" for
    // user id 1000.
    const fs::path own = fs::temp_directory_path() / ("Ardelux4-" + std::to_string(::getuid()));
    ::mkdir(own.c_str(), 0700);
    return own;
}

// False means only that another instance holds the lock. When the lock file cannot be opened or
// locking fails for another reason, the answer is true, so such a failure does not keep the
// program from starting.
bool SingleInstance::Acquire() {
    m_lockFd = ::open((m_folder / kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0) return true;
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) return true;
    // Read before close, which may change errno.
    const bool heldByAnother = errno == EWOULDBLOCK;
    ::close(m_lockFd);
    m_lockFd = -1;
    return !heldByAnother;
}

// Call only after Acquire has returned true, since the socket file is replaced here. On failure
// the program simply runs without listening.
void SingleInstance::ListenForRaise(std::function<void()> raise) {
    const fs::path socketFile = m_folder / kSocketName;
    sockaddr_un address;
    if (!SocketAddress(socketFile, address)) return;
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) return;
    // A socket file left by an instance that died belongs to nobody now: the lock says so.
    ::unlink(socketFile.c_str());
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 4) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return;
    }
    ::chmod(socketFile.c_str(), 0600);
    m_server = std::thread([this, raise = std::move(raise)] { Serve(raise); });
}

void SingleInstance::Serve(std::function<void()> raise) {
    while (!m_stop) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        // The 100 ms limit lets the loop look at m_stop regularly even when nobody connects.
        if (::poll(&waiting, 1, 100) <= 0) continue;
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Only the user's own processes may ask (the folder and the socket are the user's alone).
        ucred peer{};
        socklen_t length = sizeof peer;
        char request = 0;
        pollfd readable{client, POLLIN, 0};
        const bool ownUser =
            ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
        // A client that connects but sends nothing holds up the loop for at most a second. The
        // callback runs on this listening thread, not on the caller's.
        if (ownUser && ::poll(&readable, 1, 1000) > 0 && ::read(client, &request, 1) == 1 &&
            request == kRaiseRequest)
            raise();
        ::close(client);
    }
}

bool SingleInstance::AskRunningInstanceToRaise() const {
    sockaddr_un address;
    if (!SocketAddress(m_folder / kSocketName, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::write(fd, &kRaiseRequest, 1) == 1;
    ::close(fd);
    return sent;
}

// Returns the first title containing "Ardelux 4", else the last non-empty one, else "Ardelux 4"
// itself. Titles are joined and split at commas, so "Log, Day" counts as two: with no match after
// it, the result is " Day".
std::wstring ChooseWindowToRaise(const std::vector<std::wstring>& visibleTitles) {
    std::wstring collected;
    for (const std::wstring& title : visibleTitles)
        collected += title + L",";
    std::wstring candidate;
    size_t start = 0;
    for (size_t comma; (comma = collected.find(L',', start)) != std::wstring::npos; start = comma + 1) {
        if (comma == start) continue;
        candidate = collected.substr(start, comma - start);
        if (candidate.find(L"Ardelux 4") != std::wstring::npos) break;
    }
    return candidate.empty() ? L"Ardelux 4" : candidate;
}

// Matches "Hide" anywhere in an argument, case-sensitively: "/Hide" counts, "hide" does not. The
// space after each argument keeps "Hi" and "de" from joining into a match.
bool CommandLineAsksHidden(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments)
        line += argument + " ";
    return line.find("Hide") != std::string::npos;
}
