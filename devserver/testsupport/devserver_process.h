#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Runs the development back end for a test: starts it on a free loopback port, waits for
// its "listening on ..." line, and kills it when destroyed. The executable comes from the
// TALLYVANE_DEVSERVER environment variable (CTest sets it), else from the build tree.
class DevServerProcess {
public:
    DevServerProcess();
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess &) = delete;
    DevServerProcess &operator=(const DevServerProcess &) = delete;

    // Starts with "--port 0" and "--admin" (unless `admin` is false) plus extraArgs. With
    // "--tls" and no "--tls-dir", the certificate is kept in a folder of this object (see
    // caCertificates()).
    bool start(QStringList extraArgs = {}, bool admin = true);
    void stop();

    QString baseUrl() const; // "http://127.0.0.1:PORT" (https with --tls), without "/v1"
    int port() const { return m_port; }
    QString errorString() const { return m_error; }
    // What the server wrote on stderr so far (its request log).
    QByteArray log();

    // The self-signed certificate of a --tls server, to trust it in a test.
    QList<QSslCertificate> caCertificates() const;

    // Admin endpoint helpers (synchronous); false when the call did not return 2xx.
    bool setFault(const QJsonObject &fault);
    bool clearFaults();
    bool setTokenLifetime(int seconds);
    bool revokeSession(const QString &username);

    // What the server received since the last clearRequests(), oldest first: objects with
    // "method", "target" (path and query as sent), "path", "authorization" and "body". The
    // Authorization header and secret body members come as fingerprint() of their value
    // (salted with a secret this process shares with the servers it starts).
    QJsonArray requests();
    // The same, one "METHOD /path" line a request.
    QStringList requestLines();
    bool clearRequests();
    static QString fingerprint(const QString &secret);

private:
    bool admin(const QByteArray &method, const QString &path, const QJsonObject &body,
               QJsonObject *answer = nullptr);

    std::unique_ptr<QProcess> m_process;
    QTemporaryDir m_tlsDir;
    QString m_certificatePath;
    QString m_scheme = QStringLiteral("http");
    QByteArray m_stderr;
    QString m_error;
    int m_port = 0;
};
