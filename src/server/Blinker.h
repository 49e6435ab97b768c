#pragma once
// A label that blinks a text (500 ms on, 500 ms off) on a thread of its own until it is stopped. Stopping
// ends the blinking at its next step; the object waits for its thread when it is destroyed, so the thread
// never outlives the label's dialog.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "ui/Controls.h"

class Blinker {
public:
    Blinker() = default;
    Blinker(const Blinker&) = delete;
    Blinker& operator=(const Blinker&) = delete;
    ~Blinker();

    // Starts blinking unless it already blinks.
    void Start(ax::ui::Label label, std::wstring text);
    // Asks the thread to stop without waiting for it; it empties the label as it ends.
    void Stop();
    bool IsRunning() const;

private:
    void Run(ax::ui::Label label, std::wstring text);
    // Waits up to 500 ms; true when a stop was asked meanwhile.
    bool WaitStop();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_running = false;
    std::thread m_thread;
};
