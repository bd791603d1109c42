/*
 * Presents a filtered list as a table by holding no cells of its own: it keeps column declarations
 * and asks them for text or numbers whenever a cell is read. Three numberings meet here: view
 * columns (mirrored when right to left), declared columns, and shown rows that must be turned into
 * source rows before a column's functions are called. Changes in the filter model are relayed as
 * this model's own signals, and sorting is handed back to the filter model. The filter model
 * pointer is used without a null check, so it must outlive every call.
 */
#include "list_table_model.h"

#include "core/localization/app_localizations.h"
#include "core/utils/csv_writer.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "list_screen_state.h"

namespace {
QString translatedKey(const QString &key) {
    return AppLocalizations::instance()->translate(key);
}
} // namespace

// The shift to local time comes before the date is taken: 23:30 UTC on 31 March shows as 1 April
// at UTC+2.
QString ListColumn::dayText(const QDateTime &time) {
    return time.isValid() ? DateFormatter::numericDay(time.toLocalTime().date()) : QString();
}

std::optional<double> ListColumn::timeValue(const QDateTime &time) {
    if (!time.isValid())
        return std::nullopt;
    // Milliseconds since the epoch don't depend on the time's zone, so times from different zones
    // compare correctly.
    return double(time.toMSecsSinceEpoch());
}

QString ListColumn::translated(const QString &key) {
    return key.isEmpty() ? QString() : translatedKey(key);
}

ListTableModel::ListTableModel(ListFilterModel *rows, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(rows) {
    // The shown rows change as the filter model's do; one column set spans them all. A list
    // without columns has no rows here.
    connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) {
                // The begin and end handlers test the same condition, so the calls stay paired as
                // long as the columns don't change between the two signals.
                if (hasColumns())
                    beginInsertRows({}, first, last);
            });
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this] {
        if (hasColumns())
            endInsertRows();
    });
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                if (hasColumns())
                    beginRemoveRows({}, first, last);
            });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (hasColumns())
            endRemoveRows();
    });
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(rows, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(rows, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { emit layoutAboutToBeChanged(); });
    connect(rows, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
    connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // One source row can feed several columns, so the full width is announced. Without
                // columns the right-hand index would be column -1.
                if (hasColumns())
                    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
            });
    connect(rows, &ListFilterModel::countChanged, this, &ListTableModel::countChanged);
}

void ListTableModel::setColumns(QList<ListColumn> columns, std::function<QString(int)> recordId) {
    // A reset is needed because rows appear or vanish along with the columns: rowCount() is 0
    // while there are none.
    beginResetModel();
    m_columns = std::move(columns);
    m_recordId = std::move(recordId);
    endResetModel();
    emit columnsChanged();
    // Texts and the order of translated columns follow the language (a list without columns
    // never reads the interface language: it may live without a window).
    connect(AppLocalizations::instance(), &AppLocalizations::languageChanged, this,
            &ListTableModel::onLanguageChanged, Qt::UniqueConnection);
}

void ListTableModel::onLanguageChanged() {
    // Sorting again comes first because translated texts may collate differently; the cells are
    // then announced in their new places.
    if (m_sortColumn >= 0)
        sortByDeclared(m_sortColumn, m_sortOrder);
    if (rowCount() > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit columnsChanged();
}

void ListTableModel::setRightToLeft(bool rightToLeft) {
    if (rightToLeft == m_rightToLeft)
        return;
    beginResetModel();
    m_rightToLeft = rightToLeft;
    endResetModel();
    emit columnsChanged();
    // The sort is stored by declared column and survives the flip, but its view position moves, so
    // sortedViewColumn must be read again.
    emit sortChanged();
}

// Unlike rowCount(), this counts the shown rows even when no columns are declared.
int ListTableModel::count() const {
    return m_rows->rowCount();
}

int ListTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || m_columns.isEmpty() ? 0 : m_rows->rowCount();
}

int ListTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Mirroring is its own inverse, so sortedViewColumn() uses this for the way back too. With 4
// columns right to left, view 0 is declared 3, and declared 3 is view 0.
int ListTableModel::declaredColumn(int viewColumn) const {
    if (viewColumn < 0 || viewColumn >= m_columns.size())
        return -1;
    return m_rightToLeft ? int(m_columns.size()) - 1 - viewColumn : viewColumn;
}

int ListTableModel::sourceRowOf(int row) const {
    return m_rows->sourceRow(row);
}

QString ListTableModel::text(int row, int column) const {
    const int source = sourceRowOf(row);
    // Calling an empty std::function throws, so a column without a text function yields an empty
    // cell instead.
    if (source < 0 || column < 0 || column >= m_columns.size() || !m_columns.at(column).text)
        return {};
    return m_columns.at(column).text(source);
}

QVariant ListTableModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        // text() expects a declared column, while the index carries a view column.
        return text(index.row(), declaredColumn(index.column()));
    case RowNameRole:
        return rowName(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> ListTableModel::roleNames() const {
    return {{Qt::DisplayRole, "display"}, {TextRole, "text"}, {RowNameRole, "rowName"}};
}

int ListTableModel::sortBy(int viewColumn, int keepRow) {
    const int column = declaredColumn(viewColumn);
    if (column < 0)
        return keepRow;
    // Only a second call on a column sorted ascending turns it descending; a third turns it
    // ascending again. After sorting is cleared m_sortColumn is -1, which no valid column equals,
    // so the next sort starts ascending.
    const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    // The source row is taken before sorting, since the shown row number may mean another record
    // afterwards; shownRow() then finds its new place.
    const int kept = sourceRowOf(keepRow);
    sortByDeclared(column, order);
    return kept < 0 ? -1 : m_rows->shownRow(kept);
}

void ListTableModel::sortByDeclared(int column, Qt::SortOrder order) {
    if (column < 0 || column >= m_columns.size()) {
        // m_sortOrder keeps its last value here; only the column marks the list as unsorted.
        m_sortColumn = -1;
        m_rows->sortRows({}, Qt::AscendingOrder);
    } else {
        m_sortColumn = column;
        m_sortOrder = order;
        const ListColumn &declared = m_columns.at(column);
        ListFilterModel::SortKey key;
        // Numbers take precedence over text, under which "10" would come before "9". The function
        // is copied, so the column keeps its own for later reads.
        if (declared.number)
            key.number = declared.number;
        else
            key.text = declared.text;
        m_rows->sortRows(std::move(key), order);
    }
    emit sortChanged();
}

QString ListTableModel::recordId(int row) const {
    const int source = sourceRowOf(row);
    return source < 0 || !m_recordId ? QString() : m_recordId(source);
}

QString ListTableModel::rowName(int row) const {
    QStringList parts;
    for (int column = 0; column < m_columns.size(); ++column) {
        if (!m_columns.at(column).key)
            continue;
        const QString part = text(row, column);
        // Empty parts are dropped so that no stray separator appears: "A", "" and "B" give "A, B".
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

QVariantList ListTableModel::viewColumns() const {
    QVariantList out;
    for (int view = 0; view < m_columns.size(); ++view) {
        const int column = declaredColumn(view);
        const ListColumn &declared = m_columns.at(column);
        // Titles are translated at each read, which is why a language change has to emit
        // columnsChanged.
        out.append(QVariantMap{{QStringLiteral("title"), translatedKey(declared.titleKey)},
                               {QStringLiteral("end"), declared.end},
                               {QStringLiteral("ltr"), declared.ltr},
                               {QStringLiteral("share"), declared.share}});
    }
    return out;
}

QByteArray ListTableModel::csv() const {
    QStringList header;
    QList<bool> numbers;
    for (const ListColumn &column : m_columns) {
        header.append(translatedKey(column.titleKey));
        // The flag is set per column from decimals alone, so it also covers cells that fall back
        // to text below.
        numbers.append(column.decimals >= 0);
    }
    QList<QStringList> rows;
    const int shown = m_rows->rowCount();
    rows.reserve(shown);
    for (int row = 0; row < shown; ++row) {
        const int source = sourceRowOf(row);
        QStringList cells;
        cells.reserve(m_columns.size());
        // Walks the declared order, as the header loop does, so cells line up with titles whatever
        // the view's direction.
        for (const ListColumn &column : m_columns) {
            if (column.decimals >= 0 && column.number) {
                const std::optional<double> value = column.number(source);
                // An amount not known (yet) is written as shown.
                cells.append(value ? NumberText::fixed(*value, column.decimals)
                                   : (column.text ? column.text(source) : QString()));
            } else {
                cells.append(column.text ? column.text(source) : QString());
            }
        }
        rows.append(cells);
    }
    return CsvWriter::table(header, rows, numbers);
}
