#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class PreferenceStore;

// A settings row that keeps one of a few choices as a preference text: the stored choice, read
// when the row is created, and a new choice, shown at once and stored one write at a time (the
// latest choice last). A choice that cannot be stored goes back to the stored one with a message.
class ChoiceSetting : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString choice READ choice NOTIFY choiceChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY choiceChanged)

public:
    QString choice() const { return m_choice; }
    bool loaded() const { return m_loaded; }

    Q_INVOKABLE void choose(const QString &code);
    // Finishes once the choice is stored (true) or refused (false).
    QCoro::Task<bool> chooseAndWait(QString code);
    QCoro::Task<> load();

signals:
    void choiceChanged();

protected:
    // `key`: the preference; `normalized` makes any text one of the choices (what nothing stored
    // or anything unknown stands for); `failedKey`: the message when a choice cannot be stored.
    ChoiceSetting(QString key, std::function<QString(const QString &)> normalized, QString failedKey,
                  QObject *parent);

private:
    void show(const QString &code);

    PreferenceStore *m_store;
    const QString m_key;
    const std::function<QString(const QString &)> m_normalized;
    const QString m_failedKey;
    QString m_choice;
    QString m_stored; // what the store holds
    QString m_wanted; // the latest choice
    bool m_loaded = false;
    bool m_chosen = false;
    bool m_writing = false;
};
