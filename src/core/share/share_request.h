#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The desktop's way to hand one file on: the share dialog (presentation/ShareDialog.qml) offers
// the file through these verbs and closes the request when it closes. Whoever asked for the share
// awaits closed(); the request completes whatever the user chose.
class ShareRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the action that shares")
    Q_PROPERTY(QString filePath READ filePath CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    // `text` (the mail's subject, the dialog's line) is kept as plainText() of it.
    ShareRequest(QString filePath, QString text, QObject *parent = nullptr);
    ~ShareRequest() override;

    QString filePath() const { return m_filePath; }
    QString fileName() const;
    QString text() const { return m_text; }

    // Opens the file with the desktop's default application for its type.
    Q_INVOKABLE bool openWithDefault() const;
    // A new e-mail with the text as its subject and the file attached: through xdg-email when the
    // desktop has it, else a mailto link (attachment where the mail program honours it).
    Q_INVOKABLE bool composeMail() const;
    // The file's path on the clipboard.
    Q_INVOKABLE void copyPath() const;
    // The file selected in the file manager, or at least its folder opened.
    Q_INVOKABLE bool showInFolder() const;
    // The dialog closed: the share completes (on the next turn of the event loop, so the awaiting
    // side never resumes inside the dialog's teardown).
    Q_INVOKABLE void close();

    bool isClosed() const { return m_closed; }
    // Ends when close() has been called.
    QCoro::Task<> closed();

    // The text without control, direction or other format characters (controls become blanks).
    static QString plainText(QString text);
    // The mailto link offered when xdg-email is missing.
    static QString mailtoLink(const QString &subject, const QString &filePath);

signals:
    void finished();

private:
    QString m_filePath;
    QString m_text;
    bool m_closed = false;
    bool m_finished = false;
};
