#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Texts that must read left to right inside Arabic lines (signed amounts, telephone numbers,
// codes, the date and time): wrapped in a left-to-right isolate.
class BidiText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit BidiText(QObject *parent = nullptr)
        : QObject(parent) {}
    Q_INVOKABLE static QString ltr(const QString &text) { return QChar(0x2066) + text + QChar(0x2069); }
    // The text without the direction marks the screens add (isolates, the left-to-right mark):
    // what assistive technology reads as a text's name, the same words and digits as shown.
    Q_INVOKABLE static QString plain(QString text) {
        text.removeIf([](QChar c) {
            return (c.unicode() >= 0x2066 && c.unicode() <= 0x2069) || c.unicode() == 0x200E;
        });
        return text;
    }
};
