#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace ax {

SharedLibrary::SharedLibrary(const std::string& file) : m_file(file) {
    m_handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle) return;
    const char* why = dlerror();
    m_error = why ? why : file + ": cannot be opened";
}

void* SharedLibrary::Symbol(const char* name) {
    // Looked up in the library and the libraries it needs.
    void* symbol = m_handle ? dlsym(m_handle, name) : nullptr;
    if (!symbol && m_handle && m_error.empty()) SetError(std::string("no function ") + name);
    return symbol;
}

} // namespace ax
