#pragma once

#include <QCoroTask>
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
class QTimer;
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
    // The start stopped because the stored session's back end or the secret store could not be
    // read (see TokenServerBinding); the splash screen says so and offers retryStart().
    Q_PROPERTY(bool startBlocked READ startBlocked NOTIFY startBlockedChanged)

public:
    static constexpr auto kFallbackSignedOutMessage = "You were signed out because this account was used on "
                                                      "another device. Only one session is allowed per "
                                                      "account.";
    static constexpr auto kFallbackExpiredMessage = "Your session has ended. Please sign in again.";

    explicit TallyvaneApp(ProviderRegistry &registry, QObject *parent = nullptr);
    ~TallyvaneApp() override;

    static TallyvaneApp *create(QQmlEngine *, QJSEngine *);

    QString title() const;
    AppRouter *router() const { return m_router; }
    bool startBlocked() const { return m_startBlocked; }
    // Runs the stopped start's checks again (after the user unlocked the keyring).
    Q_INVOKABLE void retryStart();
    // The periodic synchroniser's timer, running from creation until disposal.
    QTimer *syncTimer() const { return m_syncTimer.get(); }

    // Loads the bundled fonts (Cairo for all text, the icon font) and makes Cairo the default.
    // After startLoadingFonts(), waits for that registration instead of doing it again.
    static void loadFonts();
    // Registers the bundled fonts on a pool thread, beside the rest of the start (the font
    // database is thread-safe); the application object must exist.
    static void startLoadingFonts();

    struct WindowOptions {
        // Before the first navigation, bind the secure store to this run's back end (see
        // TokenServerBinding); the window shows at once, the splash screen follows the check.
        bool bindSessionToServer = false;
    };
    // Loads the window and starts the first navigation; nothing waits for storage or network.
    std::unique_ptr<QQmlApplicationEngine> createWindow(WindowOptions options);
    std::unique_ptr<QQmlApplicationEngine> createWindow();

    // A route asked for from outside the window (`--open`, a tallyvane: link, a second start).
    // It is pushed like any navigation (the redirect applies) once the user is signed in; while
    // signed out it waits for the sign-in. The newest request replaces one still waiting.
    // `route` must have passed ExternalRoute::parse.
    Q_INVOKABLE void openExternalRoute(const QString &route);
    QString pendingExternalRoute() const { return m_pendingRoute; }

    // The event's own message, else the localized standard text of its reason, else the fixed
    // English one.
    QString resolveSessionTerminationMessage(const SessionTerminationEvent &event) const;

signals:
    // The application became active again after being in the background.
    void resumed();
    void startBlockedChanged();

private:
    void onSessionEvent();
    void onNavigated();
    void finishPendingSignOuts();
    QCoro::Task<> startAfterServerCheck();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void onSignedInNavigation();
    QCoro::Task<> sendWhatWaits();

    ProviderRegistry &m_registry;
    SessionEventController *m_sessionEvents = nullptr;
    AppRouter *m_router = nullptr;
    bool m_wasActive = false;
    bool m_inBackground = false;
    std::unique_ptr<QTimer> m_syncTimer;
    QString m_pendingRoute;
    bool m_pendingPushed = false;
    bool m_startBlocked = false;
    // A run was started on arriving at a signed-in screen, since the start or the last sign-out.
    bool m_sentSinceSignIn = false;
};
