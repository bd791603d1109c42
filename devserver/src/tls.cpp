#include "tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

namespace devserver {

namespace {

template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T *p) const {
        Free(p);
    }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;

bool writeFile(const std::string &path, mode_t mode, const std::function<bool(FILE *)> &write) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        return false;
    FILE *file = ::fdopen(fd, "w");
    if (!file) {
        ::close(fd);
        return false;
    }
    const bool ok = write(file);
    return std::fclose(file) == 0 && ok;
}

bool addExtension(X509 *cert, int nid, const char *value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

} // namespace

bool ensureSelfSignedCertificate(const std::string &dir, CertificateFiles &files, std::string &error) {
    namespace fs = std::filesystem;
    files.certificate = (fs::path(dir) / "devserver-cert.pem").string();
    files.key = (fs::path(dir) / "devserver-key.pem").string();
    if (fs::exists(files.certificate) && fs::exists(files.key))
        return true;
    std::error_code ec;
    fs::create_directories(dir, ec);

    PKeyPtr key(EVP_EC_gen("P-256"));
    X509Ptr cert(X509_new());
    if (!key || !cert) {
        error = "cannot create a key pair";
        return false;
    }
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(std::time(nullptr)));
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Tallyvane development server"), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (!addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        !addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !X509_sign(cert.get(), key.get(), EVP_sha256())) {
        error = "cannot sign the certificate";
        return false;
    }
    if (!writeFile(files.key, 0600,
                   [&](FILE *f) {
                       return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
                   }) ||
        !writeFile(files.certificate, 0644, [&](FILE *f) { return PEM_write_X509(f, cert.get()) == 1; })) {
        error = "cannot write the certificate files in " + dir;
        return false;
    }
    return true;
}

} // namespace devserver
