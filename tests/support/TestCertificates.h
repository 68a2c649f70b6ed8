// Certificates for TLS tests, made fresh in memory by each run: a test authority, server
// certificates it signs, and a self-signed one nobody trusts. Nothing is written to disk and no
// key outlives the process.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct PemPair {
    std::string CertificatePem;
    std::string PrivateKeyPem;
};

struct TestCertificates {
    PemPair Authority;       // "Room Test CA"
    PemPair Localhost;       // signed by Authority: DNS localhost, IP 127.0.0.1
    PemPair OtherHost;       // signed by Authority: DNS other.example only
    PemPair SelfSigned;      // localhost and 127.0.0.1, but signed by itself

    // Made once per process (EC P-256 keys, valid from an hour ago for a day).
    static const TestCertificates& Get();
};

}  // namespace testsupport
