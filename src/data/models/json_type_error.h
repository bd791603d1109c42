#pragma once

#include "core/errors/app_exception.h"

#include <QJsonValue>

// A JSON value of the wrong type, or a missing one, where a record requires it. The one class
// of this failure for every reader: "TypeError: " and the message.
class JsonTypeError : public AppException {
public:
    using AppException::AppException;
    QString toString() const override { return QStringLiteral("TypeError: ") + message(); }

    // The desktop records' wording: "type 'num' is not a subtype of type 'String?' of 'ItmID'".
    static JsonTypeError forField(const QString &key, const QString &expected, const QJsonValue &found) {
        return JsonTypeError(QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'")
                                 .arg(desktopTypeName(found), expected, key));
    }

    // The type names of that wording.
    static QString desktopTypeName(const QJsonValue &value) {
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

// A JSON text that does not have the required format (a date that is not ISO-8601).
class JsonFormatError : public AppException {
public:
    using AppException::AppException;
    QString toString() const override { return QStringLiteral("FormatException: ") + message(); }
};
