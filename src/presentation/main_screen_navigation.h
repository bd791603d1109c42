#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Maps the main screen's bottom-bar destinations to their locations and back.
class MainScreenNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MainScreenNavigation(QObject *parent = nullptr)
        : QObject(parent) {}

    // The destination selected for a location, by its beginning; first match wins, else 0.
    Q_INVOKABLE static int indexFromLocation(const QString &location);
    // Where destination `index` leads; the clients tab for anything out of range.
    Q_INVOKABLE static QString locationForIndex(int index);
};
