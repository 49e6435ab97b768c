/*
 * Start launches a thread that swaps the text and a blank until Stop raises m_stop; m_lock guards
 * both flags, and m_wake cuts the current wait short.
 */
#include "server/Blinker.h"

Blinker::~Blinker() {
    // Must come before the join, which would otherwise wait for ever on a blinking thread.
    Stop();
    if (m_thread.joinable()) m_thread.join();
}

void Blinker::Start(ax::ui::Label label, std::wstring text) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running) return;
    // Joining under the lock cannot deadlock: the thread clears m_running in its last locked step
    // and needs m_lock no more.
    if (m_thread.joinable()) m_thread.join(); // an earlier, stopped run
    m_stop = false;
    m_running = true;
    m_thread = std::thread(&Blinker::Run, this, label, std::move(text));
}

void Blinker::Stop() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop = true;
    m_wake.notify_all();
}

bool Blinker::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running && !m_stop;
}

bool Blinker::WaitStop() {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_stop; });
}

void Blinker::Run(ax::ui::Label label, std::wstring text) {
    for (;;) {
        label.SetWindowText(text);
        label.UpdateWindow();
        if (WaitStop()) break;
        label.SetWindowText(L"");
        label.UpdateWindow();
        if (WaitStop()) break;
    }
    label.SetWindowText(L"");
    std::lock_guard<std::mutex> lock(m_lock);
    m_running = false;
}
