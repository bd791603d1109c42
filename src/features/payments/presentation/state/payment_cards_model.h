#pragma once

#include "features/payments/domain/entities/payment.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The loaded payments as the list screen's cards read them, in the back end's order.
class PaymentCardsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PaymentCardsModel belongs to a PaymentsList")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        PaymentNumberRole,
        ReceivedRole,
        CounterpartyRole, // the customer of a received payment, else the supplier; "" when absent
        DateTextRole,     // the local calendar day, as DateFormatter writes it
        AmountRole,
        AmountTextRole, // CurrencyFormatter's form
        NotSentRole,    // made on this computer and not sent yet
    };
    Q_ENUM(Role)

    explicit PaymentCardsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setPayments(QList<Payment> payments);
    void appendPayments(const QList<Payment> &payments);
    const QList<Payment> &payments() const { return m_payments; }

    static QString counterparty(const Payment &payment);

private:
    QList<Payment> m_payments;
};
