#pragma once

#include "core/errors/transport_exception.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <exception>
#include <optional>

// What the parts of ApiService (transport, session client, resource calls, wording) share: how a
// request is built and how a failed answer is read. Not for callers outside the client.
namespace ApiWire {

inline const QByteArray kAuthorization = QByteArrayLiteral("Authorization");

// "Null", "Bool", "Number", "String", "List" or "Map": the kind an unexpected answer had.
QString kindName(const QJsonValue &value);
// A JSON request to `path` under the base address.
TransportRequest makeRequest(QByteArray method, QString path, std::optional<QJsonValue> body = std::nullopt,
                             QList<QPair<QString, QString>> query = {});
std::optional<TransportException> transportErrorOf(const std::exception_ptr &error);
// The answer's "message", trimmed; nothing when it is missing or blank.
std::optional<QString> trimmedMessage(const QJsonObject &data);
// An answer that ends this computer's session ("session_revoked", "session_taken").
bool isSingleSessionTermination(const QJsonValue &data);

} // namespace ApiWire
