#pragma once

#include "core/errors/app_exception.h"

#include <QJsonValue>

// A JSON value of the wrong type for the record field that reads it (a number where a text is
// expected, for instance). Readers raise it; the loaders decide whether to fall back.
class JsonTypeError : public AppException {
public:
    JsonTypeError(const QString &key, const QString &expected, const QJsonValue &found)
        : AppException(QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'")
                           .arg(typeName(found), expected, key)) {}

    static QString typeName(const QJsonValue &value) {
        switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return QStringLiteral("Null");
        case QJsonValue::Bool:
            return QStringLiteral("bool");
        case QJsonValue::Double:
            return QStringLiteral("num");
        case QJsonValue::String:
            return QStringLiteral("String");
        case QJsonValue::Array:
            return QStringLiteral("List");
        case QJsonValue::Object:
            return QStringLiteral("Map");
        }
        return QString();
    }
};
