/*
 * Sorts a caught exception into a Failure, trying its type before its text. Session errors,
 * transport errors and ready-made failures are settled by their catch clauses; the rest become
 * network if isConnectionError recognises them, else unknown. Transport errors take their own
 * path, which weighs the status and looks for a message in the answer's JSON body.
 */
#include "failure_mapper.h"

#include "core/errors/error_text.h"
#include "core/errors/session_taken_exception.h"
#include "core/errors/transport_exception.h"
#include "core/utils/number_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString valueText(const QJsonValue &value) {
    return NumberText::jsonText(value).value_or(QString());
}

} // namespace

Failure FailureMapper::fromException(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const SessionTakenException &e) {
        return Failure::sessionTaken(e.sessionMessage());
    } catch (const TransportException &e) {
        return fromTransportError(e);
    } catch (const Failure &f) {
        // Passed through unchanged, so an error mapped twice keeps its first kind.
        return f;
    } catch (...) {
    }
    if (isConnectionError(error))
        return Failure::network();
    return Failure::unknown(errorText(error));
}

Failure FailureMapper::fromTransportError(const TransportException &error) {
    // Tested before the status, so an error recognised as a connection failure becomes network
    // whatever status it carries.
    if (isConnectionError(std::make_exception_ptr(error)))
        return Failure::network();
    if (error.status() == 401)
        return Failure::auth();
    if (error.kind() == TransportErrorKind::answerTooLarge)
        return Failure::server(error.transportMessage().value_or(QStringLiteral("Server error")),
                               std::nullopt);
    return Failure::server(extractMessage(error.body()).value_or(QStringLiteral("Server error")),
                           error.status());
}

std::optional<QString> FailureMapper::extractMessage(const QJsonValue &body) {
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject object = body.toObject();
    // "message" wins over "error", but a null one is skipped: {"message": null, "error": "x"} uses
    // "error". A value without a text form yields an empty string, not nullopt, so the caller's
    // "Server error" is not used.
    for (const char *key : {"message", "error"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return valueText(value);
    }
    return std::nullopt;
}
