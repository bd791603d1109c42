#include "secret_store.h"

#include "core/errors/app_exception.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <qt6keychain/keychain.h>

namespace {

enum class Operation { Read, Write, Remove };

// What a job left behind, handed from the store's thread to the caller's.
struct Outcome {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

QKeychain::Job *makeJob(Operation operation, const QString &service, const QString &key,
                        const QString &value) {
    QKeychain::Job *job = nullptr;
    switch (operation) {
    case Operation::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case Operation::Write: {
        auto *write = new QKeychain::WritePasswordJob(service);
        write->setTextData(value);
        job = write;
        break;
    }
    case Operation::Remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    job->setKey(key);
    job->setAutoDelete(true);        // deleted on the store's thread once it has finished
    job->setInsecureFallback(false); // never fall back to a plain file
    return job;
}

// The promise of one job's outcome. Always kept: a job dropped unanswered (its thread ended
// first) reads as a failure of the store, never as a future without a result.
struct Reply {
    QPromise<Outcome> promise;
    bool answered = false;

    Reply() { promise.start(); }
    ~Reply() {
        if (!answered)
            answer(Outcome{QKeychain::OtherError, QStringLiteral("the secret store stopped"), QString()});
    }
    void answer(Outcome outcome) {
        answered = true;
        promise.addResult(std::move(outcome));
        promise.finish();
    }
};

SecureStorageException toException(const Outcome &outcome) {
    return SecureStorageException(int(outcome.error), outcome.errorString);
}

} // namespace

// The thread every QtKeychain job of the process runs on, and the object through which work is
// handed to it. One for the whole process: QtKeychain queues its jobs in a single executor that
// must live in the thread of the jobs. Jobs are made, run and deleted there, and their libsecret
// and D-Bus replies arrive in that thread's own event loop. It ends with the application object.
class KeychainSecretStore::Worker {
public:
    static Worker &instance() {
        static auto *worker = [] {
            auto *made = new Worker;
            qAddPostRoutine([] { instance().stop(); });
            return made;
        }();
        return *worker;
    }

    // Starts a job on the store's thread; the future has its outcome.
    QFuture<Outcome> start(Operation operation, QString service, QString key, QString value) {
        auto reply = std::make_shared<Reply>();
        QFuture<Outcome> future = reply->promise.future();
        QMetaObject::invokeMethod(
            &m_context,
            [operation, service = std::move(service), key = std::move(key), value = std::move(value), reply] {
                QKeychain::Job *job = makeJob(operation, service, key, value);
                QObject::connect(job, &QKeychain::Job::finished, job, [reply](QKeychain::Job *done) {
                    Outcome outcome{done->error(), done->errorString(), QString()};
                    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done);
                        read && outcome.error == QKeychain::NoError)
                        outcome.text = read->textData();
                    reply->answer(std::move(outcome));
                });
                job->start();
            },
            Qt::QueuedConnection);
        return future;
    }

private:
    void stop() {
        m_thread.quit();
        m_thread.wait();
    }

    Worker() {
        m_thread.setObjectName(QStringLiteral("tallyvane-secrets"));
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }

    QThread m_thread;
    QObject m_context;
};

KeychainSecretStore::KeychainSecretStore(QString serviceName)
    : m_service(std::move(serviceName))
    , m_worker(&Worker::instance()) {}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
    QFuture<Outcome> reading = m_worker->start(Operation::Read, m_service, std::move(key), QString());
    const Outcome outcome = co_await reading;
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome.error != QKeychain::NoError)
        throw toException(outcome);
    co_return outcome.text;
}

QCoro::Task<> KeychainSecretStore::write(QString key, QString value) {
    QFuture<Outcome> writing = m_worker->start(Operation::Write, m_service, std::move(key), std::move(value));
    const Outcome outcome = co_await writing;
    if (outcome.error != QKeychain::NoError)
        throw toException(outcome);
}

QCoro::Task<> KeychainSecretStore::remove(QString key) {
    QFuture<Outcome> removing = m_worker->start(Operation::Remove, m_service, std::move(key), QString());
    const Outcome outcome = co_await removing;
    if (outcome.error != QKeychain::NoError && outcome.error != QKeychain::EntryNotFound)
        throw toException(outcome);
}

void KeychainSecretStore::prepare(const QString &key) {
    // A read whose answer nobody takes: it opens the connection and the session while the
    // caller goes on, so that the reads that follow find them open.
    m_worker->start(Operation::Read, m_service, key, QString());
}
