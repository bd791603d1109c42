#pragma once

#include "features/settings/data/seller_profile.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PreferenceStore;

// The Seller card's state: the stored seller name and VAT registration number, read when the
// card is created, and Save, which checks what was typed and stores it. Errors are localization
// keys (empty when the field passed); the outcome of a save shows as a transient message.
class SellerSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name NOTIFY storedChanged)
    Q_PROPERTY(QString vatNumber READ vatNumber NOTIFY storedChanged)
    // Both stored: invoice documents carry the tax QR code.
    Q_PROPERTY(bool complete READ complete NOTIFY storedChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY storedChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    Q_PROPERTY(QString vatNumberError READ vatNumberError NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit SellerSettings(QObject *parent = nullptr);

    QString name() const { return m_stored.name; }
    QString vatNumber() const { return m_stored.vatNumber; }
    bool complete() const { return m_stored.complete(); }
    bool loaded() const { return m_loaded; }
    QString nameError() const { return m_checks.name; }
    QString vatNumberError() const { return m_checks.vatNumber; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void save(const QString &name, const QString &vatNumber);
    // Finishes with true when the values passed the checks and were stored.
    QCoro::Task<bool> submit(QString name, QString vatNumber);
    QCoro::Task<> load();

signals:
    void storedChanged();
    void errorsChanged();
    void busyChanged();
    // Stored; the fields show the kept (normalised) values.
    void saved();

private:
    void setBusy(bool busy);
    void setChecks(const SellerProfile::Checks &checks);

    PreferenceStore *m_store;
    SellerProfile m_stored;
    SellerProfile::Checks m_checks;
    bool m_loaded = false;
    bool m_busy = false;
};
