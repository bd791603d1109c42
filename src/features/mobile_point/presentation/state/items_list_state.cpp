#include "items_list_state.h"

#include "core/errors/app_exception.h"
#include "core/utils/number_text.h"
#include "data/loaders/test_data_loader.h"

#include <QPointer>

int ItemListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ItemModel &item = m_items.at(index.row());
    switch (role) {
    case ItmIdRole:
        return item.itmID();
    case ItmBarcodeRole:
        return item.itmBarcode();
    case ItmNameRole:
        return item.itmName();
    case ItmRemarksRole:
        return item.itmRemarks().value_or(QString());
    case HasRemarksRole:
        return item.itmRemarks().has_value();
    case HasAttachmentsRole:
        return item.hasAttachments();
    case AttachmentFileNameRole:
        return item.itmAttFileName().value_or(QString());
    case StockTextRole:
        return NumberText::fixed(item.itmQty(), 1) + QStringLiteral(" *");
    case StockLevelRole:
        return ItemsListState::stockLevel(item.itmQty());
    case PriceTextRole:
        return NumberText::fixed(item.itmPrice(), 2);
    case HasVatPriceRole:
        return ItemsListState::priceWithVat(item).has_value();
    case VatPriceTextRole: {
        const std::optional<double> price = ItemsListState::priceWithVat(item);
        return price ? NumberText::fixed(*price, 2) : QString();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ItemListModel::roleNames() const {
    return {{ItmIdRole, "itmId"},
            {ItmBarcodeRole, "itmBarcode"},
            {ItmNameRole, "itmName"},
            {ItmRemarksRole, "itmRemarks"},
            {HasRemarksRole, "hasRemarks"},
            {HasAttachmentsRole, "hasAttachments"},
            {AttachmentFileNameRole, "attachmentFileName"},
            {StockTextRole, "stockText"},
            {StockLevelRole, "stockLevel"},
            {PriceTextRole, "priceText"},
            {HasVatPriceRole, "hasVatPrice"},
            {VatPriceTextRole, "vatPriceText"}};
}

void ItemListModel::setItems(QList<ItemModel> items) {
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

ItemsListState::ItemsListState(QObject *parent)
    : SearchableListState(parent) {}

QList<ItemModel> ItemsListState::filter(const QList<ItemModel> &items, const QString &query) {
    if (query.isEmpty())
        return items;
    const QString q = query.toLower();
    QList<ItemModel> shown;
    for (const ItemModel &item : items) {
        if (item.itmID().toLower().contains(q) || item.itmBarcode().toLower().contains(q) ||
            item.itmName().toLower().contains(q) ||
            (item.itmRemarks() && item.itmRemarks()->toLower().contains(q)))
            shown.append(item);
    }
    return shown;
}

QString ItemsListState::stockLevel(double quantity) {
    if (quantity > 10)
        return QStringLiteral("success");
    if (quantity > 0)
        return QStringLiteral("warning");
    return QStringLiteral("error");
}

std::optional<double> ItemsListState::priceWithVat(const ItemModel &item) {
    if (!item.itmVATPctg() || !(*item.itmVATPctg() > 0))
        return std::nullopt;
    return item.itmPrice() * (1 + *item.itmVATPctg() / 100);
}

void ItemsListState::applyFilter() {
    m_model.setItems(filter(m_loaded, searchQuery()));
}

void ItemsListState::loadItems() {
    load();
}

QCoro::Task<> ItemsListState::load() {
    QPointer<ItemsListState> self(this);
    beginLoad();
    QList<ItemModel> items;
    QString error;
    try {
        items = co_await TestDataLoader::loadItems();
    } catch (const std::exception &) {
        error = loadErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_loaded = std::move(items);
    finishLoad(error);
}
