#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QJsonValue>
#include <optional>

// JSON text from a CBOR value, keeping what QJsonDocument loses: a real stays a real
// (100.0 is written "100.0", not "100") and an integer stays an integer. Map keys are written
// as text in their order; undefined and non-finite reals are written as null.
namespace JsonText {

QByteArray encode(const QCborValue &value);

// Any JSON value from its text (not only objects and arrays: "4", "\"a\"", "null" too);
// nothing when the text is not one JSON value.
std::optional<QJsonValue> decodeAny(const QByteArray &text);

} // namespace JsonText
