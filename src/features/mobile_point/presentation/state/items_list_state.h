#pragma once

#include "data/models/item_model.h"
#include "searchable_list_state.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The item cards shown, in loaded order.
class ItemListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        ItmIdRole = Qt::UserRole + 1,
        ItmBarcodeRole,
        ItmNameRole,
        ItmRemarksRole,
        HasRemarksRole,
        HasAttachmentsRole,
        AttachmentFileNameRole,
        StockTextRole,  // one decimal and " *"
        StockLevelRole, // "success" (above 10), "warning" (above 0 up to 10) or "error"
        PriceTextRole,  // two decimals, without the currency
        HasVatPriceRole,
        VatPriceTextRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setItems(QList<ItemModel> items);
    const QList<ItemModel> &items() const { return m_items; }

private:
    QList<ItemModel> m_items;
};

// State of the items list screen: loads the catalogue once (and on retry) and filters it by the
// search text in force.
class ItemsListState : public SearchableListState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ItemListModel *items READ items CONSTANT)
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY changed)

public:
    explicit ItemsListState(QObject *parent = nullptr);

    ItemListModel *items() { return &m_model; }

    Q_INVOKABLE void loadItems();

    // Items whose code, bar code, name or remarks contain `query` (case-insensitive, not
    // trimmed); all of them for an empty query.
    static QList<ItemModel> filter(const QList<ItemModel> &items, const QString &query);
    static QString stockLevel(double quantity);
    // The price including VAT, only for a VAT rate above 0.
    static std::optional<double> priceWithVat(const ItemModel &item);

protected:
    void applyFilter() override;
    int loadedCount() const override { return int(m_loaded.size()); }
    int shownCount() const override { return m_model.rowCount(); }

private:
    QCoro::Task<> load();

    QList<ItemModel> m_loaded;
    ItemListModel m_model;
};
