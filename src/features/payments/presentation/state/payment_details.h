#pragma once

#include "data/models/payment_model.h"
#include "presentation/record_screen_state.h"

#include <QString>
#include <QVariantMap>
#include <optional>

// The state of the payment details screen: loads one payment by id (Loading, then Ready with
// the payment or Error with the failure's text and a retry), and deletes it.
class PaymentDetails : public RecordScreenState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PaymentDetails(QObject *parent = nullptr);

    // What the screen shows of the loaded payment (empty before): id, paymentNumber, received,
    // amountText ("12.50"), dateText ("5/1/2026", the local day), paymentMethod, status, and
    // customerName, supplierName, reference, bankAccount, checkNumber, notes, paysInvoice (the id of the
    // invoice it pays) only when present.
    QVariantMap record() const override { return m_payment ? toMap(*m_payment) : QVariantMap(); }
    bool hasRecord() const override { return m_payment.has_value(); }
    const std::optional<PaymentModel> &payment() const { return m_payment; }
    // Made on this computer and not sent yet: shown from the sync queue; deleting it removes its
    // queue entry only.
    bool unsent() const { return m_unsent; }

    // Exactly two decimals: 12.5 gives "12.50".
    static QString amountText(double amount);
    static QVariantMap toMap(const PaymentModel &payment);

protected:
    QCoro::Task<> load() override;
    std::optional<Removal> removal() override;
    void clearRecord() override {
        m_payment.reset();
        m_unsent = false;
    }

private:
    std::optional<PaymentModel> m_payment;
    bool m_unsent = false;
};
