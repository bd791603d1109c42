// A task's value or its failure as one answer, after real waits on the event loop.
#include "core/errors/app_exception.h"
#include "core/utils/capture.h"
#include "test_support.h"

#include <QCoroTimer>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace {

// The timer lives in the coroutine frame, so it outlasts the suspension. Its single shot after one
// millisecond forces a real return to the event loop before the awaiting task goes on.
QCoro::Task<> pause() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
}

// The text is taken by value, so the frame owns it across the wait; a reference could outlive the
// caller's string.
QCoro::Task<std::shared_ptr<QString>> valueAfterWait(QString text, bool fail) {
    co_await pause();
    if (fail)
        throw AppException(QStringLiteral("refused: ") + text);
    // A shared pointer is returned so that the test can count owners through a weak pointer.
    co_return std::make_shared<QString>(std::move(text));
}

QCoro::Task<> nothingAfterWait(bool fail) {
    co_await pause();
    if (fail)
        throw AppException(QStringLiteral("refused"));
}

} // namespace

class TestCapture : public QObject {
    Q_OBJECT

private slots:
    void valueOrFailure_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("value") << false;
        QTest::newRow("failure") << true;
    }
    void valueOrFailure() {
        QFETCH(bool, fail);
        Captured<std::shared_ptr<QString>> answer =
            TestSupport::finish(capture(valueAfterWait(QStringLiteral("abc"), fail)));
        // Three views of one outcome have to agree: on failure ok() and the bool conversion are
        // false while the error pointer is set.
        QCOMPARE(answer.ok(), !fail);
        QCOMPARE(bool(answer), !fail);
        QCOMPARE(bool(answer.error()), fail);
        if (fail) {
            QVERIFY_THROWS_EXCEPTION(AppException, answer.rethrow());
            return;
        }
        QCOMPARE(*answer.value(), QStringLiteral("abc"));
        // The value is owned once: nothing of it is left when the answer and its taker are gone.
        std::weak_ptr<QString> seen = answer.value();
        {
            // The taker sits in its own scope, so its share is gone before the expiry check.
            const std::shared_ptr<QString> taken = answer.takeValue();
            QCOMPARE(*taken, QStringLiteral("abc"));
        }
        // Replacing the answer drops whatever it might still hold; an owner left after this would
        // be a stray copy.
        answer = Captured<std::shared_ptr<QString>>::failed({});
        QVERIFY(seen.expired());
    }

    void voidTask_data() { valueOrFailure_data(); }
    void voidTask() {
        QFETCH(bool, fail);
        const Captured<void> answer = TestSupport::finish(capture(nothingAfterWait(fail)));
        QCOMPARE(answer.ok(), !fail);
        QCOMPARE(bool(answer), !fail);
        if (fail)
            QVERIFY_THROWS_EXCEPTION(AppException, answer.rethrow());
    }

    // Plain code and a failure's kind: the value or the failure, and the kind read without a copy.
    void plainCallAndKind() {
        const Captured<int> value = captureCall([] { return 7; });
        QVERIFY(value.ok());
        QCOMPARE(value.value(), 7);
        // The return type is spelled out because a lambda that only throws would deduce void, not
        // int.
        const Captured<int> failed = captureCall([]() -> int { throw AppException(QStringLiteral("no")); });
        QVERIFY(!failed.ok());
        QString seen;
        QVERIFY(
            failureIs<AppException>(failed.error(), [&seen](const AppException &e) { seen = e.message(); }));
        QCOMPARE(seen, QStringLiteral("no"));
        QVERIFY(!failureIs<std::runtime_error>(failed.error(), [](const std::runtime_error &) {}));
        // A null exception pointer is a failure of no kind, so the handler must not run.
        QVERIFY(!failureIs<AppException>(std::exception_ptr(), [](const AppException &) {}));
    }
};

QTEST_GUILESS_MAIN(TestCapture)
#include "tst_capture.moc"
