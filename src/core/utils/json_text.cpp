/*
 * Writes a CBOR value as JSON by walking it recursively, each level appending to the same byte
 * array, and reads any single JSON value back through QJsonDocument.
 */
#include "json_text.h"

#include "core/utils/number_text.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

void appendString(QByteArray &out, const QString &text) {
    // QJsonDocument escapes exactly as JSON requires; take the string out of a one-element list.
    const QByteArray list = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Drops the enclosing brackets and keeps the quotes: the list ["a"] is five bytes, and the
    // three from offset 1 are "a".
    out.append(list.constData() + 1, list.size() - 2);
}

void append(QByteArray &out, const QCborValue &value) {
    switch (value.type()) {
    case QCborValue::Integer:
        out += QByteArray::number(value.toInteger());
        break;
    case QCborValue::Double:
        // The literal is plain ASCII, so Latin-1 loses nothing; infinities and NaN arrive here as
        // null.
        out += NumberText::realLiteral(value.toDouble()).toLatin1();
        break;
    case QCborValue::String:
        appendString(out, value.toString());
        break;
    case QCborValue::True:
        out += "true";
        break;
    case QCborValue::False:
        out += "false";
        break;
    case QCborValue::Array: {
        out += '[';
        bool first = true;
        for (const QCborValue &element : value.toArray()) {
            if (!first)
                out += ',';
            first = false;
            append(out, element);
        }
        out += ']';
        break;
    }
    case QCborValue::Map: {
        out += '{';
        bool first = true;
        const QCborMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!first)
                out += ',';
            first = false;
            // JSON keys must be strings, so a key of another type is written in its diagnostic
            // notation: the integer key 1 becomes "1".
            appendString(out, it.key().isString() ? it.key().toString() : it.key().toDiagnosticNotation());
            out += ':';
            append(out, it.value());
        }
        out += '}';
        break;
    }
    default:
        // Besides null and undefined, this takes the types without a case above, such as byte
        // strings and tagged values, whose content is dropped.
        out += "null";
        break;
    }
}

} // namespace

namespace JsonText {

QByteArray encode(const QCborValue &value) {
    QByteArray out;
    append(out, value);
    return out;
}

} // namespace JsonText

std::optional<QJsonValue> JsonText::decodeAny(const QByteArray &text) {
    // Wrapped in a list so that a bare number, text or literal parses too.
    QJsonParseError error;
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + text + ']', &error);
    // The count rejects text that parses only because of the added brackets: empty text makes an
    // empty list, and 1,2 makes a list of two.
    if (error.error != QJsonParseError::NoError || !wrapped.isArray() || wrapped.array().size() != 1)
        return std::nullopt;
    return wrapped.array().first();
}
