#pragma once

#include "features/settings/data/document_language.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class PreferenceStore;

// The settings row "Document language": the stored choice, read when the row is created, and a
// new choice, shown at once and stored one write at a time (the latest choice last). A choice
// that cannot be stored goes back to the stored one with a message.
class DocumentLanguageSetting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "en", "ar" or "both".
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY languageChanged)

public:
    explicit DocumentLanguageSetting(QObject *parent = nullptr);

    QString language() const { return m_language; }
    bool loaded() const { return m_loaded; }

    // The choices in the order offered.
    Q_INVOKABLE static QStringList codes();
    // The localization key of a choice's name.
    Q_INVOKABLE static QString nameKey(const QString &code);

    Q_INVOKABLE void choose(const QString &code);
    // Finishes once the choice is stored (true) or refused (false).
    QCoro::Task<bool> chooseAndWait(QString code);
    QCoro::Task<> load();

signals:
    void languageChanged();

private:
    void show(const QString &code);

    PreferenceStore *m_store;
    QString m_language = DocumentLanguages::code(DocumentLanguage::English);
    QString m_stored = m_language; // what the store holds
    QString m_wanted = m_language; // the latest choice
    bool m_loaded = false;
    bool m_chosen = false;
    bool m_writing = false;
};
