#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class ListFilterModel;

// One column of a list's table, as the list declares it: the header's text key, the shown text
// of a source row, and how the column sorts and is written out. A column with `number` sorts by
// that value (dates as their time), else by its text in the interface language's collation.
struct ListColumn {
    QString titleKey;
    std::function<QString(int sourceRow)> text;
    // The value a numeric column sorts by; nothing sorts first.
    std::function<std::optional<double>(int sourceRow)> number = {};
    // Written to CSV as this many decimals of `number` (an amount); -1: as the shown text.
    int decimals = -1;
    // Share of the table's width.
    double share = 1;
    // Aligned to the end (amounts), and isolated left to right (amounts, codes, telephones).
    bool end = false;
    bool ltr = false;
    // Part of the row's name for assistive technology.
    bool key = false;

    // What columns of records show: the local calendar day of a time and the time as a number
    // to sort by (nothing when invalid), and a key's text in the interface language ("" stays).
    static QString dayText(const QDateTime &time);
    static std::optional<double> timeValue(const QDateTime &time);
    static QString translated(const QString &key);
};

// A list's shown rows as a table for TableView: the rows of its ListFilterModel (search and
// filters applied), one column per declared ListColumn. Right to left the columns come in the
// reverse order (`rightToLeft`); column numbers of `sortBy` and `columns` are in the view's order.
// The rows are sorted by the filter model, so cards, table and export show one order.
class ListTableModel : public QAbstractTableModel {
    Q_OBJECT
    QML_ANONYMOUS
    // Per view column: title, end, ltr, share.
    Q_PROPERTY(QVariantList columns READ viewColumns NOTIFY columnsChanged)
    // The view column the rows are sorted by (-1: the back end's order), and in which order.
    Q_PROPERTY(int sortedViewColumn READ sortedViewColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortedAscending READ sortedAscending NOTIFY sortChanged)
    Q_PROPERTY(bool hasColumns READ hasColumns NOTIFY columnsChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY columnsChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, RowNameRole };

    explicit ListTableModel(ListFilterModel *rows, QObject *parent = nullptr);

    void setColumns(QList<ListColumn> columns, std::function<QString(int sourceRow)> recordId);
    const QList<ListColumn> &declaredColumns() const { return m_columns; }
    bool hasColumns() const { return !m_columns.isEmpty(); }
    bool rightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool rightToLeft);
    int count() const;
    QVariantList viewColumns() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Sorts by the view column: ascending first, the other order when it is sorted already.
    // Answers where the row `keepRow` went (-1 for none).
    Q_INVOKABLE int sortBy(int viewColumn, int keepRow = -1);
    // Sorts by the declared column (-1: the back end's order).
    void sortByDeclared(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    int sortedViewColumn() const { return m_sortColumn < 0 ? -1 : declaredColumn(m_sortColumn); }
    bool sortedAscending() const { return m_sortOrder == Qt::AscendingOrder; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // The back end's id of a shown row ("" out of range), what opening it reads.
    Q_INVOKABLE QString recordId(int row) const;
    // The key columns' texts of a shown row, joined by commas.
    Q_INVOKABLE QString rowName(int row) const;
    // The text of a shown row's declared column.
    QString text(int row, int column) const;

    // The shown rows as CSV: the header in the interface language, the declared columns in
    // their order, amounts as plain numbers.
    QByteArray csv() const;

signals:
    void columnsChanged();
    void sortChanged();
    void countChanged();

private:
    void onLanguageChanged();
    int declaredColumn(int viewColumn) const;
    int sourceRowOf(int row) const;

    ListFilterModel *m_rows;
    QList<ListColumn> m_columns;
    std::function<QString(int)> m_recordId;
    bool m_rightToLeft = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
