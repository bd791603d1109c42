#pragma once

#include "core/errors/app_exception.h"

#include <optional>

// The back end refused a sign-in because the account is signed in elsewhere.
class SessionTakenException : public AppException {
public:
    explicit SessionTakenException(std::optional<QString> message = std::nullopt)
        : AppException(message.value_or(QStringLiteral("session_taken")))
        , m_sessionMessage(std::move(message)) {}

    // The back end's sentence, trimmed; nothing when it sent none.
    const std::optional<QString> &sessionMessage() const { return m_sessionMessage; }
    QString toString() const override { return QStringLiteral("SessionTakenException: ") + message(); }

private:
    std::optional<QString> m_sessionMessage;
};
