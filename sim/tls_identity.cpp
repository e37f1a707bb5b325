/*
 * Builds a two-level certificate chain in memory with OpenSSL. A self-signed CA is made first,
 * then a server certificate signed with the CA's key; both go through make_cert, which fills in
 * the fields, adds the extensions and signs last. The caller gets the server's certificate and key
 * and the CA certificate as PEM text, while the CA's key is freed on return. Each OpenSSL result
 * is checked with require, which turns a failure into an exception, and smart pointers free what
 * was made until then.
 */
#include "sim/tls_identity.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace quorvane::sim {
namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};
struct BignumFree {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
struct ExtensionFree {
  void operator()(X509_EXTENSION* ext) const { X509_EXTENSION_free(ext); }
};
struct EcdsaSigFree {
  void operator()(ECDSA_SIG* sig) const { ECDSA_SIG_free(sig); }
};

void require(bool ok, const char* step) {
  if (!ok) {
    throw std::runtime_error(std::string("TLS identity: ") + step + " failed");
  }
}

EvpPkeyPtr make_p256_key() {
  EvpPkeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  require(key != nullptr, "EC P-256 key generation");
  return key;
}

using Extensions = std::vector<std::pair<int, const char*>>;

// The pointers are borrowed and the extension list is a reference, so all of them must outlive the
// make_cert call. The order of the extensions is the order in which they are added.
struct CertRequest {
  const char* common_name;
  EVP_PKEY* subject_key;
  X509* issuer;  // nullptr: self-signed
  EVP_PKEY* issuer_key;
  const Extensions& extensions;
};

void set_random_serial(X509* cert) {
  std::unique_ptr<BIGNUM, BignumFree> serial(BN_new());
  // With at most 63 random bits the serial is never negative and takes no more than eight bytes.
  require(serial && BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "serial number");
  require(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr, "serial number");
}

// Whether both halves of the certificate's P-256 signature take 32 bytes.
bool signature_is_full_length(const X509* cert) {
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, cert);
  require(signature != nullptr, "reading the signature");
  const unsigned char* der = ASN1_STRING_get0_data(signature);
  // Parsing moves the pointer it is given forward; that is the local der, so the certificate's own
  // data stays as it was.
  std::unique_ptr<ECDSA_SIG, EcdsaSigFree> parsed(d2i_ECDSA_SIG(nullptr, &der, ASN1_STRING_length(signature)));
  require(parsed != nullptr, "reading the signature");
  constexpr int kP256Bytes = 32;
  // BN_num_bytes leaves out leading zero bytes, so a value below 2^248 counts as 31 bytes or fewer
  // and the answer is false.
  return BN_num_bytes(ECDSA_SIG_get0_r(parsed.get())) == kP256Bytes &&
         BN_num_bytes(ECDSA_SIG_get0_s(parsed.get())) == kP256Bytes;
}

X509Ptr make_cert(const CertRequest& request) {
  X509Ptr cert(X509_new());
  require(cert != nullptr, "X509_new");
  X509* x = cert.get();
  require(X509_set_version(x, X509_VERSION_3) == 1, "certificate version");
  set_random_serial(x);
  constexpr long kHour = 60 * 60;
  // Starting an hour back lets a clock that runs slightly behind accept the certificate. Both
  // times count from now, so the whole span is 25 hours.
  require(X509_gmtime_adj(X509_getm_notBefore(x), -kHour) != nullptr, "validity start");
  require(X509_gmtime_adj(X509_getm_notAfter(x), 24 * kHour) != nullptr, "validity end");
  require(X509_set_pubkey(x, request.subject_key) == 1, "public key");

  X509_NAME* name = X509_get_subject_name(x);
  require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(request.common_name), -1, -1, 0) == 1,
          "subject name");
  // A self-signed certificate is its own issuer, so its subject name has to be set before it is
  // copied as the issuer name here.
  X509* issuer = request.issuer != nullptr ? request.issuer : x;
  require(X509_set_issuer_name(x, X509_get_subject_name(issuer)) == 1, "issuer name");

  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The values "hash" and "keyid:always" are worked out from the certificates in this context, so
  // the subject's public key must be set by now.
  X509V3_set_ctx(&context, issuer, x, nullptr, nullptr, 0);
  for (const auto& [nid, value] : request.extensions) {
    std::unique_ptr<X509_EXTENSION, ExtensionFree> ext(X509V3_EXT_nconf_nid(nullptr, &context, nid, value));
    require(ext != nullptr, value);
    // X509_add_ext stores a copy, so ext still owns its extension and frees it at the end of each
    // round.
    require(X509_add_ext(x, ext.get(), -1) == 1, value);
  }
  // Wine's certificate check (the Windows tests run under it) refuses an
  // ECDSA signature whose r or s is shorter than the curve's 32 bytes, about
  // one signature in 128, where Windows and OpenSSL take it: such a
  // signature is made again.
  for (int attempt = 0;; ++attempt) {
    require(attempt < 64, "signing with full-length r and s");
    // The signature covers every field set above, so nothing may change after it. ECDSA draws a
    // fresh random number for each signature, which is why signing the same content again can give
    // another length. After 64 short ones the check above throws.
    require(X509_sign(x, request.issuer_key, EVP_sha256()) > 0, "signing");
    if (signature_is_full_length(x)) break;
  }
  return cert;
}

std::string to_pem(X509* cert) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  require(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "PEM encoding");
  char* data = nullptr;
  // The data belongs to the BIO and has no closing null, so it is copied by its size before the
  // BIO is freed.
  const long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

TlsIdentity make_loopback_tls_identity() {
  const EvpPkeyPtr ca_key = make_p256_key();
  // Key identifiers come after the subject's own, as the authority's refers to it.
  const Extensions ca_extensions = {
      {NID_basic_constraints, "critical,CA:TRUE"},
      {NID_key_usage, "critical,keyCertSign,cRLSign"},
      {NID_subject_key_identifier, "hash"},
      {NID_authority_key_identifier, "keyid:always"},
  };
  const X509Ptr ca_cert = make_cert({"Quorvane Sim Test CA", ca_key.get(), nullptr, ca_key.get(), ca_extensions});

  TlsIdentity identity;
  identity.server_key = make_p256_key();
  const Extensions server_extensions = {
      {NID_basic_constraints, "critical,CA:FALSE"},
      {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
      {NID_ext_key_usage, "serverAuth"},
      {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
      {NID_subject_key_identifier, "hash"},
      {NID_authority_key_identifier, "keyid:always"},
  };
  // The subject is the server's key but the signer is the CA's, so a client that trusts ca_pem can
  // verify this certificate.
  identity.server_cert =
      make_cert({"127.0.0.1", identity.server_key.get(), ca_cert.get(), ca_key.get(), server_extensions});
  identity.ca_pem = to_pem(ca_cert.get());
  return identity;
}

}  // namespace quorvane::sim
