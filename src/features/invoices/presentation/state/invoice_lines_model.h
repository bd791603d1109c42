#pragma once

#include "data/models/invoice_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The lines of the invoice editor, in order, each with the catalogue entry its drop-down shows
// (an index into the editor's catalogue, -1 for none). A removed line takes its choice with it,
// so every remaining line keeps its own. A line of a catalogue item knows the item's stock: one
// that sells more than that is flagged (`overStock`), which warns and never stops a save.
class InvoiceLinesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The lines belong to an InvoiceEditor")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        LineIdRole = Qt::UserRole + 1,
        DescriptionRole,
        QuantityRole,
        UnitPriceRole,
        TotalRole,
        CatalogIndexRole,
        // The quantity is above the item's stock.
        OverStockRole,
        // The item's stock as a decimal text ("0.25", "-2"), empty for a line of no item.
        StockTextRole,
    };
    Q_ENUM(Role)

    struct Line {
        InvoiceItem item;
        int catalogIndex = -1;
        // The catalogue item's stock (`ItmQty`) when the line is one.
        std::optional<double> stock = std::nullopt;

        bool overStock() const { return stock && item.quantity > *stock; }
    };

    explicit InvoiceLinesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_lines.size()); }
    const QList<Line> &lines() const { return m_lines; }
    QList<InvoiceItem> items() const;

    void append(const InvoiceItem &item);
    void append(const Line &line);
    // All lines at once (a form filled from an invoice).
    void reset(QList<Line> lines);
    void remove(int row);
    // Replaces the line at `row`; `catalogIndex` stays unless given.
    void replace(int row, const InvoiceItem &item, std::optional<int> catalogIndex = std::nullopt);
    void replace(int row, const Line &line);
    // The first line of the catalogue entry `catalogIndex`, or -1.
    int rowOf(int catalogIndex) const;

signals:
    void countChanged();
    // Any line was added, removed or changed (the sums follow).
    void linesChanged();

private:
    QList<Line> m_lines;
};
