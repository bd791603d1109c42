#pragma once

#include <QObject>
#include <QString>

// One window per user session: the first start owns the name app.tallyvane.Tallyvane on the
// session bus; a later start hands its route to it (method Open) and exits. Without a session
// bus every start runs on its own.
class InstanceChannel : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.tallyvane.Tallyvane")

public:
    static constexpr auto kServiceName = "app.tallyvane.Tallyvane";
    static constexpr auto kObjectPath = "/app/tallyvane/Tallyvane";
    static constexpr auto kInterface = "app.tallyvane.Tallyvane";

    enum class Claim {
        First,     // this process owns the name and answers Open
        Running,   // another process owns it: hand the route over
        Standalone // no session bus: run without the channel
    };

    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    Claim claim();
    // Asks the running window to open `route` (empty: just come to the front). False when it did
    // not answer; `error` then says why.
    static bool handOver(const QString &route, QString *error = nullptr);

public slots:
    // Called over the bus. The route is checked again here: any program of the session may call.
    Q_SCRIPTABLE void Open(const QString &route);

signals:
    // `route` passed ExternalRoute::parse, or is empty (come to the front only).
    void openRequested(const QString &route);

private:
    bool m_registered = false;
};
