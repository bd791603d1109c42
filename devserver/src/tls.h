#pragma once

#include <string>

namespace devserver {

struct CertificateFiles {
    std::string certificate;
    std::string key;
};

// Returns the certificate and key in `dir`, creating a self-signed pair for 127.0.0.1 and
// localhost on first use. The key file is readable by its owner only. Refuses a folder or
// files that are symlinks, belong to someone else, or (the key) can be read by others.
bool ensureSelfSignedCertificate(const std::string &dir, CertificateFiles &files, std::string &error);

} // namespace devserver
