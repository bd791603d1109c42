#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// The operating system's secret store as the token storage sees it: text values under keys.
// Every operation raises SecureStorageException when the store fails; a missing key is not a
// failure (read gives no value, remove does nothing).
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // A hint that `key` is about to be read: a store may open its connection meanwhile. Nothing
    // waits for it and nothing is kept of it.
    virtual void prepare(const QString &key) { Q_UNUSED(key); }
};

// The desktop's Secret Service (gnome-keyring, KWallet) through QtKeychain. Entries are grouped
// under one service name so that they are this program's alone. The stores' jobs run on a thread
// of their own, one after another: the first exchange of a process (the bus connection, the
// service's session and its key exchange) takes tens of milliseconds, which the interface thread
// neither waits for nor spends.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString serviceName = QStringLiteral("Tallyvane"));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    void prepare(const QString &key) override;

    class Worker;

private:
    QString m_service;
    Worker *m_worker;
};
