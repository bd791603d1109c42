/*
 * Finds or creates the certificate and key files the server uses for TLS.
 * ensureSelfSignedCertificate() checks the folder first, then both files, and writes a file only
 * after those checks pass. An existing pair is reused; otherwise a new key is generated, the
 * certificate is filled in and signed with it, and both are written out. Failures come back as
 * false with a message in error.
 */
#include "tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace devserver {

namespace {

// Takes the free function as a template argument, so the unique_ptr needs no stored function
// pointer.
template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T *p) const {
        Free(p);
    }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;

// Creates a new file: never follows a symlink and never reuses a file planted there.
bool writeFile(const std::string &path, mode_t mode, const std::function<bool(FILE *)> &write) {
    // O_EXCL fails if anything exists at the path, so the caller has to unlink an old file first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // The umask can remove bits from the mode given to open(): 0644 under umask 077 would become
    // 0600.
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        return false;
    }
    FILE *file = ::fdopen(fd, "w");
    if (!file) {
        ::close(fd);
        return false;
    }
    const bool ok = write(file);
    // fclose comes first so that the file is closed even when write() failed. It also flushes, so
    // a full disk may show up only here.
    return std::fclose(file) == 0 && ok;
}

// What is at `path`, without following a symlink.
enum class Entry { Missing, OwnFile, Unsafe };

// For a secret file, any group or other bit is refused: 0640 & 077 is 040, while 0600 gives 0. An
// lstat error other than ENOENT counts as Unsafe, not as Missing.
Entry inspect(const std::string &path, bool secret) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Entry::Missing : Entry::Unsafe;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (secret && (st.st_mode & 077) != 0))
        return Entry::Unsafe;
    return Entry::OwnFile;
}

// The folder must be a real folder of this user that nobody else can write to.
bool prepareFolder(const std::string &dir, std::string &error) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        const bool missing = errno == ENOENT;
        std::error_code ec;
        // The parents get default modes, while the folder itself is made by mkdir with 0700 from
        // the start. The error code is not read because mkdir fails anyway without a parent.
        if (missing)
            std::filesystem::create_directories(std::filesystem::path(dir).parent_path(), ec);
        // The second lstat fills st for the check below, so a new folder passes the same test as
        // an existing one.
        if (!missing || ::mkdir(dir.c_str(), 0700) != 0 || ::lstat(dir.c_str(), &st) != 0) {
            error = "cannot create the TLS folder " + dir;
            return false;
        }
    }
    // 022 covers the write bits of group and others: 0755 passes, 0775 is refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        error = "refusing the TLS folder " + dir +
                ": it must be a folder (not a symlink) of this user that others cannot write to";
        return false;
    }
    return true;
}

bool addExtension(X509 *cert, int nid, const char *value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is both issuer and subject because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    // X509_add_ext stores a copy, so ext is freed whether or not it succeeds.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

} // namespace

bool ensureSelfSignedCertificate(const std::string &dir, CertificateFiles &files, std::string &error) {
    namespace fs = std::filesystem;
    files.certificate = (fs::path(dir) / "devserver-cert.pem").string();
    files.key = (fs::path(dir) / "devserver-key.pem").string();
    if (!prepareFolder(dir, error))
        return false;
    const Entry certificateEntry = inspect(files.certificate, false);
    const Entry keyEntry = inspect(files.key, true);
    if (certificateEntry == Entry::Unsafe || keyEntry == Entry::Unsafe) {
        error = "refusing the certificate files in " + dir +
                ": they must be regular files of this user (not symlinks) and the key readable by "
                "its owner only";
        return false;
    }
    if (certificateEntry == Entry::OwnFile && keyEntry == Entry::OwnFile)
        return true;
    // Half a pair is made again.
    ::unlink(files.certificate.c_str());
    ::unlink(files.key.c_str());

    PKeyPtr key(EVP_EC_gen("P-256"));
    X509Ptr cert(X509_new());
    if (!key || !cert) {
        error = "cannot create a key pair";
        return false;
    }
    // X.509 versions are stored from 0, so 2 means v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // The current time gives a remade certificate a serial number different from the earlier one.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(std::time(nullptr)));
    // Starts an hour in the past, so a client whose clock runs slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // 3650 days, or 315,360,000 seconds, from now.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3650L * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    // Points into the certificate, so the entry is added in place and name must not be freed.
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("Tallyvane development server"), -1,
                               -1, 0);
    // Copies the name, so it has to follow the CN entry for issuer and subject to match.
    X509_set_issuer_name(cert.get(), name);
    // Clients match the host against the alternative names, so other addresses of the machine are
    // not covered. Signing comes last because the signature covers the fields set before it.
    if (!addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
        !addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !X509_sign(cert.get(), key.get(), EVP_sha256())) {
        error = "cannot sign the certificate";
        return false;
    }
    // If the certificate cannot be written after the key, the lone key counts as half a pair and
    // the next call makes both again.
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
