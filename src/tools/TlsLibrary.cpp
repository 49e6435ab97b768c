/*
 * Resolves the OpenSSL functions by name into one shared table; the first that fails to resolve
 * fails the fill.
 */
#include "tools/TlsLibrary.h"

namespace {

bool Fill(ax::SharedLibrary& library, TlsFunctions& f) {
#define AX_TLS_RESOLVE(name) library.Resolve(#name, f.name)&&
    return AX_TLS_FUNCTIONS(AX_TLS_RESOLVE) true;
#undef AX_TLS_RESOLVE
}

} // namespace

ax::LibraryFunctions<TlsFunctions>& TlsLibrary() {
    static ax::LibraryFunctions<TlsFunctions> library(kTlsLibraryFile, Fill);
    return library;
}
