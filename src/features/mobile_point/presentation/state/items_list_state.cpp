/*
 * Holds the loaded items as list rows and gives the list screen its search, stock filter and table
 * columns. A page arrives through fetch(), and showPage() writes its records into the model. Row
 * texts, filters, columns and keptRows() then all read them back through items(). A row number
 * passed to these is a position in that unfiltered list, not in what the screen shows. The text
 * and price rules are static, so the model's roles can use them without a state object.
 */
#include "items_list_state.h"

#include "core/utils/number_text.h"
#include "data/loaders/test_data_loader.h"
#include "point_clock.h"

// A valid parent is an item row, and the rows of a flat list have no children.
int ItemListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const {
    // An index of another model, or one past the end, gets an empty value here, before at() is
    // reached with a row it cannot serve.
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
    // This flag and the text role below both rest on priceWithVat(), so the flag is false exactly
    // when there is no price to write.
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
    // The list is swapped between the two reset calls, because views drop their indexes and row
    // counts on a reset and must not meet the new rows with the old ones.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

void ItemListModel::appendItems(const QList<ItemModel> &items) {
    // An empty page would give a last row before the first (5 rows held: 5 to 4), which is not a
    // range beginInsertRows() can take.
    if (items.isEmpty())
        return;
    // The last row is inclusive and both ends come from the size before the append: with 20 rows
    // held and 5 added, the range is 20 to 24.
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size() - 1));
    m_items.append(items);
    endInsertRows();
}

ItemsListState::ItemsListState(QObject *parent)
    : ListScreenState(parent, kDebounceMs)
    , m_model(this)
    , m_clockText(pointClockText(QDateTime::currentDateTime())) {
    setSourceModel(&m_model);
    declareColumns();
    setLoadingOnRetry(true);
    // The clock text is renewed by a phase change or a newly applied search, not by the passing of
    // time.
    connect(this, &ScreenState::phaseChanged, this, &ItemsListState::touch);
    connect(this, &ListScreenState::appliedSearchChanged, this, &ItemsListState::touch);
}

// The one place that decides which fields are searched, for matches(), filter() and the screen's
// own rows alike. The line breaks keep a query from matching across two fields: code "12" and bar
// code "345" do not answer to "1234". Missing remarks add nothing.
ListScreenState::RowSearchText ItemsListState::searchTextOf(const ItemModel &item) {
    return {item.itmID() + u'\n' + item.itmBarcode() + u'\n' + item.itmName() + u'\n' +
                item.itmRemarks().value_or(QString()),
            {}};
}

bool ItemsListState::matches(const ItemModel &item, const QString &query) {
    return FoldedSearch(query).matches(searchKeyOf(searchTextOf(item)));
}

QList<ItemModel> ItemsListState::filter(const QList<ItemModel> &items, const QString &query) {
    // The query is prepared once for the whole list; calling matches() for each item would prepare
    // it again every time.
    const FoldedSearch search(query);
    QList<ItemModel> shown;
    for (const ItemModel &item : items) {
        if (search.matches(searchKeyOf(searchTextOf(item))))
            shown.append(item);
    }
    return shown;
}

ListScreenState::RowSearchText ItemsListState::rowSearchText(int sourceRow) const {
    return searchTextOf(m_model.items().at(sourceRow));
}

// With the switch off every row passes; with it on, rows with a zero or negative quantity are
// hidden.
bool ItemsListState::filtersAccept(int sourceRow) const {
    return !m_inStockOnly || m_model.items().at(sourceRow).itmQty() > 0;
}

void ItemsListState::setInStockOnly(bool only) {
    if (only == m_inStockOnly)
        return;
    // The flag must be stored before ownFiltersChanged() is called, since filtersAccept() reads
    // it.
    m_inStockOnly = only;
    ownFiltersChanged();
}

// Both limits are exclusive: 10.5 is "success", exactly 10 is "warning", and 0 or a negative
// quantity is "error".
QString ItemsListState::stockLevel(double quantity) {
    if (quantity > 10)
        return QStringLiteral("success");
    if (quantity > 0)
        return QStringLiteral("warning");
    return QStringLiteral("error");
}

std::optional<double> ItemsListState::priceWithVat(const ItemModel &item) {
    // Written as "not above 0" so that a rate that is not a number is turned away along with zero
    // and negative ones.
    if (!item.itmVATPctg() || !(*item.itmVATPctg() > 0))
        return std::nullopt;
    // The rate is a percentage: a price of 200 at 15 gives 200 * 1.15 = 230. Nothing is rounded
    // here; the callers round when they make the text.
    return item.itmPrice() * (1 + *item.itmVATPctg() / 100);
}

QCoro::Task<Result<ListPage>> ItemsListState::fetch(int page) {
    TestDataLoader::Page<ItemModel> answered = co_await TestDataLoader::loadItemsPage(page);
    co_return ListPage(std::move(answered.records), std::move(answered.ids), answered.sent);
}

// Page 1 replaces the whole list, so a reload starts over, while a later page is inserted at the
// end and leaves the rows above it in place.
void ItemsListState::showPage(int page, const ListPage &fetched, const QList<bool> &fresh) {
    QList<ItemModel> kept = PageWalk::keep(fetched.records<ItemModel>(), fresh);
    if (page == 1)
        m_model.setItems(std::move(kept));
    else
        m_model.appendItems(kept);
}

void ItemsListState::clearRows() {
    m_model.setItems({});
}

QStringList ItemsListState::keptRows() const {
    return keptTexts(m_model.items());
}

// Reads back the texts that keptRows() wrote. It is static, so it can rely on nothing but the rows
// it is given.
ListPage ItemsListState::keptPage(const QStringList &rows) {
    QList<ItemModel> items = fromKeptTexts<ItemModel>(rows);
    QStringList ids;
    // The ids are collected before the items are moved away below, one for each item and in the
    // same order.
    for (const ItemModel &item : items)
        ids.append(item.itmID());
    return ListPage(std::move(items), std::move(ids));
}

void ItemsListState::touch() {
    m_clockText = pointClockText(QDateTime::currentDateTime());
    // Emitted even when the minute, and so the text, has not changed.
    emit clockTextChanged();
}

void ItemsListState::declareColumns() {
    // The column functions keep this accessor and read the model when they are called, so they
    // follow later pages and reloads but need this object to be alive. Without the spelled-out
    // reference type each call would copy the item.
    const auto at = [this](int row) -> const ItemModel & { return m_model.items().at(row); };
    const auto vatPrice = [at](int row) { return priceWithVat(at(row)); };
    setColumns(
        {
            {.titleKey = QStringLiteral("column_code"),
             .text = [at](int row) { return at(row).itmID(); },
             .ltr = true,
             .key = true},
            {.titleKey = QStringLiteral("barcode"),
             .text = [at](int row) { return at(row).itmBarcode(); },
             .share = 1.3,
             .ltr = true},
            {.titleKey = QStringLiteral("name"),
             .text = [at](int row) { return at(row).itmName(); },
             .share = 2.4,
             .key = true},
            {.titleKey = QStringLiteral("price"),
             .text = [at](int row) { return NumberText::fixed(at(row).itmPrice(), 2); },
             .number = [at](int row) { return std::optional<double>(at(row).itmPrice()); },
             .decimals = 2,
             .end = true,
             .ltr = true,
             .key = true},
            {.titleKey = QStringLiteral("price_with_vat"),
             .text =
                 [vatPrice](int row) {
                     const std::optional<double> price = vatPrice(row);
                     // An item without a VAT price leaves the cell empty, and `number` then gives
                     // no value either, rather than 0.
                     return price ? NumberText::fixed(*price, 2) : QString();
                 },
             .number = vatPrice,
             .decimals = 2,
             .end = true,
             .ltr = true},
            {.titleKey = QStringLiteral("stock"),
             .text = [at](int row) { return NumberText::fixed(at(row).itmQty(), 1); },
             .number = [at](int row) { return std::optional<double>(at(row).itmQty()); },
             .decimals = 1,
             .end = true,
             .ltr = true},
        },
        [at](int row) { return at(row).itmID(); });
}
