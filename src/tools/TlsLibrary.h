#pragma once
// OpenSSL for the mail client's encrypted link, loaded at its first use instead of linked (platform/
// SharedLibrary.h): the program's start does not load it. Its headers give the types and constants; the calls
// go through the table below, each field named and typed as the function it holds.
#include "platform/SharedLibrary.h"

#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#define AX_TLS_FUNCTIONS(F)                                                                                   \
    F(TLS_client_method) F(SSL_CTX_new) F(SSL_CTX_free) F(SSL_CTX_ctrl) F(SSL_CTX_set_verify)                  \
    F(SSL_CTX_set_default_verify_paths) F(SSL_new) F(SSL_free) F(SSL_get0_param) F(SSL_set1_host) F(SSL_ctrl) \
    F(SSL_set_bio) F(SSL_connect) F(SSL_write_ex) F(SSL_read_ex) F(SSL_get_error)                              \
    F(X509_VERIFY_PARAM_set1_ip_asc) F(BIO_new) F(BIO_set_data) F(BIO_get_data) F(BIO_set_init)                 \
    F(BIO_set_flags) F(BIO_clear_flags) F(BIO_get_new_index) F(BIO_meth_new) F(BIO_meth_set_write)             \
    F(BIO_meth_set_read) F(BIO_meth_set_ctrl)

struct TlsFunctions {
#define AX_TLS_FIELD(name) decltype(&::name) name;
    AX_TLS_FUNCTIONS(AX_TLS_FIELD)
#undef AX_TLS_FIELD
};

inline constexpr char kTlsLibraryFile[] = "libssl.so.3";

// The library's table: TlsLibrary().Get() is nullptr when it cannot be loaded, and .Error() tells why.
ax::LibraryFunctions<TlsFunctions>& TlsLibrary();
