#pragma once

#include "features/invoices/domain/entities/invoice.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The invoice cards of the list screen: the list state's invoices narrowed by the search text
// (invoice number only, case-insensitive, untrimmed), in the list's order.
class InvoiceCardsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("InvoiceCardsModel belongs to an InvoicesList")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY countChanged)
    // The text key of the empty view: "no_invoices" when there are no invoices at all,
    // "no_results" when the search leaves none.
    Q_PROPERTY(QString emptyMessageKey READ emptyMessageKey NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        InvoiceNumberRole,
        CustomerNameRole,
        DateRole,
        TotalRole,
        StatusRole,
        StatusKindRole, // StatusChipType.Kind of the badge
        IsDraftRole,
    };
    Q_ENUM(Role)

    explicit InvoiceCardsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setInvoices(QList<Invoice> invoices);
    const QList<Invoice> &invoices() const { return m_all; }
    QString searchText() const { return m_search; }
    void setSearchText(const QString &text);
    int count() const { return int(m_shown.size()); }
    int totalCount() const { return int(m_all.size()); }
    QString emptyMessageKey() const;
    Q_INVOKABLE QString idAt(int row) const;

    // Positions in `lowerNumbers` (lower-cased invoice numbers) that contain `search` lower-cased;
    // all of them when `search` is empty.
    static QList<qsizetype> filter(const QStringList &lowerNumbers, const QString &search);
    // The badge kind of a status: "paid" success, "draft" neutral, anything else info.
    static int statusKind(const QString &status);

signals:
    void searchTextChanged();
    void countChanged();

private:
    void refilter();

    QList<Invoice> m_all;
    QStringList m_lowerNumbers;
    QList<qsizetype> m_shown;
    QString m_search;
};
