/*
 * Makes a folder with a unique name under the system's temporary path and deletes it with its
 * contents in the destructor.
 */
#pragma once
// A fresh temporary folder per test, removed at the end.
#include <filesystem>
#include <string>

#include <cstdlib>
#include <unistd.h>

class TempFolder {
public:
    TempFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "ax_test_XXXXXX").string();
        // mkdtemp fills in the X's inside templ itself, hence the writable string.
        if (::mkdtemp(templ.data())) path_ = templ;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
