#pragma once
// A loopback server of tests/servers run by Debian's python3 as a process of its own: the script prints its
// port on its first line once it listens, and the server is stopped at the end or on request.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class ScriptServer {
public:
    ScriptServer() = default;
    ~ScriptServer() { Stop(); }
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    // Runs tests/servers/`script` with `arguments` and waits for its port; `stopSignal` ends it. Throws when
    // it did not start.
    void Start(const std::string& script, const std::vector<std::string>& arguments, int stopSignal) {
        m_stopSignal = stopSignal;
        const std::string path = std::string(ARDELUX_SOURCE_DIR) + "/tests/servers/" + script;
        std::vector<const char*> argv = {"python3", path.c_str()};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            // Debian's interpreter first: it is the one with the servers' modules, and a version manager's
            // shim on PATH costs seconds per start.
            execv("/usr/bin/python3", const_cast<char* const*>(argv.data()));
            execvp("python3", const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(out[1]);
        FILE* in = fdopen(out[0], "r");
        char line[32] = {};
        const bool started = in && std::fgets(line, sizeof line, in) != nullptr;
        if (in) std::fclose(in);
        m_port = started ? std::atoi(line) : 0;
        if (m_port <= 0) {
            Stop();
            throw std::runtime_error(script + " did not start");
        }
    }

    // Ends the server; again, nothing.
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, m_stopSignal);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    int Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    int m_stopSignal = SIGTERM;
};
