#pragma once

#include "data/models/payment_model.h"
#include "presentation/screen_state.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// The state of the payment details screen: loads one payment by id (Loading, then Ready with
// the payment or Error with the failure's text and a retry), and deletes it.
class PaymentDetails : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The payment's id, from the route; set by the page before the first load.
    Q_PROPERTY(QString paymentId READ paymentId WRITE setPaymentId NOTIFY paymentIdChanged)
    // What the screen shows of the loaded payment (empty before): id, paymentNumber, received,
    // amountText ("12.50"), dateText ("5/1/2026", the local day), paymentMethod, status, and
    // customerName, supplierName, reference, bankAccount, checkNumber, notes only when present.
    Q_PROPERTY(QVariantMap payment READ paymentMap NOTIFY paymentChanged)
    Q_PROPERTY(bool hasPayment READ hasPayment NOTIFY paymentChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)

public:
    explicit PaymentDetails(QObject *parent = nullptr);

    QString paymentId() const { return m_paymentId; }
    void setPaymentId(const QString &id);
    QVariantMap paymentMap() const;
    bool hasPayment() const { return m_payment.has_value(); }
    const std::optional<PaymentModel> &payment() const { return m_payment; }
    bool deleting() const { return m_deleting; }

    // Deletes the shown payment at the back end. Success marks the payments list stale and
    // emits deleted(); failure emits deleteFailed(). Nothing reaches a screen that is gone.
    Q_INVOKABLE void deletePayment();
    QCoro::Task<bool> deletePaymentAndWait();

    // Day, month and year in plain numbers of the local calendar day: 5/1/2026.
    static QString dayText(const QDateTime &date);
    // Exactly two decimals: 12.5 gives "12.50".
    static QString amountText(double amount);
    static QVariantMap toMap(const PaymentModel &payment);

signals:
    void paymentIdChanged();
    void paymentChanged();
    void deletingChanged();
    void deleted();
    void deleteFailed(const QString &error);

protected:
    QCoro::Task<> load() override;

private:
    QString m_paymentId;
    std::optional<PaymentModel> m_payment;
    bool m_deleting = false;
};
