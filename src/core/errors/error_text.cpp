/*
 * Turns a caught error, held as an exception_ptr, into text for the screens or into the answer
 * whether the back end was out of reach. Each function rethrows the pointer and lets the catch
 * clauses sort it by type, so a derived type has to be caught before its base. errorText is the
 * common fallback: isConnectionError searches its result for patterns, and savedButNotKeptText
 * inserts it as the reason.
 */
#include "error_text.h"

#include "core/errors/failures.h"
#include "core/errors/transport_exception.h"
#include "core/localization/app_localizations.h"

#include <QJsonObject>
#include <array>

QString errorText(const std::exception_ptr &error) {
    // Rethrowing a null pointer is undefined behaviour, so it is answered before the try.
    if (!error)
        return QStringLiteral("Unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const AppException &e) {
        // toString is virtual, so transport and session errors give their own form here without a
        // clause each.
        return e.toString();
    } catch (const Failure &f) {
        // Failure does not derive from std::exception and would otherwise end as "Unknown error".
        return f.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

bool isConnectionError(const std::exception_ptr &error) {
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const UnreachableException &) {
        return true;
    } catch (const TransportException &e) {
        switch (e.kind()) {
        case TransportErrorKind::connectionTimeout:
        case TransportErrorKind::sendTimeout:
        case TransportErrorKind::receiveTimeout:
        case TransportErrorKind::connectionError:
            return true;
        case TransportErrorKind::badCertificate:
        case TransportErrorKind::badAnswer:
        case TransportErrorKind::cancelled:
        case TransportErrorKind::other:
        case TransportErrorKind::answerTooLarge:
            break;
        }
        // The message is searched without the kind's words that toString adds; these count only
        // when there is no message.
        text = e.transportMessage().value_or(e.toString());
    } catch (...) {
        text = errorText(error);
    }
    // Case-sensitive on purpose: "connection" in lower case only.
    static const std::array<QLatin1String, 5> patterns{
        QLatin1String("SocketException"), QLatin1String("Connection refused"), QLatin1String("connection"),
        QLatin1String("Failed host lookup"), QLatin1String("Network is unreachable")};
    // A failure worded "No internet connection" matches "connection"; "Connection closed" matches
    // nothing, because of its capital.
    for (const QLatin1String &pattern : patterns)
        if (text.contains(pattern, Qt::CaseSensitive))
            return true;
    return false;
}

QString savedButNotKeptText(const std::exception_ptr &error) {
    QString reason;
    try {
        // TransportException is an AppException too: caught second, it would lose the kind that
        // its toString names.
        std::rethrow_exception(error);
    } catch (const TransportException &e) {
        reason = e.toString();
    } catch (const AppException &e) {
        reason = e.message();
    } catch (...) {
        reason = errorText(error);
    }
    return AppLocalizations::instance()
        ->translate(QStringLiteral("saved_not_kept_locally"))
        .replace(QLatin1String("{error}"), reason);
}

QString actionFailureText(const std::exception_ptr &error, const QString &fallbackKey) {
    AppLocalizations *texts = AppLocalizations::instance();
    try {
        std::rethrow_exception(error);
    } catch (const TransportException &transport) {
        const TransportErrorKind kind = transport.kind();
        if (kind == TransportErrorKind::connectionTimeout || kind == TransportErrorKind::receiveTimeout ||
            kind == TransportErrorKind::connectionError)
            return texts->translate(QStringLiteral("connection_error"));
        const QJsonValue body = transport.body();
        if (body.isObject()) {
            const QJsonObject object = body.toObject();
            // "message" goes before "error", and an empty or non-string value is passed over:
            // {"message": "", "error": "Locked"} shows "Locked". With neither usable, control
            // leaves the try and reaches the fallback text, as it does for errors of other types.
            for (const char *key : {"message", "error"}) {
                const QJsonValue value = object.value(QLatin1String(key));
                if (value.isString() && !value.toString().isEmpty())
                    return value.toString();
            }
        }
    } catch (...) {
    }
    return texts->translate(fallbackKey);
}
