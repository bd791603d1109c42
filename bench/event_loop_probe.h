// The event-loop latency probe every UI benchmark uses: a 1 ms precise timer on the UI thread
// whose longest gap between ticks, less the 1 ms, is the longest stall of the loop. The same
// probe run over an idle loop first gives the noise floor of the machine (the scheduler alone
// makes gaps on a busy one), printed beside the stall so that the two are read together. Each
// gap also records the processor time the UI thread spent in it: the longest of those is the
// work itself, without the waits for a core, and separates work from scheduling on a busy machine.
//
//   UiStallProbe probe;
//   const double floor = probe.idleFloorMs();     // the loop idle for 300 ms
//   probe.start();
//   ... the work, with the event loop running (or between turns of it) ...
//   probe.stop();
//   probe.print("filter 10,000 invoices", floor);
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

class UiStallProbe {
public:
    // The most a turn of the UI thread may take: half a 60 Hz frame.
    static constexpr double kTargetMs = 8.0;

    UiStallProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    // Forgets earlier gaps and ticks from now on.
    void start() {
        m_gaps.clear();
        m_busy.clear();
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }

    // Stops ticking; the time since the last tick counts as a gap too (work that ran to the end
    // of the measured span without a turn of the loop).
    void stop() {
        if (!m_timer.isActive())
            return;
        m_timer.stop();
        tick();
    }

    // The longest gap less the timer's 1 ms.
    double longestStallMs() const {
        const qint64 worst = m_gaps.empty() ? 0 : *std::max_element(m_gaps.begin(), m_gaps.end());
        return std::max(0.0, worst / 1e6 - 1.0);
    }

    // The most processor time the UI thread spent between two ticks, and what it spent in the
    // longest gap.
    double longestBusyMs() const {
        return m_busy.empty() ? 0 : *std::max_element(m_busy.begin(), m_busy.end()) / 1e6;
    }
    double busyInLongestGapMs() const {
        if (m_gaps.empty())
            return 0;
        return m_busy[size_t(std::max_element(m_gaps.begin(), m_gaps.end()) - m_gaps.begin())] / 1e6;
    }

    double percentileGapMs(double p) const {
        if (m_gaps.empty())
            return 0;
        std::vector<qint64> sorted = m_gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted[size_t(p * double(sorted.size() - 1))] / 1e6;
    }

    // The longest stall of the loop left idle for `ms`: the floor under any figure of this run.
    double idleFloorMs(int ms = 300) {
        start();
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        stop();
        return longestStallMs();
    }

    // One line: what was measured, its longest stall, the idle noise floor beside it and the
    // longest busy stretch (the most processor time of the UI thread between two ticks).
    void print(const char *what, double idleFloor) const {
        print(what, longestStallMs(), idleFloor, longestBusyMs());
    }
    // `busyMs` negative: not known.
    static void print(const char *what, double stallMs, double idleFloorMs, double busyMs = -1) {
        std::printf("UI thread, %s: longest stall %.1f ms, idle noise floor %.1f ms", what, stallMs,
                    idleFloorMs);
        if (busyMs >= 0)
            std::printf(", longest busy stretch %.1f ms", busyMs);
        std::printf(" (target <= %.0f ms)\n", kTargetMs);
    }

private:
    static qint64 threadCpuNs() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
    void tick() {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_gaps.push_back(now - m_last);
        m_busy.push_back(cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    std::vector<qint64> m_gaps;
    std::vector<qint64> m_busy; // processor time of the UI thread in each gap
};
