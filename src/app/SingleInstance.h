#pragma once
// One running program per user. The first start holds a lock file in $XDG_RUNTIME_DIR (else a folder of its
// own in the temporary folder) and listens on a socket beside it; a later start finds the lock held, asks the
// first one over the socket to raise its main window, and ends.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class SingleInstance {
public:
    explicit SingleInstance(std::filesystem::path folder = RuntimeFolder());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True for the first instance (the lock is now held until this object ends). Only a lock held by another
    // process makes this false: any other failure lets the program run as the first instance.
    bool Acquire();
    // First instance: from now on `raise` runs (on a thread of this object) each time a later start asks.
    void ListenForRaise(std::function<void()> raise);
    // Stops answering later starts (the lock stays held).
    void StopListening();
    // Later start: asks the running instance to raise its window; false when it could not be reached.
    bool AskRunningInstanceToRaise() const;

    // $XDG_RUNTIME_DIR, else "Ardelux4-<uid>" in the temporary folder (made private to the user).
    static std::filesystem::path RuntimeFolder();

private:
    void Serve(std::function<void()> raise);

    std::filesystem::path m_folder;
    int m_lockFd = -1;
    int m_listenFd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_server;
};

// The title of the window a later start raises, from the titles of the visible windows of the running program
// in the order they were found: their pieces between "," are tried in turn, and the first piece that contains
// "Ardelux 4" wins, else the last piece; "Ardelux 4" when there is none.
std::wstring ChooseWindowToRaise(const std::vector<std::wstring>& visibleTitles);

// True when the command line asks for a hidden start: "Hide" anywhere in it (letter case counts).
bool CommandLineAsksHidden(const std::vector<std::string>& arguments);
