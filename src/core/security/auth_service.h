#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class ApiService;
class AppRouter;
class SecureStorageService;

// Signs out when the user asks for it: tells the back end, erases the stored credentials
// whatever the back end said (keeping the refresh token as a pending sign-out when the back end
// did not hear of it), and leads to the sign-in screen while the asking screen is still
// shown. No session event is raised, so no termination message appears.
class AuthService : public QObject {
    Q_OBJECT
public:
    // Without an API client it builds its own with default arguments; without storage it uses
    // the process-wide one. Without a router it never navigates.
    explicit AuthService(ApiService *api = nullptr, SecureStorageService *storage = nullptr,
                         AppRouter *router = nullptr, QObject *parent = nullptr);
    ~AuthService() override;

    // `screen` is the page that asked; navigation happens only while it still exists in a window.
    QCoro::Task<> performLogout(QPointer<QObject> screen);

    static bool isShown(const QObject *screen);

private:
    ApiService *m_api;
    SecureStorageService *m_storage;
    QPointer<AppRouter> m_router;
};
