#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What assistive technology sees of a password field: the masked text only. Qt Quick 6.4 hands
// a text field's `text` to the accessibility interface whatever its echo mode, so fields that
// hold a secret (a QML text field with `property bool secretText: true`) get this interface
// instead: an editable text with the password state whose value and text are `displayText`.
namespace SecretFieldAccessible {

// Registers the interface factory. Call it after the first QML scene is loaded: factories
// registered later are asked first, and Qt Quick registers its own when QtQuick is imported.
void install();

// The factory itself (exposed for tests).
QAccessibleInterface *factory(const QString &className, QObject *object);

} // namespace SecretFieldAccessible
