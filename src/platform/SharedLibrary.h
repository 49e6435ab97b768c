#pragma once
// System libraries opened at their first use instead of linked, so that the program's start does not load them
// and the libraries they bring: a table of their functions, filled once from any thread.
#include <mutex>
#include <optional>
#include <string>

namespace ax {

// One library, opened to the process end, and its functions looked up by name.
class SharedLibrary {
public:
    explicit SharedLibrary(const std::string& file);
    bool IsOpen() const { return m_handle != nullptr; }
    // False, and Error() names the function, when the library lacks it.
    template <typename Function>
    bool Resolve(const char* name, Function& function) {
        function = reinterpret_cast<Function>(Symbol(name));
        return function != nullptr;
    }
    // Why the library could not be opened, the function it lacks, or what the caller set.
    const std::string& Error() const { return m_error; }
    void SetError(std::string error) { m_error = m_file + ": " + std::move(error); }

private:
    void* Symbol(const char* name);

    std::string m_file;
    void* m_handle = nullptr;
    std::string m_error;
};

// The table `Functions` of the library `file`, filled by `fill` (false: the library is not usable, its Error()
// set) at the first Get(); each later call gives the same answer without trying again.
template <typename Functions>
class LibraryFunctions {
public:
    using Fill = bool (*)(SharedLibrary&, Functions&);
    LibraryFunctions(std::string file, Fill fill) : m_file(std::move(file)), m_fill(fill) {}

    // nullptr when the library cannot be used; Error() then tells why.
    const Functions* Get() {
        const Loaded& loaded = Load();
        return loaded.functions ? &*loaded.functions : nullptr;
    }
    std::string Error() { return Load().error; }
    // Tests only, with no caller holding the table: loads `file` at the next Get().
    void SetFile(std::string file) {
        std::lock_guard lock(m_lock);
        m_file = std::move(file);
        m_loaded.reset();
    }

private:
    struct Loaded {
        std::optional<Functions> functions;
        std::string error;
    };
    const Loaded& Load() {
        std::lock_guard lock(m_lock);
        if (!m_loaded) {
            SharedLibrary library(m_file);
            Functions functions{};
            const bool usable = library.IsOpen() && m_fill(library, functions);
            m_loaded = usable ? Loaded{functions, ""} : Loaded{std::nullopt, library.Error()};
        }
        return *m_loaded;
    }

    std::mutex m_lock;
    std::string m_file;
    Fill m_fill;
    std::optional<Loaded> m_loaded;
};

} // namespace ax
