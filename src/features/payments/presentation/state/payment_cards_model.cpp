/*
 * Serves payments to item views, one row each, working out every role from the stored payment when
 * it is asked for. The list is either replaced whole, which resets the views, or extended at its
 * end, which leaves the existing rows alone.
 */
#include "payment_cards_model.h"

#include "core/utils/formatters.h"
#include "core/utils/provisional_number.h"

PaymentCardsModel::PaymentCardsModel(QObject *parent)
    : QAbstractListModel(parent) {}

int PaymentCardsModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_payments.size());
}

QVariant PaymentCardsModel::data(const QModelIndex &index, int role) const {
    // An invalid index, a row past the end or another model's index stops here, so at() below
    // stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Payment &payment = m_payments.at(index.row());
    switch (role) {
    case IdRole:
        return payment.id;
    case PaymentNumberRole:
        return payment.paymentNumber;
    case ReceivedRole:
        return payment.isReceived();
    case CounterpartyRole:
        return counterparty(payment);
    case DateTextRole:
        return DateFormatter::formatDate(payment.date.toLocalTime());
    case AmountRole:
        return payment.amount;
    case AmountTextRole:
        return CurrencyFormatter::format(payment.amount);
    case NotSentRole:
        return ProvisionalNumber::isProvisional(payment.paymentNumber);
    default:
        return {};
    }
}

QHash<int, QByteArray> PaymentCardsModel::roleNames() const {
    return {
        {IdRole, "paymentId"},          {PaymentNumberRole, "paymentNumber"},
        {ReceivedRole, "received"},     {CounterpartyRole, "counterparty"},
        {DateTextRole, "dateText"},     {AmountRole, "amount"},
        {AmountTextRole, "amountText"}, {NotSentRole, "notSent"},
    };
}

void PaymentCardsModel::setPayments(QList<Payment> payments) {
    beginResetModel();
    m_payments = std::move(payments);
    endResetModel();
}

void PaymentCardsModel::appendPayments(const QList<Payment> &payments) {
    // An empty page would announce a last row before the first, which beginInsertRows does not
    // allow.
    if (payments.isEmpty())
        return;
    // Views must be told before the list grows, with both ends inclusive: 20 payments held and 5
    // new ones announce rows 20 to 24.
    beginInsertRows({}, int(m_payments.size()), int(m_payments.size() + payments.size() - 1));
    m_payments.append(payments);
    endInsertRows();
}

QString PaymentCardsModel::counterparty(const Payment &payment) {
    const std::optional<QString> &name = payment.isReceived() ? payment.customerName : payment.supplierName;
    return name.value_or(QString());
}
