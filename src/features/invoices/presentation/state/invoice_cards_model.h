#pragma once

#include "features/invoices/domain/entities/invoice.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The invoice cards of the list screen: every loaded invoice, in the list's order. The screen
// shows them through the list state's `items`, narrowed by the search.
class InvoiceCardsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("InvoiceCardsModel belongs to an InvoicesList")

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
        NotSentRole, // made on this computer and not sent yet
    };
    Q_ENUM(Role)

    explicit InvoiceCardsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setInvoices(QList<Invoice> invoices);
    void appendInvoices(const QList<Invoice> &invoices);
    const QList<Invoice> &invoices() const { return m_all; }

    // The search rule: the invoice number contains `search`, both folded by foldForSearch; every
    // number matches an empty search. Customer names are not searched; blanks are kept.
    static bool matches(const QString &number, const QString &search);
    // The badge kind of a status: "paid" success, "draft" neutral, anything else info.
    static int statusKind(const QString &status);

private:
    QList<Invoice> m_all;
};
