#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppRouter;
class ProviderRegistry;
class QQmlApplicationEngine;
class QQmlEngine;
class QJSEngine;
class SessionEventController;
struct SessionTerminationEvent;

// The root application object: it owns the window, installs the router, follows the locale and
// theme, observes the application's life cycle and answers session-termination events by going
// to the sign-in screen with the back end's message.
class TallyvaneApp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(AppRouter *router READ router CONSTANT)

public:
    static constexpr auto kFallbackSignedOutMessage = "You were signed out because this account was used on "
                                                      "another device. Only one session is allowed per "
                                                      "account.";

    explicit TallyvaneApp(ProviderRegistry &registry, QObject *parent = nullptr);
    ~TallyvaneApp() override;

    static TallyvaneApp *create(QQmlEngine *, QJSEngine *);

    QString title() const;
    AppRouter *router() const { return m_router; }

    // Loads the bundled fonts (Cairo for all text, the icon font) and makes Cairo the default.
    static void loadFonts();

    // Loads the window and starts the first navigation; nothing waits for storage or network.
    std::unique_ptr<QQmlApplicationEngine> createWindow();

    // The event's own message, else the localized standard text, else the fixed English one.
    QString resolveSessionTerminationMessage(const SessionTerminationEvent &event) const;

signals:
    // The application became active again after being in the background.
    void resumed();

private:
    void onSessionEvent();
    void onApplicationStateChanged(Qt::ApplicationState state);

    ProviderRegistry &m_registry;
    SessionEventController *m_sessionEvents = nullptr;
    AppRouter *m_router = nullptr;
    bool m_wasActive = false;
    bool m_inBackground = false;
};
