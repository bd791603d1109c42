#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Sign-out for any screen: `SignOut.perform(page)` runs AuthService.performLogout with the
// calling page, which leads to the sign-in screen only while that page is still shown.
class SignOut : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static SignOut *create(QQmlEngine *, QJSEngine *);
    Q_INVOKABLE void perform(QObject *page);

private:
    using QObject::QObject;
};
