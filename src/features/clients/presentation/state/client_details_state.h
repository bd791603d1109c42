#pragma once

#include "data/models/client_model.h"
#include "presentation/record_screen_state.h"

#include <QVariantMap>
#include <optional>

// State of the client details screen ("/client-details/:id"): loads the client and dials it.
// A failed load shows the error with a retry; no stand-in client is ever shown. A client is not
// deleted here.
class ClientDetailsState : public RecordScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The letter of the header's disc: the name's first unit in upper case, "?" when empty.
    Q_PROPERTY(QString initial READ initial NOTIFY recordChanged)
    // True while a call is being handed to the desktop.
    Q_PROPERTY(bool calling READ calling NOTIFY callingChanged)

public:
    explicit ClientDetailsState(QObject *parent = nullptr);

    // The client's fields by JSON-free names (id, name, phoneNumber, email, address, city,
    // company, totalPurchases, outstandingBalance, lastPurchaseText, notes); absent ones are
    // left out. Empty before the first successful load.
    QVariantMap record() const override;
    bool hasRecord() const override { return m_client.has_value(); }
    QString initial() const;
    bool calling() const { return m_calling; }
    const std::optional<ClientModel> &model() const { return m_client; }

    // Dials the number through the desktop's "tel" handler; "cannot_make_call" when there is none.
    Q_INVOKABLE void makePhoneCall(const QString &phoneNumber);
    QCoro::Task<> makePhoneCallAndWait(QString phoneNumber);

    // The number as dialled: every character that is neither an ASCII digit nor "+" removed.
    static QString dialText(const QString &phoneNumber);
    static QString initialOf(const QString &name);

signals:
    void callingChanged();

protected:
    QCoro::Task<> load() override;
    void clearRecord() override { m_client.reset(); }

private:
    std::optional<ClientModel> m_client;
    bool m_calling = false;
};
