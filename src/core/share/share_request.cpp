#include "share_request.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJSEngine>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

ShareRequest::ShareRequest(QString filePath, QString text, QObject *parent)
    : QObject(parent)
    , m_filePath(std::move(filePath))
    , m_text(plainText(std::move(text))) {
    // Handed to QML through a signal: the sharing side owns it, never the JavaScript engine.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

ShareRequest::~ShareRequest() = default;

QString ShareRequest::plainText(QString text) {
    // Line breaks and other controls read as a blank; direction controls and other invisible
    // format characters go (an override would turn the words the user sees around).
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = u' ';
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return text;
}

QString ShareRequest::fileName() const {
    return QFileInfo(m_filePath).fileName();
}

bool ShareRequest::openWithDefault() const {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(m_filePath));
}

// Both values are percent-encoded before they enter the query, so a subject such as "A&B" travels
// as A%26B and does not start a new parameter.
QString ShareRequest::mailtoLink(const QString &subject, const QString &filePath) {
    QUrl url(QStringLiteral("mailto:"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    query.addQueryItem(QStringLiteral("attach"), QString::fromLatin1(QUrl::toPercentEncoding(
                                                     QUrl::fromLocalFile(filePath).toString())));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// True means a program was started or the link was accepted, not that a mail was written; an error
// inside a started xdg-email does not lead to the fallback.
bool ShareRequest::composeMail() const {
    // Arguments go to the program as they are; no shell reads them.
    const QString xdgEmail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!xdgEmail.isEmpty() && QProcess::startDetached(xdgEmail, {QStringLiteral("--subject"), m_text,
                                                                  QStringLiteral("--attach"), m_filePath}))
        return true;
    return QDesktopServices::openUrl(QUrl(mailtoLink(m_text, m_filePath), QUrl::StrictMode));
}

void ShareRequest::copyPath() const {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_filePath);
}

bool ShareRequest::showInFolder() const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(m_filePath).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only a file manager already registered on the session bus is asked. send() does not wait for
    // a reply, so a later failure of the call does not open the folder instead.
    if (bus.isConnected() && bus.interface() &&
        bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")).value() &&
        bus.send(call))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_filePath).absolutePath()));
}

// The first call wins; later ones schedule nothing, so finished is emitted once.
void ShareRequest::close() {
    if (m_closed)
        return;
    m_closed = true;
    QTimer::singleShot(0, this, [this] {
        // Set before the signal, so that a closed() started from now on returns at once.
        m_finished = true;
        emit finished();
    });
}

QCoro::Task<> ShareRequest::closed() {
    // Without this check, a caller arriving after the signal would wait for an emission that never
    // comes.
    if (!m_finished)
        co_await qCoro(this, &ShareRequest::finished);
}
