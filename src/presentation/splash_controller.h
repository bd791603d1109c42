#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The splash screen's decision: a stored non-empty token goes to the clients tab, anything else
// to the sign-in screen. An expired token with a stored refresh token is renewed first (a
// refused or failed renewal goes to the sign-in screen); otherwise the expiry is judged by the
// router's redirect.
class SplashController : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SplashController(QObject *parent = nullptr);

    Q_INVOKABLE void checkAuth();
    QCoro::Task<> checkAuthAsync();
};
