/*
 * Launches a server executable as a child process and drives it over HTTP from test code. A
 * successful start() learns the port from the child's first stdout line, and baseUrl() and the
 * admin calls then depend on that port and on the scheme chosen there. The setter, clearing and
 * journal methods all go through admin(), which blocks in a local event loop until the reply or a
 * timeout. Standard error is gathered in m_stderr by both start() and log(), because each read
 * empties the process's buffer.
 */
#include "devserver_process.h"

#include <QCryptographicHash>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>

namespace {

// One salt per test process, handed to every server it starts, so fingerprint() matches the
// server's journal without the journal keeping plain hashes of secrets.
const QByteArray &fingerprintSalt() {
    // The static is filled once, on the first call, so the salt put in a child's environment and
    // the one fingerprint() uses are the same bytes.
    static const QByteArray salt = [] {
        QByteArray bytes(32, '\0');
        for (char &byte : bytes)
            byte = char(QRandomGenerator::system()->bounded(256));
        return bytes;
    }();
    return salt;
}

// A variable that is set but empty counts as unset and gives the built-in path.
QString executablePath() {
    const QString fromEnvironment = qEnvironmentVariable("TALLYVANE_DEVSERVER");
    return fromEnvironment.isEmpty() ? QStringLiteral(TALLYVANE_DEVSERVER_DEFAULT_PATH) : fromEnvironment;
}

} // namespace

DevServerProcess::DevServerProcess() = default;

DevServerProcess::~DevServerProcess() {
    stop();
}

// Returns true only once the port is known; otherwise errorString() has the reason. A child that
// started but failed the port check stays until stop(), the next start() or destruction.
bool DevServerProcess::start(QStringList extraArgs, bool admin) {
    stop();
    if (extraArgs.contains("--tls")) {
        m_scheme = QStringLiteral("https");
        if (!extraArgs.contains("--tls-dir"))
            extraArgs << "--tls-dir" << m_tlsDir.path();
        // With only "--tls" passed, the list is now "--tls", "--tls-dir", folder: the index is 1
        // and value(2) is the folder. A folder given by the caller is found the same way.
        const qsizetype at = extraArgs.indexOf("--tls-dir");
        m_certificatePath = QDir(extraArgs.value(at + 1)).filePath("devserver-cert.pem");
    }
    QStringList args{"--port", "0"};
    if (admin && !extraArgs.contains("--admin"))
        args << "--admin";
    args << extraArgs;

    m_process = std::make_unique<QProcess>();
    // Separate channels keep log output out of the stdout text matched below.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Hex, since an environment variable cannot carry raw bytes such as zero; the 32 bytes become
    // 64 characters.
    environment.insert("TALLYVANE_DEVSERVER_FINGERPRINT_SALT",
                       QString::fromLatin1(fingerprintSalt().toHex()));
    m_process->setProcessEnvironment(environment);
    m_process->start(executablePath(), args);
    if (!m_process->waitForStarted(5000)) {
        m_error = "cannot start " + executablePath() + ": " + m_process->errorString();
        return false;
    }

    // Wait for the one stdout line, keeping the event loop running meanwhile.
    static const QRegularExpression line(
        QStringLiteral("^listening on https?://127\\.0\\.0\\.1:(\\d+)\\s*$"));
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        // A false result means either a 100 ms timeout or a child that has ended, so the state
        // decides whether to go on waiting.
        if (!m_process->waitForReadyRead(100) && m_process->state() == QProcess::NotRunning)
            break;
        // The line may arrive in pieces, so output accumulates until a newline is seen.
        out += m_process->readAllStandardOutput();
        m_stderr += m_process->readAllStandardError();
        const qsizetype newline = out.indexOf('\n');
        if (newline >= 0) {
            const auto match = line.match(QString::fromUtf8(out.left(newline)));
            if (match.hasMatch()) {
                m_port = match.captured(1).toInt();
                return true;
            }
            m_error = "unexpected first line: " + QString::fromUtf8(out.left(newline));
            return false;
        }
    }
    m_stderr += m_process->readAllStandardError();
    m_error = "the server did not report its port; its log: " + QString::fromUtf8(m_stderr);
    return false;
}

// Does nothing without a process, so repeated calls are harmless. Standard error not yet read is
// lost with the process; call log() first to keep it.
void DevServerProcess::stop() {
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
    m_process.reset();
    m_port = 0;
}

QString DevServerProcess::baseUrl() const {
    return QString("%1://127.0.0.1:%2").arg(m_scheme).arg(m_port);
}

QByteArray DevServerProcess::log() {
    if (m_process)
        m_stderr += m_process->readAllStandardError();
    return m_stderr;
}

QList<QSslCertificate> DevServerProcess::caCertificates() const {
    QFile file(m_certificatePath);
    if (m_certificatePath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

bool DevServerProcess::admin(const QByteArray &method, const QString &path, const QJsonObject &body,
                             QJsonObject *answer) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(baseUrl() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (m_scheme == "https") {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replaces the default authorities for this request, so the self-signed certificate is
        // accepted without touching the global configuration.
        tls.setCaCertificates(caCertificates());
        request.setSslConfiguration(tls);
    }
    QNetworkReply *reply = manager.sendCustomRequest(
        request, method,
        method == "POST" ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // On timeout the loop ends with the reply unfinished, which makes the result below false.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP response the attribute is empty and converts to 0, outside the 2xx range.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (answer)
        *answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return reply->isFinished() && status >= 200 && status < 300;
}

bool DevServerProcess::setFault(const QJsonObject &fault) {
    return admin("POST", "/__admin/faults", fault);
}

bool DevServerProcess::clearFaults() {
    return admin("DELETE", "/__admin/faults", {});
}

bool DevServerProcess::setTokenLifetime(int seconds) {
    return admin("POST", "/__admin/token-lifetime", QJsonObject{{"seconds", seconds}});
}

bool DevServerProcess::revokeSession(const QString &username) {
    return admin("POST", "/__admin/revoke", QJsonObject{{"username", username}});
}

// An empty array means either no recorded requests or a failed call.
QJsonArray DevServerProcess::requests() {
    QJsonObject answer;
    if (!admin("GET", "/__admin/requests", {}, &answer))
        return {};
    return answer.value("data").toArray();
}

QStringList DevServerProcess::requestLines() {
    QStringList lines;
    for (const QJsonValue &r : requests())
        lines << r["method"].toString() + QLatin1Char(' ') + r["path"].toString();
    return lines;
}

bool DevServerProcess::clearRequests() {
    return admin("DELETE", "/__admin/requests", {});
}

// A keyed HMAC-SHA256 of the UTF-8 text: equal secrets match within one test process, but values
// differ between runs, so do not store them as expected results.
QString DevServerProcess::fingerprint(const QString &secret) {
    return "sha256:" + QString::fromLatin1(QMessageAuthenticationCode::hash(
                                               secret.toUtf8(), fingerprintSalt(), QCryptographicHash::Sha256)
                                               .toHex());
}
