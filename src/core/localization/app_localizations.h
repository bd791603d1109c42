#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The texts of the interface in Arabic (default, right to left) and English (left to right).
// Every visible text is translate(key); a key missing from the table shows the key itself.
class AppLocalizations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(bool isRTL READ isRTL NOTIFY languageChanged)
    Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection NOTIFY languageChanged)
    // Bumped on every language change, so QML bindings that translate can depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY languageChanged)

public:
    static AppLocalizations *instance();
    static AppLocalizations *create(QQmlEngine *, QJSEngine *);

    QString languageCode() const { return m_language; }
    bool isRTL() const { return m_language == QLatin1String("ar"); }
    Qt::LayoutDirection layoutDirection() const { return isRTL() ? Qt::RightToLeft : Qt::LeftToRight; }
    int revision() const { return m_revision; }

    Q_INVOKABLE QString translate(const QString &key) const;
    // Switches the language of every screen ("ar" or "en"); other codes are ignored.
    Q_INVOKABLE void setLanguage(const QString &code);

signals:
    void languageChanged();

private:
    explicit AppLocalizations(QObject *parent = nullptr);

    QString m_language = QStringLiteral("ar");
    int m_revision = 0;
};
