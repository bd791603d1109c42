#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <deque>
#include <mutex>

namespace devserver {

// The last requests the server received (outside /__admin), so client tests can check what
// was actually sent. Secrets never appear in clear: the Authorization header, and body members
// and query parameters whose name holds "pass", "pwd", "token", "secret" or "authorization" in
// any case, are kept as salted fingerprints ("sha256:<hex>" of HMAC-SHA256 with the journal's
// salt).
class Journal {
public:
    // The salt comes from TALLYVANE_DEVSERVER_FINGERPRINT_SALT (hex, set by the test helper so
    // it can compute the same fingerprints), else it is random.
    Journal();
    QString fingerprint(const QByteArray &secret) const;

    void record(const std::string &method, const std::string &target, const std::string &path,
                const std::string &authorization, bool hasAuthorization, const std::string &body,
                const std::string &idempotencyKey = {});
    QJsonArray list() const;
    int clear();

private:
    QJsonValue masked(const QJsonValue &value) const;
    // The request target with the values of secret query parameters fingerprinted (of their
    // decoded text); everything else as sent.
    QString maskedTarget(const std::string &target) const;

    QByteArray m_salt;
    mutable std::mutex m_mutex;
    std::deque<QJsonObject> m_entries;
};

} // namespace devserver
