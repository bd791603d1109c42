/*
 * Turns failures held as exception pointers into something callers can act on: a typed copy, a
 * verdict on whether a write took effect, or a sentence for people. The inspecting helpers rethrow
 * the pointer inside a try block and sort it by the handler that catches it, so the pointer must
 * not be null. No state is kept here. The session client builds its requests and reads refusals
 * with the same helpers.
 */
#include "api_service.h"

#include "api_wire.h"
#include "core/errors/error_text.h"

// The pieces every part of the client shares, and how a failure is classified and worded for
// callers. The request pipeline is in api_transport.cpp, the session client in api_session.cpp,
// the resource calls in api_resources.cpp.

namespace ApiWire {

// Login puts this name in its error text, so an array body reads "got List". A missing value
// counts as "Null" too.
QString kindName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("Null");
    case QJsonValue::Bool:
        return QStringLiteral("Bool");
    case QJsonValue::Double:
        return QStringLiteral("Number");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Map");
    }
    return QStringLiteral("Null");
}

TransportRequest makeRequest(QByteArray method, QString path, std::optional<QJsonValue> body,
                             QList<QPair<QString, QString>> query) {
    TransportRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.query = std::move(query);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "application/json");
    return request;
}

// Returned by copy, so the result outlives the handler; any other exception type gives nullopt.
std::optional<TransportException> transportErrorOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const TransportException &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// "  Busy " gives "Busy", while a blank, missing or non-string message gives nullopt, so callers
// never receive an empty text.
std::optional<QString> trimmedMessage(const QJsonObject &data) {
    const QJsonValue message = data.value(QLatin1String("message"));
    if (!message.isString())
        return std::nullopt;
    const QString trimmed = message.toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A refused refresh is checked with this too, so that a session already ended by the error step is
// not ended twice.
bool isSingleSessionTermination(const QJsonValue &data) {
    if (!data.isObject())
        return false;
    const QJsonValue code = data.toObject().value(QLatin1String("error"));
    return code.isString() && (code.toString() == QLatin1String("session_revoked") ||
                               code.toString() == QLatin1String("session_taken"));
}

} // namespace ApiWire

using ApiWire::transportErrorOf;

// ---- Classifying and wording failures ---------------------------------------------------

bool ApiService::isConnectionError(const std::exception_ptr &error) {
    // The leading :: picks the free function; without it the member would call itself without end.
    return ::isConnectionError(error);
}

ApiService::WriteOutcome ApiService::writeOutcomeOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const UnreadableAnswerException &) {
        return WriteOutcome::applied;
    } catch (const TransportException &e) {
        // A status settles the matter before reach is looked at: 201 is applied, 409 is not.
        if (const std::optional<int> status = e.status())
            return *status >= 200 && *status <= 299 ? WriteOutcome::applied : WriteOutcome::notApplied;
        switch (e.reach()) {
        case TransportException::Reach::accepted:
            return WriteOutcome::applied;
        case TransportException::Reach::sent:
            return e.kind() == TransportErrorKind::cancelled ? WriteOutcome::notApplied
                                                             : WriteOutcome::unknown;
        case TransportException::Reach::notSent:
            break;
        }
    } catch (...) {
    }
    return WriteOutcome::notApplied;
}

QString ApiService::messageFromError(const std::exception_ptr &error) {
    if (const std::optional<TransportException> transportError = transportErrorOf(error)) {
        const QJsonValue body = transportError->body();
        if (body.isObject()) {
            // The order is the preference, and empty strings are passed over: an empty "message"
            // beside "error": "invalid_credentials" yields "invalid_credentials".
            for (const char *key : {"message", "error"}) {
                const QJsonValue value = body.toObject().value(QLatin1String(key));
                if (value.isString() && !value.toString().isEmpty())
                    return value.toString();
            }
        }
        // Reached when the body offers no usable text, as with a 502 whose body is not an object:
        // "Request failed (502)".
        if (const std::optional<int> status = transportError->status())
            return QStringLiteral("Request failed (%1)").arg(*status);
        return transportError->toString();
    }
    return errorText(error);
}
