#pragma once
// Starts tests/servers/ftp_double.py (Debian's python3-pyftpdlib) on 127.0.0.1 (ephemeral port), serving a
// folder the test builds, and stops it at the end or on request; with a certificate, over explicit TLS only.
#include "servers/ScriptServer.h"

#include <csignal>
#include <filesystem>
#include <string>

class FtpDouble {
public:
    // `rate`: bytes per second of every download, 0 for no limit. `certificate`: a PEM file with the server's
    // certificate and key; the server then requires explicit TLS on every connection.
    FtpDouble(const std::filesystem::path& root, const std::string& user, const std::string& password,
              int rate = 0, const std::filesystem::path& certificate = {}) {
        m_server.Start("ftp_double.py",
                       {root.string(), user, password, std::to_string(rate), certificate.string()}, SIGKILL);
    }

    // Ends the server at once, connections included.
    void Stop() { m_server.Stop(); }
    int Port() const { return m_server.Port(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }

private:
    ScriptServer m_server;
};
