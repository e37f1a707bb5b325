// The certificates the fake platform presents: every signature's r and s
// take the curve's full 32 bytes, as Wine's certificate check needs (about
// one signature in 128 has a shorter half when nothing sees to it).
#include <gtest/gtest.h>

#include <memory>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/pem.h>

#include "sim/tls_identity.h"

namespace quorvane::sim {
namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};
struct EcdsaSigFree {
  void operator()(ECDSA_SIG* sig) const { ECDSA_SIG_free(sig); }
};

// The byte lengths of r and s of a certificate's signature.
std::pair<int, int> signature_halves(const X509* cert) {
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, cert);
  const unsigned char* der = ASN1_STRING_get0_data(signature);
  std::unique_ptr<ECDSA_SIG, EcdsaSigFree> parsed(d2i_ECDSA_SIG(nullptr, &der, ASN1_STRING_length(signature)));
  if (!parsed) return {0, 0};
  return {BN_num_bytes(ECDSA_SIG_get0_r(parsed.get())), BN_num_bytes(ECDSA_SIG_get0_s(parsed.get()))};
}

X509Ptr read_pem(const std::string& pem) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

TEST(TlsIdentity, EverySignatureHasFullLengthHalves) {
  // 600 signatures: without the rule, about five of them would be short.
  for (int run = 0; run < 300; ++run) {
    const TlsIdentity identity = make_loopback_tls_identity();
    const X509Ptr ca = read_pem(identity.ca_pem);
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(signature_halves(ca.get()), std::make_pair(32, 32)) << "the CA's, run " << run;
    EXPECT_EQ(signature_halves(identity.server_cert.get()), std::make_pair(32, 32)) << "the server's, run " << run;
    ASSERT_FALSE(HasFailure());
  }
}

}  // namespace
}  // namespace quorvane::sim
