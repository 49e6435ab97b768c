// Feeds arbitrary bytes as everything an SMTP server on loopback says while the log mail's session opens, with
// or without an account and with or without plain authentication allowed (the first byte). The session opens
// only on a greeting of 220 and an EHLO or HELO reply of 250 and then names no failure; it asks for STARTTLS
// only when a line of the EHLO reply starts with it after the code, and always when a line has it as its
// keyword. No TLS server answers here, so the account must never leave the client unless plain authentication
// is allowed.
#include "FuzzCheck.h"
#include "FuzzLoopback.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "tools/SmtpClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ax::fuzz::Check;

constexpr char kUser[] = "dXNlcg==", kPassword[] = "c2VjcmV0";

// A data folder for each of the four settings: bit 0 an account, bit 1 plain authentication allowed.
const fs::path& DataFolder(int settings) {
    static TempFolder root;
    static const std::vector<fs::path> folders = [] {
        std::vector<fs::path> made;
        for (int s = 0; s < 4; ++s) {
            const fs::path folder = root.path() / std::to_string(s);
            fs::create_directories(folder);
            std::ofstream(folder / "Client.xml")
                << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Client><SendEmail>"
                << ((s & 1) ? std::string("<AuthUser>") + kUser + "</AuthUser><AuthPassword>" + kPassword +
                                  "</AuthPassword>"
                            : std::string())
                << "<PlainAuth>" << ((s & 2) ? "True" : "False") << "</PlainAuth></SendEmail></Client>\n";
            made.push_back(folder);
        }
        return made;
    }();
    return folders[size_t(settings)];
}

// The server: says all it has at once, then reads what the client sends until the client closes.
std::string Serve(int listener, std::string_view said) {
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return {};
    for (size_t sent = 0; sent < said.size();) {
        const ssize_t n = ::send(client, said.data() + sent, said.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    ::shutdown(client, SHUT_WR);
    std::string heard;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(client, buffer, sizeof buffer, 0)) > 0;)
        heard.append(buffer, size_t(n));
    ::close(client);
    return heard;
}

std::vector<std::string> Replies(std::string_view said) {
    std::vector<std::string> replies;
    while (const size_t length = CSMTPConnection::CompleteReplyLength(said)) {
        replies.emplace_back(said.substr(0, length - 2));
        said.remove_prefix(length);
    }
    return replies;
}

bool HasCode(const std::vector<std::string>& replies, size_t i, std::string_view code) {
    return i < replies.size() && replies[i].compare(0, 3, code) == 0;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// Whether a line of the reply starts with STARTTLS after its code: as its whole keyword, or at all.
struct StartTlsOffer {
    bool keyword = false, prefix = false;
};
StartTlsOffer OfferIn(const std::string& reply) {
    StartTlsOffer offer;
    for (size_t start = 0; start <= reply.size();) {
        const size_t end = std::min(reply.find("\r\n", start), reply.size());
        if (end - start >= 4) {
            const std::string text = Upper(reply.substr(start + 4, end - start - 4));
            offer.prefix |= text.rfind("STARTTLS", 0) == 0;
            offer.keyword |= text.substr(0, text.find(' ')) == "STARTTLS";
        }
        start = end + 2;
    }
    return offer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int settings = data[0] & 3;
    const bool plainAuth = settings & 2;
    const std::string_view said(reinterpret_cast<const char*>(data) + 1, size - 1);
    static Xml_GlobalObj object;
    g_pXmlGlobalObj = &object;
    g_strDataFolder = ax::FromPath(DataFolder(settings));
    g_bLogOn = false;

    static const ax::fuzz::LoopbackListener listener;
    std::string heard;
    std::thread server([&] { heard = Serve(listener.fd, said); });
    int opened = 0;
    CSMTPConnection::Failure failure;
    {
        CSMTPConnection connection;
        opened = connection.OpenSession(L"127.0.0.1", listener.port);
        failure = connection.LastFailure();
    }
    server.join();

    const std::vector<std::string> replies = Replies(said);
    if (opened) {
        Check(failure == CSMTPConnection::Failure::None);
        Check(HasCode(replies, 0, "220") && (HasCode(replies, 1, "250") || HasCode(replies, 2, "250")));
    } else {
        Check(failure != CSMTPConnection::Failure::None);
    }
    const bool askedTls = heard.find("STARTTLS\r\n") != std::string::npos;
    const bool ehloAccepted = HasCode(replies, 0, "220") && HasCode(replies, 1, "250");
    const StartTlsOffer offer = ehloAccepted ? OfferIn(replies[1]) : StartTlsOffer();
    Check(!askedTls || offer.prefix);
    if (offer.keyword) Check(askedTls);
    if (!plainAuth)
        for (const char* secret : {"AUTH LOGIN", kUser, kPassword})
            Check(heard.find(secret) == std::string::npos);
    return 0;
}
