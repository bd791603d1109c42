/*
 * Checks a controller that holds at most one pending session-termination event.
 * notifySessionTermination stores the event and emits changed; consumePendingEvent hands it out
 * and empties the slot, so the next read gives nullopt. Each case builds its own controller, so no
 * event carries over from one to the next.
 */
#include "core/security/session_event_controller.h"
#include "test_support.h"

#include <QSignalSpy>

class TestSessionEventController : public QObject {
    Q_OBJECT
private slots:
    void nothingPendingAtFirst() {
        SessionEventController c;
        QCOMPARE(c.consumePendingEvent(), std::nullopt);
    }

    void messagesAreTrimmedAndBlankMeansNone_data() {
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("absent") << QVariant() << QVariant();
        QTest::newRow("blanks") << QVariant("  \t ") << QVariant();
        QTest::newRow("padded") << QVariant("  Signed in elsewhere \n") << QVariant("Signed in elsewhere");
    }
    void messagesAreTrimmedAndBlankMeansNone() {
        QFETCH(QVariant, message);
        QFETCH(QVariant, expected);
        SessionEventController c;
        QSignalSpy spy(&c, &SessionEventController::changed);
        // An invalid QVariant becomes nullopt, while the "blanks" row passes a real string that
        // trims to nothing. Both must still announce an event, only without a message.
        c.notifySessionTermination(message.isValid() ? std::optional<QString>(message.toString())
                                                     : std::nullopt);
        QCOMPARE(spy.count(), 1);
        const auto event = c.consumePendingEvent();
        QVERIFY(event.has_value());
        QVERIFY(event->reason == SessionTerminationReason::singleSessionEnforced);
        QCOMPARE(event->message.has_value(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(*event->message, expected.toString());
    }

    void secondEventReplacesTheFirst() {
        SessionEventController c;
        c.notifySessionTermination(QStringLiteral("first"));
        c.notifySessionTermination(QStringLiteral("second"));
        QCOMPARE(c.consumePendingEvent()->message, std::optional<QString>(QStringLiteral("second")));
        // The first event was overwritten, not queued, so one read leaves nothing behind.
        QCOMPARE(c.consumePendingEvent(), std::nullopt);
    }

    void valueSemanticsAndText() {
        const SessionTerminationEvent a{SessionTerminationReason::singleSessionEnforced, QStringLiteral("m")};
        const SessionTerminationEvent b = a;
        QCOMPARE(a, b);
        // Equal events must hash alike, or a QSet or QHash would fail to find them.
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(
            a.toString(),
            QStringLiteral("SessionTerminationEvent(reason: SessionTerminationReason.singleSessionEnforced, "
                           "message: m)"));
    }
};

TALLYVANE_TEST_MAIN(TestSessionEventController)
#include "tst_session_event_controller.moc"
