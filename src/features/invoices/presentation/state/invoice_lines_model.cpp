/*
 * Holds the invoice's lines in a flat list and shows them to views role by role. Every change goes
 * through append, reset, remove or replace, which edit `m_lines`, notify attached views and then
 * emit `linesChanged`. `countChanged` comes just before it when rows are added, removed or reset,
 * but not on a replace.
 */
#include "invoice_lines_model.h"

#include <QLocale>

InvoiceLinesModel::InvoiceLinesModel(QObject *parent)
    : QAbstractListModel(parent) {}

int InvoiceLinesModel::rowCount(const QModelIndex &parent) const {
    // Lines have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant InvoiceLinesModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Line &line = m_lines.at(index.row());
    switch (role) {
    case LineIdRole:
        return line.item.id;
    case DescriptionRole:
        return line.item.description;
    case QuantityRole:
        return line.item.quantity;
    case UnitPriceRole:
        return line.item.unitPrice;
    case TotalRole:
        return line.item.total;
    case CatalogIndexRole:
        return line.catalogIndex;
    case OverStockRole:
        return line.overStock();
    case StockTextRole:
        // Shortest digits that read back as the same number: 2.5 gives "2.5", 3.0 gives "3".
        // Without a stock figure the text is empty.
        return line.stock ? QString::number(*line.stock, 'f', QLocale::FloatingPointShortest) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceLinesModel::roleNames() const {
    return {{LineIdRole, "lineId"},       {DescriptionRole, "description"},
            {QuantityRole, "quantity"},   {UnitPriceRole, "unitPrice"},
            {TotalRole, "lineTotal"},     {CatalogIndexRole, "catalogIndex"},
            {OverStockRole, "overStock"}, {StockTextRole, "stockText"}};
}

QList<InvoiceItem> InvoiceLinesModel::items() const {
    QList<InvoiceItem> out;
    out.reserve(m_lines.size());
    for (const Line &line : m_lines)
        out.append(line.item);
    return out;
}

void InvoiceLinesModel::append(const InvoiceItem &item) {
    // -1 marks a line tied to no catalogue item.
    append(Line{item, -1});
}

void InvoiceLinesModel::append(const Line &line) {
    // The size before the insert is the new row: with 3 lines, row 3.
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
    emit countChanged();
    emit linesChanged();
}

void InvoiceLinesModel::reset(QList<Line> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
    emit countChanged();
    emit linesChanged();
}

void InvoiceLinesModel::remove(int row) {
    // Checked before `beginRemoveRows`, since views must not be told of a removal that doesn't
    // happen.
    if (row < 0 || row >= m_lines.size())
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
    emit countChanged();
    emit linesChanged();
}

void InvoiceLinesModel::replace(int row, const InvoiceItem &item, std::optional<int> catalogIndex) {
    if (row < 0 || row >= m_lines.size())
        return;
    Line &line = m_lines[row];
    line.item = item;
    // Without a `catalogIndex` the line keeps its present one; its stock stays as it was either
    // way. The overload below replaces the whole line.
    if (catalogIndex)
        line.catalogIndex = *catalogIndex;
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
    emit linesChanged();
}

void InvoiceLinesModel::replace(int row, const Line &line) {
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines[row] = line;
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
    emit linesChanged();
}

// The first match wins when several lines share an index; -1 means none was found.
int InvoiceLinesModel::rowOf(int catalogIndex) const {
    for (qsizetype row = 0; row < m_lines.size(); ++row) {
        if (m_lines.at(row).catalogIndex == catalogIndex)
            return int(row);
    }
    return -1;
}
