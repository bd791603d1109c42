// Messages arriving faster than they are shown: only the newest few wait, in order, so none is
// shown long after its moment and the queue does not grow with the session.
#include "app_window.h"
#include "presentation/transient_messenger.h"

class TestTransientBacklog : public QObject {
    Q_OBJECT

private slots:
    void onlyTheNewestWait() {
        Running r(QStringLiteral("http://127.0.0.1:9"));
        QTRY_COMPARE(r.location(), QStringLiteral("/login"));
        QQuickItem *host = r.find(QStringLiteral("transientHost"));
        QVERIFY(host);
        host->setProperty("timeout", 200);
        for (int n = 1; n <= 10; ++n)
            TransientMessenger::instance()->show(QStringLiteral("message %1").arg(n),
                                                 TransientMessenger::Neutral);
        QCOMPARE(host->property("pendingCount").toInt(), 3);
        QQuickItem *text = r.find(QStringLiteral("transientMessageText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("message 1"));
        for (const char *next : {"message 8", "message 9", "message 10"})
            QTRY_COMPARE(text->property("text").toString(), QString::fromLatin1(next));
        QTRY_COMPARE(host->property("pendingCount").toInt(), 0);
    }
};

TALLYVANE_TEST_MAIN(TestTransientBacklog)
#include "tst_transient_backlog.moc"
