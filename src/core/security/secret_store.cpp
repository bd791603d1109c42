#include "secret_store.h"

#include "core/errors/app_exception.h"

#include <QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template <typename JobT>
std::unique_ptr<JobT, JobDeleter> makeJob(const QString &service) {
    auto *job = new JobT(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never fall back to a plain file
    return std::unique_ptr<JobT, JobDeleter>(job);
}

SecureStorageException toException(const QKeychain::Job &job) {
    return SecureStorageException(int(job.error()), job.errorString());
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString serviceName)
    : m_service(std::move(serviceName)) {}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw toException(*job);
    co_return job->textData();
}

QCoro::Task<> KeychainSecretStore::write(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw toException(*job);
}

QCoro::Task<> KeychainSecretStore::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw toException(*job);
}
