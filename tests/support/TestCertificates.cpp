/*
 * Builds a small set of X.509 certificates with OpenSSL and hands them out as PEM text. Get runs
 * MakeCertificate once for the authority, passes that result back in as issuer for two server
 * certificates, and makes a last one without an issuer. A failed key, extension, signature or PEM
 * write throws through Require.
 */
#include "tests/support/TestCertificates.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace testsupport {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The void* parameter lets one function serve certificates and keys; the lambdas in Pem cast it
// back to the real type.
std::string ToPem(int (*write)(BIO*, void*), void* object) {
    BIO* bio = BIO_new(BIO_s_mem());
    Require(bio != nullptr && write(bio, object) == 1, "PEM write");
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data pointer leads into the BIO's own buffer, so the text is copied before the BIO is
    // freed.
    std::string text(data, static_cast<size_t>(size));
    BIO_free(bio);
    return text;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Require(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

struct Made {
    Key PrivateKey;
    Cert Certificate;
    PemPair Pem() const {
        return {ToPem([](BIO* b, void* o) { return PEM_write_bio_X509(b, static_cast<X509*>(o)); }, Certificate.get()),
                ToPem([](BIO* b, void* o) {
                    return PEM_write_bio_PrivateKey(b, static_cast<EVP_PKEY*>(o), nullptr, nullptr, 0, nullptr, nullptr);
                }, PrivateKey.get())};
    }
};

// issuer null: self-signed.
Made MakeCertificate(const char* commonName, const char* subjectAltName, bool authority, const Made* issuer, long serial) {
    Made made;
    made.PrivateKey.reset(EVP_EC_gen("P-256"));
    Require(made.PrivateKey != nullptr, "key");
    made.Certificate.reset(X509_new());
    X509* cert = made.Certificate.get();
    // The field counts from zero: 2 means version 3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, made.PrivateKey.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // A self-signed certificate is its own issuer, so its subject name must be filled in before it
    // is copied as the issuer name below.
    X509* issuerCert = issuer ? issuer->Certificate.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
    if (authority) {
        AddExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert, issuerCert, NID_basic_constraints, "CA:FALSE");
        AddExtension(cert, issuerCert, NID_ext_key_usage, "serverAuth");
    }
    if (subjectAltName) AddExtension(cert, issuerCert, NID_subject_alt_name, subjectAltName);
    EVP_PKEY* signer = issuer ? issuer->PrivateKey.get() : made.PrivateKey.get();
    // Signing comes last because the signature covers the fields and extensions set above; a later
    // change would invalidate it.
    Require(X509_sign(cert, signer, EVP_sha256()) > 0, "sign");
    return made;
}

}  // namespace

const TestCertificates& TestCertificates::Get() {
    // Initialisation of a local static runs once even when threads race here; if it throws, the
    // next call tries again.
    static const TestCertificates certificates = [] {
        TestCertificates c;
        Made authority = MakeCertificate("Room Test CA", nullptr, true, nullptr, 1);
        c.Authority = authority.Pem();
        c.Localhost = MakeCertificate("localhost", "DNS:localhost,IP:127.0.0.1", false, &authority, 2).Pem();
        c.OtherHost = MakeCertificate("other.example", "DNS:other.example", false, &authority, 3).Pem();
        // Same names as Localhost, so a client that trusts Authority can refuse it only for its
        // signer, not for a host mismatch.
        c.SelfSigned = MakeCertificate("localhost", "DNS:localhost,IP:127.0.0.1", false, nullptr, 4).Pem();
        return c;
    }();
    return certificates;
}

}  // namespace testsupport
