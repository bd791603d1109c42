#pragma once

#include <QString>
#include <exception>

// A plain error raised inside the data layer. Its textual form is "Exception: " followed by the
// message, which is what the failure mapping and the screens show.
class AppException : public std::exception {
public:
    explicit AppException(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8()) {}

    const QString &message() const { return m_message; }
    virtual QString toString() const { return QStringLiteral("Exception: ") + m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A plain error whose cause is that the back end could not be reached: isConnectionError
// recognises it whatever its message says.
class UnreachableException : public AppException {
public:
    using AppException::AppException;
};

// A failure of the operating system's secret store, passed to callers unchanged.
class SecureStorageException : public AppException {
public:
    SecureStorageException(int code, QString message)
        : AppException(std::move(message))
        , m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};
