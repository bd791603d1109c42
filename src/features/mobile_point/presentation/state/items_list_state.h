#pragma once

#include "data/models/item_model.h"
#include "presentation/list_screen_state.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The loaded item cards, in loaded order.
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
    void appendItems(const QList<ItemModel> &items);
    const QList<ItemModel> &items() const { return m_items; }

private:
    QList<ItemModel> m_items;
};

// State of the items list screen: loads the catalogue on the first show and on retry, and shows
// the items matching the search text (applied 250 ms after the last keystroke).
class ItemsListState : public ListScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Local time of the last change, for the title bar.
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)

public:
    static constexpr int kDebounceMs = 250;

    explicit ItemsListState(QObject *parent = nullptr);

    QString clockText() const { return m_clockText; }
    // The loaded items, unfiltered (the source of `items`).
    ItemListModel *catalogue() { return &m_model; }

    // Whether the item's code, bar code, name or remarks contain `query` (case-insensitive, not
    // trimmed); every item matches an empty query.
    static bool matches(const ItemModel &item, const QString &query);
    // The items that match `query`, in their order.
    static QList<ItemModel> filter(const QList<ItemModel> &items, const QString &query);
    static QString stockLevel(double quantity);
    // The price including VAT, only for a VAT rate above 0.
    static std::optional<double> priceWithVat(const ItemModel &item);

signals:
    void clockTextChanged();

protected:
    bool acceptsRow(int sourceRow, const QString &search) const override;
    QCoro::Task<Result<ListPage>> fetch(int page) override;
    void showPage(int page, const ListPage &fetched, const QList<bool> &fresh) override;
    void clearRows() override;
    QString keptName() const override { return QStringLiteral("items"); }
    QStringList keptRows() const override;
    KeptReader keptReader() const override { return &keptPage; }

public:
    // The kept rows as a page (the invoice editor reads them too while offline).
    static ListPage keptPage(const QStringList &rows);

private:
    void touch();

    ItemListModel m_model;
    QString m_clockText;
};
