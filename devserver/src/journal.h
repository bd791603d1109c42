#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <deque>
#include <mutex>

namespace devserver {

// The last requests the server received (outside /__admin), so client tests can check what
// was actually sent. Secrets never appear in clear: the Authorization header and members
// such as "password" or "refresh_token" are kept as SHA-256 fingerprints ("sha256:<hex>").
class Journal {
public:
    static QString fingerprint(const QByteArray &secret);

    void record(const std::string &method, const std::string &target, const std::string &path,
                const std::string &authorization, bool hasAuthorization, const std::string &body);
    QJsonArray list() const;
    int clear();

private:
    mutable std::mutex m_mutex;
    std::deque<QJsonObject> m_entries;
};

} // namespace devserver
