/*
 * Counts the loads in flight and derives `busy` and `refreshing` from that count, the latter
 * together with the phase. reloadAndWait() raises the count, awaits the load and lowers the count
 * again, unless the holder has gone meanwhile. The load itself moves the phase through the
 * setters.
 */
#include "screen_state.h"

#include "core/errors/error_text.h"
#include "core/utils/capture.h"

ScreenState::ScreenState(QObject *parent)
    : QObject(parent) {}

ScreenState::~ScreenState() = default;

void ScreenState::componentComplete() {
    if (m_autoLoad)
        reload();
}

void ScreenState::reload() {
    reloadAndWait();
}

QCoro::Task<> ScreenState::reloadAndWait() {
    QPointer<ScreenState> self(this);
    ++m_running;
    emit refreshingChanged();
    const Captured<void> loaded = co_await capture(load());
    if (!self)
        co_return;
    // A load that escapes with an error still ends in a state the screen can show.
    if (!loaded)
        setError(errorText(loaded.error()));
    --m_running;
    emit refreshingChanged();
}

QCoro::Task<> ScreenState::load() {
    setPhase(Ready);
    co_return;
}

void ScreenState::setPhase(Phase phase) {
    // The phase alone can flip `refreshing`: with one load running, going from Loading to Ready
    // turns it from false to true.
    const bool wasRefreshing = refreshing();
    if (phase != Error)
        m_errorMessage.clear();
    m_phase = phase;
    emit phaseChanged();
    if (wasRefreshing != refreshing())
        emit refreshingChanged();
}

void ScreenState::setError(QString message) {
    m_errorMessage = std::move(message);
    const bool wasRefreshing = refreshing();
    m_phase = Error;
    emit phaseChanged();
    if (wasRefreshing != refreshing())
        emit refreshingChanged();
}

void ScreenState::setLoading() {
    setPhase(Loading);
}
