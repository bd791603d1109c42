#pragma once

#include "core/errors/failures.h"

#include <QJsonValue>
#include <exception>
#include <optional>

class TransportException;

// The one mapping from any caught error to a Failure.
class FailureMapper {
public:
    FailureMapper() = delete;

    static Failure fromException(const std::exception_ptr &error);
    static Failure fromTransportError(const TransportException &error);
    // The body's "message", else its "error", as text (numbers and objects turned into text);
    // nothing when the body is not an object or has neither. Untrimmed; empty text counts.
    static std::optional<QString> extractMessage(const QJsonValue &body);
};
