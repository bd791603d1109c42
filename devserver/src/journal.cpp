/*
 * Keeps the latest requests in memory as JSON entries, with secrets replaced by keyed fingerprints
 * before anything is stored. Values under secret-looking names in the body and the query, and the
 * whole Authorization value, go through fingerprint, so a reader can see whether two requests
 * carried the same secret without seeing it. Each entry is built first and then appended under the
 * mutex that list and clear also take.
 */
#include "journal.h"

#include "auth.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <QUrl>

namespace devserver {

namespace {

constexpr size_t kMaxEntries = 1000;

// A member of a body or a query parameter whose value is kept only as a fingerprint ("pass"
// covers "password" and "passwd"; "token" covers "access_token").
bool isSecretMember(const QString &key) {
    const QString name = key.toCaseFolded();
    for (const char *secret : {"pass", "pwd", "token", "secret", "authorization"})
        if (name.contains(QLatin1String(secret)))
            return true;
    return false;
}

} // namespace

// A hex salt of at least 16 bytes (32 digits) from the environment makes fingerprints comparable
// between runs that share it. An unset or shorter one is replaced by a random salt, and
// fingerprints then compare only within this journal.
Journal::Journal() {
    m_salt = QByteArray::fromHex(qgetenv("TALLYVANE_DEVSERVER_FINGERPRINT_SALT"));
    if (m_salt.size() < 16)
        m_salt = randomBytes(32);
}

// Walks objects and arrays recursively, so a secret inside a list of objects is found too. A null
// under a secret name stays null, which shows that no value was sent.
QJsonValue Journal::masked(const QJsonValue &value) const {
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (!isSecretMember(it.key()))
                out.insert(it.key(), masked(it.value()));
            else if (it.value().isString())
                out.insert(it.key(), fingerprint(it.value().toString().toUtf8()));
            else if (it.value().isNull())
                out.insert(it.key(), QJsonValue());
            else // a number, list or object under a secret name: its JSON text, fingerprinted
                out.insert(it.key(),
                           fingerprint(QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact)));
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &element : value.toArray())
            out.append(masked(element));
        return out;
    }
    return value;
}

// Rewrites only the pairs with secret names; the other pairs and the path keep their exact
// spelling.
QString Journal::maskedTarget(const std::string &target) const {
    const QString text = QString::fromStdString(target);
    const qsizetype question = text.indexOf(u'?');
    if (question < 0)
        return text;
    QStringList pairs = text.mid(question + 1).split(u'&');
    for (QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString rawName = equals < 0 ? pair : pair.left(equals);
        QByteArray name = rawName.toUtf8();
        // Must come before the percent-decoding, or a plus sign sent as %2B would turn into a
        // space as well. The decoded name is tested, so "pass%77ord" is recognised as "password".
        name.replace('+', ' ');
        if (!isSecretMember(QUrl::fromPercentEncoding(name)))
            continue;
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1).toUtf8();
        value.replace('+', ' ');
        // The decoded value is fingerprinted, so a secret gets the same fingerprint in a query as
        // in a JSON body. A secret name without '=' gains one, followed by the fingerprint of
        // empty data.
        pair = rawName + u'=' + fingerprint(QByteArray::fromPercentEncoding(value));
    }
    return text.left(question + 1) + pairs.join(u'&');
}

QString Journal::fingerprint(const QByteArray &secret) const {
    return "sha256:" +
           QString::fromLatin1(
               QMessageAuthenticationCode::hash(secret, m_salt, QCryptographicHash::Sha256).toHex());
}

void Journal::record(const std::string &method, const std::string &target, const std::string &path,
                     const std::string &authorization, bool hasAuthorization, const std::string &body,
                     const std::string &idempotencyKey) {
    QJsonObject entry{{"method", QString::fromStdString(method)},
                      {"target", maskedTarget(target)},
                      {"path", QString::fromStdString(path)}};
    // The fingerprint covers the header value with its scheme word, so it differs from that of the
    // bare token. hasAuthorization keeps a missing header, shown as null, apart from an empty one.
    entry["authorization"] =
        hasAuthorization ? QJsonValue(fingerprint(QByteArray::fromStdString(authorization))) : QJsonValue();
    // Not a secret: it names a create, so tests can see which sendings were the same one.
    entry["idempotency_key"] =
        idempotencyKey.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(idempotencyKey));
    // The body as JSON when it is JSON (secret members fingerprinted), null when empty, and
    // otherwise only its size.
    const QByteArray raw = QByteArray::fromStdString(body);
    // Tells apart the cases in which the body is null: zero for nothing sent, above zero for
    // blanks or for text that is not JSON.
    entry["body_size"] = raw.size();
    if (raw.trimmed().isEmpty()) {
        entry["body"] = QJsonValue();
    } else {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(raw, &parseError);
        if (parseError.error == QJsonParseError::NoError)
            entry["body"] = masked(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
        else
            entry["body"] = QJsonValue();
    }
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
    // The oldest entries go first, so after 1001 requests the first one is gone.
    while (m_entries.size() > kMaxEntries)
        m_entries.pop_front();
}

QJsonArray Journal::list() const {
    std::lock_guard lock(m_mutex);
    QJsonArray out;
    for (const QJsonObject &entry : m_entries)
        out.append(entry);
    return out;
}

int Journal::clear() {
    std::lock_guard lock(m_mutex);
    const int count = int(m_entries.size());
    m_entries.clear();
    return count;
}

} // namespace devserver
