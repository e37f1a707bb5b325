#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace quorvane::sim {

struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct EvpPkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;

// What the HTTPS server presents: a certificate for 127.0.0.1 and localhost,
// valid from an hour ago for a day, signed by a CA made for this run alone.
// Nothing is stored: each run has new keys.
struct TlsIdentity {
  X509Ptr server_cert;
  EvpPkeyPtr server_key;
  std::string ca_pem;  // the CA certificate clients must trust
};

// Throws std::runtime_error naming the OpenSSL step that failed.
TlsIdentity make_loopback_tls_identity();

}  // namespace quorvane::sim
