// Answers the client will not wait for or hold: one larger than 32 MiB (announced or not) fails
// with a kind of its own and a message in the interface language, and one that trickles in
// piece by piece ends at the request's overall deadline although every piece arrives in time.
// A small server of the test's own sends them over real loopback sockets.
#include "core/errors/error_text.h"
#include "core/errors/failure_mapper.h"
#include "core/localization/app_localizations.h"
#include "data/services/api_service.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// Answers every connection the way it is told: a header (with or without Content-Length), then
// `total` bytes of JSON blanks in pieces of `piece` bytes, one piece every `every`.
class OddServer : public QTcpServer {
public:
    qint64 total = 0;
    qint64 piece = 64 * 1024;
    std::chrono::milliseconds every{0};
    bool announceLength = true;
    qint64 written = 0; // what the server managed to send

    OddServer() { listen(QHostAddress::LocalHost); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        // A small send buffer, so what the server counts as written is close to what left it.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n") || socket->property("answering").toBool())
                return;
            socket->setProperty("answering", true);
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
            if (announceLength)
                head += "Content-Length: " + QByteArray::number(total + 2) + "\r\n";
            socket->write(head + "\r\n{");
            sendMore(socket, total);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void sendMore(QPointer<QTcpSocket> socket, qint64 left) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (left <= 0) {
            socket->write("}");
            socket->disconnectFromHost();
            return;
        }
        // Without a pause, keep at most a few pieces queued so a reader that stops stops us.
        if (every == 0ms && socket->bytesToWrite() > 4 * piece) {
            QTimer::singleShot(1, socket, [this, socket, left] { sendMore(socket, left); });
            return;
        }
        const qint64 n = std::min(piece, left);
        socket->write(QByteArray(n, ' '));
        written += n;
        QTimer::singleShot(every == 0ms ? 0ms : every, socket,
                           [this, socket, left, n] { sendMore(socket, left - n); });
    }
};

std::exception_ptr failureOf(QCoro::Task<QJsonObject> task) {
    try {
        TestSupport::finish(std::move(task), 60000);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

class TestApiBounds : public QObject {
    Q_OBJECT

    std::unique_ptr<SecureStorageService> m_storage{
        std::make_unique<SecureStorageService>(std::make_unique<MemorySecretStore>())};
    SessionEventController m_events;

private slots:
    void tooLargeAnswerIsAbandoned_data() {
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("announced, en") << true << "en"
                                       << "The server's answer is too large to read (over 32 MiB).";
        QTest::newRow("not announced, en") << false << "en"
                                           << "The server's answer is too large to read (over 32 MiB).";
        QTest::newRow("not announced, ar")
            << false << "ar" << QString::fromUtf8("ردّ الخادم أكبر من أن يُقرأ (أكثر من 32 ميغابايت).");
    }
    void tooLargeAnswerIsAbandoned() {
        QFETCH(bool, announced);
        QFETCH(QString, language);
        QFETCH(QString, message);
        AppLocalizations::instance()->setLanguage(language);
        // Far more than the limit: once the reader stops, the kernel may still take in what fits
        // its receive buffer (up to 32 MiB here as it grows), so "stopped" is told apart from
        // "read to the end" by a wide margin.
        constexpr qint64 kTotal = qint64(256) * 1024 * 1024;
        OddServer server;
        server.total = kTotal;
        server.announceLength = announced;
        ApiService api(m_storage.get(), &m_events, server.baseUrl());
        const std::exception_ptr failure = failureOf(api.getClient(QStringLiteral("1001")));
        QVERIFY(failure);
        // Worded by the call, still recognisable by its kind in words and its message.
        const QString text = errorText(failure);
        QVERIFY2(text.contains(QStringLiteral("[answer too large]")), qPrintable(text));
        QVERIFY2(text.contains(message), qPrintable(text));
        QVERIFY(!ApiService::isConnectionError(failure));
        // Abandoned at the limit (an announced size at once), not read to the end.
        QVERIFY2(server.written < kTotal / 2, qPrintable(QString::number(server.written)));
        if (announced)
            QVERIFY2(server.written < ApiService::kMaxAnswerBytes,
                     qPrintable(QString::number(server.written)));
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    }

    // The calls that let the transport error through keep its kind, and the failure it maps to
    // carries the message.
    void tooLargeMapsToAServerFailureWithItsMessage() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        OddServer server;
        server.total = ApiService::kMaxAnswerBytes + 1;
        ApiService api(m_storage.get(), &m_events, server.baseUrl());
        const std::exception_ptr failure = failureOf(api.createInvoice(QJsonObject{{"client_id", "1001"}}));
        QVERIFY(failure);
        QCOMPARE(FailureMapper::fromException(failure).message(),
                 QStringLiteral("The server's answer is too large to read (over 32 MiB)."));
    }

    // Just under the limit is read whole.
    void answerAtTheLimitIsRead() {
        OddServer server;
        server.total = ApiService::kMaxAnswerBytes - 2;
        ApiService api(m_storage.get(), &m_events, server.baseUrl());
        QCOMPARE(TestSupport::finish(api.getClient(QStringLiteral("1001")), 60000), QJsonObject());
    }

    // Each piece arrives well within the receive limit; the whole request still ends at its
    // deadline.
    void tricklingAnswerEndsAtTheDeadline() {
        OddServer server;
        server.total = 1000000;
        server.piece = 1;
        server.every = 20ms;
        ApiService api(m_storage.get(), &m_events, server.baseUrl());
        api.setTimeoutsForTesting(5s, 5s, 1s);
        const std::exception_ptr failure = failureOf(api.getClient(QStringLiteral("1001")));
        QVERIFY(failure);
        const QString text = errorText(failure);
        QVERIFY2(text.contains(QStringLiteral("[receive time-out]: The answer did not complete within 1 s")),
                 qPrintable(text));
        QVERIFY(server.written > 1 && server.written < 1000000);
    }
};

TALLYVANE_TEST_MAIN(TestApiBounds)
#include "tst_api_bounds.moc"
