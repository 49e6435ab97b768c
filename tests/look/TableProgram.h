#pragma once
// The frame of a look program that checks what it does in windows of its own under the window manager.
#include "look/Ending.h"
#include "look/Look.h"
#include "look/WindowManager.h"
#include "ui/Dialog.h"
#include "ui/wx/WxBackend.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace look {

// Starts the window manager, then the ui on the virtual display, with `program`'s time watched from here on
// (its end takes the window manager and `temp` down); false, told, when either does not start.
inline bool StartUnderWindowManager(const char* program, std::unique_ptr<Child>& wm,
                                    const std::filesystem::path& temp, int& argc, char** argv) {
    if (!StartWindowManager(wm, temp)) return std::fprintf(stderr, "%s: no window manager\n", program), false;
    EndWith(program, wm, temp);
    return StartDisplay(argc, argv, program);
}

// Tells the outcome as `program`: the faults found, or `kept` when there were none. The program's exit code.
inline int Told(const char* program, const std::string& faults, const std::string& kept) {
    if (!faults.empty()) return std::fprintf(stderr, "%s: %s\n", program, faults.c_str()), 1;
    std::printf("%s: %s\n", program, kept.c_str());
    return 0;
}

// Starts the window manager and the ui on the virtual display, runs `check` with the program's temporary
// folder (it returns the faults found, empty when every row held), ends the toolkit and tells the outcome as
// `program`: the faults after `heading`, or `kept`. The program's exit code.
inline int CheckUnderWindowManager(const char* program, int& argc, char** argv,
                                   const std::function<std::string(const std::filesystem::path&)>& check,
                                   const std::string& heading, const std::string& kept) {
    const std::filesystem::path temp =
        std::filesystem::temp_directory_path() / (std::string(program) + "." + std::to_string(::getpid()));
    std::filesystem::create_directories(temp);
    std::unique_ptr<Child> wm;
    if (!StartUnderWindowManager(program, wm, temp, argc, argv)) return 1;
    const std::string faults = check(temp);
    ax::ui::wx::Stop();
    wm.reset();
    std::filesystem::remove_all(temp);
    return Told(program, faults.empty() ? faults : heading + "\n" + faults, kept);
}

// Runs `dialog` modally while `user` (a pointer's or the keys' input, which ends the dialog) drives it from a
// thread of its own; what `user` returned.
inline std::string BesideModal(ax::ui::Dialog& dialog, const std::function<std::string()>& user) {
    std::string result;
    std::thread thread([&] { result = user(); });
    dialog.DoModal();
    thread.join();
    return result;
}

} // namespace look
