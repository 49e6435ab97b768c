/*
 * Holds the one backend the ui layer talks to and the helpers that go through it. SetBackend must
 * run before anything calls GetBackend, which ends the program when none is installed; HasBackend
 * asks without that risk. RunOnUiThread and WaitPumping choose their path by the calling thread.
 */
#include "ui/Backend.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace ax::ui {
namespace {

std::shared_ptr<Backend>& Slot() {
    static std::shared_ptr<Backend> backend;
    return backend;
}

std::mutex& SlotMutex() {
    static std::mutex m;
    return m;
}

} // namespace

std::optional<std::wstring> Backend::GetClipboardText() {
    std::lock_guard lock(clipboardMutex_);
    return clipboard_;
}

void Backend::SetClipboardText(const std::wstring& text) {
    std::lock_guard lock(clipboardMutex_);
    clipboard_ = text;
}

void Backend::SetCursor(Cursor cursor) {
    cursor_ = cursor;
}

Cursor Backend::CurrentCursor() const {
    return cursor_;
}

Backend& GetBackend() {
    std::lock_guard lock(SlotMutex());
    if (!Slot()) {
        std::fputs("ui: no backend installed\n", stderr);
        std::abort();
    }
    return *Slot();
}

void SetBackend(std::shared_ptr<Backend> backend) {
    std::lock_guard lock(SlotMutex());
    Slot() = std::move(backend);
}

bool HasBackend() {
    std::lock_guard lock(SlotMutex());
    return Slot() != nullptr;
}

void RunOnUiThread(std::function<void()> task) {
    if (GetBackend().IsUiThread())
        task();
    else
        GetBackend().Post(std::move(task));
}

bool WaitPumping(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // On the ui thread the posted 5 ms sleep ends as a task, after which the loop checks this
    // condition again; without it an idle loop could sleep past the deadline. done() is asked once
    // more afterwards, so work finished right at the deadline still counts.
    if (GetBackend().IsUiThread()) {
        // A ticking task wakes the loop so the deadline is noticed even when nothing else happens.
        GetBackend().RunLoopUntil([&] {
            if (done() || std::chrono::steady_clock::now() >= deadline) return true;
            GetBackend().Post([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
            return false;
        });
        return done();
    }
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace ax::ui
