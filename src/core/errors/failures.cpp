/*
 * Turns a Failure into words and into a hash. Each method goes through Failure::when(), so a new
 * kind stops this code compiling until it has a handler here. toString() builds on kindName(),
 * while qHash() works from the variant's index and fields to stay in step with operator==.
 */
#include "failures.h"

#include <QHash>

namespace {

// An absent text prints as null, which keeps it apart from a present but empty one.
QString orNull(const std::optional<QString> &text) {
    return text ? *text : QStringLiteral("null");
}

} // namespace

QString Failure::kindName() const {
    return when([](const NetworkFailure &) { return QStringLiteral("network"); },
                [](const ServerFailure &) { return QStringLiteral("server"); },
                [](const AuthFailure &) { return QStringLiteral("auth"); },
                [](const SessionTakenFailure &) { return QStringLiteral("sessionTaken"); },
                [](const UnknownFailure &) { return QStringLiteral("unknown"); });
}

// A session refusal without a message gives an empty string, the same as one with an empty
// message; toString() and operator== still tell them apart.
QString Failure::message() const {
    return when([](const NetworkFailure &f) { return f.message; },
                [](const ServerFailure &f) { return f.message; },
                [](const AuthFailure &f) { return f.message; },
                [](const SessionTakenFailure &f) { return f.message.value_or(QString()); },
                [](const UnknownFailure &f) { return f.message; });
}

QString Failure::toString() const {
    const QString fields =
        when([](const NetworkFailure &f) { return QStringLiteral("message: ") + f.message; },
             [](const ServerFailure &f) {
                 return QStringLiteral("message: ") + f.message + QStringLiteral(", statusCode: ") +
                        (f.statusCode ? QString::number(*f.statusCode) : QStringLiteral("null"));
             },
             [](const AuthFailure &f) { return QStringLiteral("message: ") + f.message; },
             [](const SessionTakenFailure &f) { return QStringLiteral("message: ") + orNull(f.message); },
             [](const UnknownFailure &f) { return QStringLiteral("message: ") + f.message; });
    return QStringLiteral("Failure.") + kindName() + QLatin1Char('(') + fields + QLatin1Char(')');
}

// Equal failures must hash alike, so this takes in the same data that operator== compares.
size_t qHash(const Failure &failure, size_t seed) {
    // The position in Failure::Value separates kinds with equal texts: a NetworkFailure "x" hashes
    // with 0, an AuthFailure "x" with 2.
    const size_t kind = failure.value().index();
    return failure.when(
        [&](const NetworkFailure &f) { return qHashMulti(seed, kind, f.message); },
        [&](const ServerFailure &f) {
            // The has_value() flag keeps an absent status (false, 0) apart from a status of 0
            // (true, 0).
            return qHashMulti(seed, kind, f.message, f.statusCode.has_value(), f.statusCode.value_or(0));
        },
        [&](const AuthFailure &f) { return qHashMulti(seed, kind, f.message); },
        [&](const SessionTakenFailure &f) {
            return qHashMulti(seed, kind, f.message.has_value(), f.message.value_or(QString()));
        },
        [&](const UnknownFailure &f) { return qHashMulti(seed, kind, f.message); });
}
