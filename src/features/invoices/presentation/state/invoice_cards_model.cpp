/*
 * Keeps the loaded invoices in a flat list and offers their fields to QML under role names. Some
 * roles are worked out from the status or the number on each request, so they need no upkeep of
 * their own. Changes go through setInvoices() or appendInvoices(), which tell attached views
 * before and after touching the list.
 */
#include "invoice_cards_model.h"

#include "core/theme/status_chip_colors.h"
#include "core/utils/provisional_number.h"
#include "core/utils/search_folding.h"

InvoiceCardsModel::InvoiceCardsModel(QObject *parent)
    : QAbstractListModel(parent) {}

int InvoiceCardsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_all.size());
}

QVariant InvoiceCardsModel::data(const QModelIndex &index, int role) const {
    // Also turns away a row beyond the end, so at() below is reached only with an existing one.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Invoice &invoice = m_all.at(index.row());
    switch (role) {
    case IdRole:
        return invoice.id;
    case Qt::DisplayRole:
    case InvoiceNumberRole:
        return invoice.invoiceNumber;
    case CustomerNameRole:
        return invoice.customerName;
    case DateRole:
        return invoice.date;
    case TotalRole:
        return invoice.total;
    case StatusRole:
        return invoice.status;
    case StatusKindRole:
        return statusKind(invoice.status);
    case IsDraftRole:
        return invoice.status == QLatin1String("draft");
    case NotSentRole:
        return ProvisionalNumber::isProvisional(invoice.invoiceNumber);
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceCardsModel::roleNames() const {
    return {{IdRole, "invoiceId"},
            {InvoiceNumberRole, "invoiceNumber"},
            {CustomerNameRole, "customerName"},
            {DateRole, "date"},
            {TotalRole, "total"},
            {StatusRole, "status"},
            {StatusKindRole, "statusKind"},
            {IsDraftRole, "isDraft"},
            {NotSentRole, "notSent"}};
}

// A reset makes views rebuild their cards; use appendInvoices() to add a page and keep the
// existing ones.
void InvoiceCardsModel::setInvoices(QList<Invoice> invoices) {
    beginResetModel();
    m_all = std::move(invoices);
    endResetModel();
}

void InvoiceCardsModel::appendInvoices(const QList<Invoice> &invoices) {
    // With nothing to add, the last row below would come before the first, which beginInsertRows()
    // does not accept.
    if (invoices.isEmpty())
        return;
    // Both ends are inclusive: 5 invoices added to 20 become rows 20 to 24.
    beginInsertRows({}, int(m_all.size()), int(m_all.size() + invoices.size() - 1));
    m_all.append(invoices);
    endInsertRows();
}

bool InvoiceCardsModel::matches(const QString &number, const QString &search) {
    return FoldedSearch(search).matches(SearchKey{foldForSearch(number), {}});
}

int InvoiceCardsModel::statusKind(const QString &status) {
    if (status == QLatin1String("paid"))
        return StatusChipType::Success;
    if (status == QLatin1String("draft"))
        return StatusChipType::Neutral;
    return StatusChipType::Info;
}
