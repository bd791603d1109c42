#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class SessionRenewal;
class SecureStorageService;
class SessionEventController;

// One entry of the route table.
struct RouteDefinition {
    QString pattern;  // "/invoice-details/:id"
    QString name;     // "invoice-details"
    QString pageFile; // QML file of the screen, relative to the module
    bool inShell = false;
    bool integerId = false; // the ":id" segment is read as a whole number (0 when it is not one)
};

// The result of matching a location against the route table.
struct RouteMatch {
    QString location; // as asked for, query included
    QString path;     // without the query
    QString name;     // empty when nothing matched
    QString pageUrl;  // the screen to show (the "not found" page when nothing matched)
    QVariantMap params;
    bool inShell = false;
    bool found = false;
    int serial = 0; // distinguishes two visits of the same location on the stack
};

// The router: a route table matched in order, go (replace) and push navigation, a redirect that
// decides from the stored token whether the user may be where they are going, and a stack whose
// consecutive shell routes form the inner stack of the main screen.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router is created by the application")
    Q_PROPERTY(QString location READ location NOTIFY navigated)
    Q_PROPERTY(QVariantList pages READ pages NOTIFY navigated)
    Q_PROPERTY(QVariantMap shellPage READ shellPage NOTIFY navigated)
    Q_PROPERTY(bool canPop READ canPop NOTIFY navigated)

public:
    static constexpr int kRedirectLimit = 5;
    static constexpr auto kInitialLocation = "/splash";
    // Where a signed-in user on an entry location ("/login", "/splash") is sent.
    static constexpr auto kSignedInLocation = "/clients";

    AppRouter(SecureStorageService *storage, SessionEventController *sessionEvents,
              QObject *parent = nullptr);
    ~AppRouter() override;

    // With a renewal, a navigation (other than to "/login" and "/splash") finding the access token
    // expired while a refresh token is stored first runs the renewal (the API client's
    // single-flight refresh): a renewed session counts as signed in, any other outcome as signed
    // out. A renewal that is a QObject is not used once destroyed; any other must outlive the
    // router.
    void setSessionRenewal(SessionRenewal *renewal);

    static const QList<RouteDefinition> &routes();
    static RouteMatch match(const QString &location);
    // The QML files that showing `location` creates: the main screen first for a shell route,
    // then the route's page.
    static QStringList screenUrls(const QString &location);
    // Where the redirect sends a navigation to `location`, or no value to let it through.
    static std::optional<QString> decideRedirect(const QString &location, const std::optional<QString> &token,
                                                 const std::optional<QDateTime> &expiry,
                                                 const QDateTime &now);

    QString location() const;
    QVariantList pages() const;
    QVariantMap shellPage() const;
    bool canPop() const { return m_stack.size() > 1; }
    // True while a navigation or a redirect check is under way.
    bool busy() const { return m_inFlight > 0; }

    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void push(const QString &location);
    // Closes the top screen (the back arrow, Escape). `result` reaches whoever awaits that screen
    // (pushForResult); a plain pop gives no result (an invalid QVariant).
    Q_INVOKABLE void pop(const QVariant &result = QVariant());
    // Closes the visit `page` shows, wherever it lies on the stack, and nothing when that visit has
    // gone: how a screen leaves after its own asynchronous work (a save, a delete), so it never
    // closes a screen pushed meanwhile. The screens above it stay as they are. With nothing under
    // it, the start location takes its place.
    Q_INVOKABLE void close(QObject *page, const QVariant &result = QVariant());
    // close() by the visit's serial; false when that visit is not on the stack.
    bool closeVisit(int serial, const QVariant &result = QVariant());
    // The serial of the visit `page` (or an item inside it) shows, 0 when it shows none: the
    // window names each full-window page "page:<serial>".
    static int visitOf(const QObject *page);
    // Pushes `location` and finishes when that visit leaves the stack, with the value it was
    // closed with: pop(result), or no result for a plain pop, a `go` that replaced the stack, a
    // redirect elsewhere or a newer navigation that took over before the push was committed.
    QCoro::Task<QVariant> pushForResult(QString location);
    // The same for QML: `onClosed(result)` runs when the pushed screen closes, only while `watcher`
    // (the screen that asked) still exists; result is undefined when there is none.
    Q_INVOKABLE void pushThen(const QString &location, QObject *watcher, const QJSValue &onClosed);
    // Runs the redirect again for the current location (after a session event).
    Q_INVOKABLE void refresh();
    // The first navigation, to the initial location; after showSplash() it only releases the
    // splash screen's decision.
    void start();
    // Shows the splash screen at once, without reading the store, so the first frame waits for
    // no keychain or network answer. With `holdDecision` the splash screen's own decision waits
    // for start() (which runs after the start-up checks of the stored session).
    void showSplash(bool holdDecision = false);
    // Finishes at once, or when start() releases a decision held by showSplash().
    QCoro::Task<> splashDecisionAllowed();

    enum class Mode { Go, Push };
    // Navigates and finishes when the navigation is committed (or superseded by a newer one).
    QCoro::Task<> navigate(QString location, Mode mode);
    // Reads the store and applies the redirect decision; a store failure clears it and counts as
    // signed out.
    QCoro::Task<std::optional<QString>> redirect(QString location);
    // Applies the redirect to the current location; finishes when done.
    QCoro::Task<> reevaluate();

signals:
    void navigated();
    void splashReleased();

private:
    // The stored access token and its expiry, as one navigation read them.
    struct StoredSession {
        std::optional<QString> token;
        std::optional<QDateTime> expiry;
    };
    // redirect() with the session `known` holds, when it holds one; otherwise reads the store and
    // leaves what it read there. The hops of one navigation share one reading.
    QCoro::Task<std::optional<QString>> redirect(QString location, std::optional<StoredSession> *known);
    // The body of navigate: the serial of the visit it committed, 0 when it committed none.
    QCoro::Task<int> run(QString location, Mode mode);
    QCoro::Task<> callWhenClosed(QString location, QPointer<QObject> watcher, QJSValue onClosed);
    // Tells the push awaiting the visit `serial` (if any) that it left the stack with `result`.
    void finishWaiter(int serial, const QVariant &result);
    // keepScreen: the new top is the screen already shown (same visit, same page).
    void commit(RouteMatch match, Mode mode, bool keepScreen = false);

    SecureStorageService *m_storage;
    SessionRenewal *m_renewal = nullptr; // created before the router (the registry reads it first)
    QPointer<QObject> m_renewalObject;   // the renewal as a QObject, when it is one
    bool m_renewalIsObject = false;
    QList<RouteMatch> m_stack;
    struct InFlight;
    quint64 m_generation = 0;
    int m_inFlight = 0;
    int m_serial = 0;
    bool m_splashShown = false;
    bool m_splashHeld = false;
    struct Waiter;
    struct WaiterAwaitable;
    QHash<int, std::shared_ptr<Waiter>> m_waiters; // by the serial of the awaited visit
};
