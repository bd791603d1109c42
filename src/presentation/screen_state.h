#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The base of every screen's state (lists, details screens and editors each have a base on it).
// A page declares its state holder as an object (`PaymentsList { id: payments }`); the holder
// starts its first load when the page has built it (componentComplete) and is discarded with the
// page, so each visit starts afresh.
//
// `phase` is what the screen shows: Loading (nothing to show yet), Error (`errorMessage` with a
// retry), Empty (nothing loaded), NoResults (nothing matches the search) or Ready. A reload that
// starts while content is shown keeps it and raises `refreshing` instead of going back to Loading.
//
// Subclasses implement `load()`; it runs one load to its end and reports through `setPhase()`,
// `setError()` or `setLoading()`. Between awaits it checks the guard it gets from `guard()`: the
// holder may be gone when the back end answers.
class ScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_UNCREATABLE("A screen state is created by its page as a subclass")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY phaseChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY refreshingChanged)

public:
    enum Phase { Loading, Error, Empty, NoResults, Ready };
    Q_ENUM(Phase)

    explicit ScreenState(QObject *parent = nullptr);
    ~ScreenState() override;

    void classBegin() override {}
    // The first load starts here, once the page has set the holder's properties.
    void componentComplete() override;

    Phase phase() const { return m_phase; }
    QString errorMessage() const { return m_errorMessage; }
    // A reload runs while content is shown (the pull-to-refresh indicator).
    bool refreshing() const { return m_running > 0 && m_phase != Loading; }
    // Any load runs.
    bool busy() const { return m_running > 0; }

    // The one load verb of every screen: the first load, retry, pull-to-refresh and F5.
    Q_INVOKABLE void reload();
    // The same as a task that ends when the load ends (tests, and callers that wait for it).
    QCoro::Task<> reloadAndWait();

    // A state holder built outside QML (tests) can opt out of the first load on completion.
    void setAutoLoad(bool autoLoad) { m_autoLoad = autoLoad; }

signals:
    void phaseChanged();
    void refreshingChanged();

protected:
    // One load. The default shows Ready at once (screens with nothing to fetch).
    virtual QCoro::Task<> load();

    void setPhase(Phase phase);
    void setError(QString message);
    // Loading without content (the first load, or a screen that drops what it shows).
    void setLoading();
    // Loading when the error or the empty view is shown (a retry shows the busy indicator at
    // once); a list or its no-results view stays.
    void setLoadingFromErrorOrEmpty() {
        if (m_phase == Error || m_phase == Empty)
            setLoading();
    }
    QPointer<ScreenState> guard() { return QPointer<ScreenState>(this); }

private:
    Phase m_phase = Loading;
    QString m_errorMessage;
    int m_running = 0;
    bool m_autoLoad = true;
};
