#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Signs out on this machine only: clears the stored tokens and user data, then reports
// signedOut() (the screen goes to the sign-in screen).
class LocalSignOut : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    Q_INVOKABLE void signOutHere();

signals:
    void signedOut();

private:
    QCoro::Task<> run();
};
