#include "invoice_cards_model.h"

#include "core/theme/status_chip_colors.h"

InvoiceCardsModel::InvoiceCardsModel(QObject *parent)
    : QAbstractListModel(parent) {}

int InvoiceCardsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant InvoiceCardsModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Invoice &invoice = m_all.at(m_shown.at(index.row()));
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
            {IsDraftRole, "isDraft"}};
}

void InvoiceCardsModel::setInvoices(QList<Invoice> invoices) {
    m_all = std::move(invoices);
    m_lowerNumbers.clear();
    m_lowerNumbers.reserve(m_all.size());
    for (const Invoice &invoice : m_all)
        m_lowerNumbers.append(invoice.invoiceNumber.toLower());
    refilter();
}

void InvoiceCardsModel::setSearchText(const QString &text) {
    if (text == m_search)
        return;
    m_search = text;
    emit searchTextChanged();
    refilter();
}

QString InvoiceCardsModel::emptyMessageKey() const {
    return m_all.isEmpty() ? QStringLiteral("no_invoices") : QStringLiteral("no_results");
}

QString InvoiceCardsModel::idAt(int row) const {
    return row >= 0 && row < m_shown.size() ? m_all.at(m_shown.at(row)).id : QString();
}

QList<qsizetype> InvoiceCardsModel::filter(const QStringList &lowerNumbers, const QString &search) {
    QList<qsizetype> shown;
    shown.reserve(lowerNumbers.size());
    const QString needle = search.toLower();
    for (qsizetype i = 0; i < lowerNumbers.size(); ++i) {
        if (needle.isEmpty() || lowerNumbers.at(i).contains(needle))
            shown.append(i);
    }
    return shown;
}

int InvoiceCardsModel::statusKind(const QString &status) {
    if (status == QLatin1String("paid"))
        return StatusChipType::Success;
    if (status == QLatin1String("draft"))
        return StatusChipType::Neutral;
    return StatusChipType::Info;
}

void InvoiceCardsModel::refilter() {
    beginResetModel();
    m_shown = filter(m_lowerNumbers, m_search);
    endResetModel();
    // The empty view's key depends on the unfiltered count too.
    emit countChanged();
}
