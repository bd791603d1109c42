#pragma once

#include "data/models/customer_model.h"
#include "presentation/list_screen_state.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The loaded customer cards, in loaded order.
class CustomerListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        CustIdRole = Qt::UserRole + 1,
        CustNameRole,
        CustPhonesRole,
        CustAddressRole,
        CustRemarksRole,
        HasRemarksRole,
        BalanceTextRole,       // two decimals, without the currency
        BalanceNegativeRole,   // red badge
        StatementLocationRole, // the route of the customer's statement
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCustomers(QList<CustomerModel> customers);
    void appendCustomers(const QList<CustomerModel> &customers);
    const QList<CustomerModel> &customers() const { return m_customers; }

private:
    QList<CustomerModel> m_customers;
};

// State of the customers list screen: loads the customers on the first show and on retry, and
// shows those matching the search text (applied 250 ms after the last keystroke).
class CustomersListState : public ListScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Local time of the last change, for the title bar.
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)

public:
    static constexpr int kDebounceMs = 250;

    explicit CustomersListState(QObject *parent = nullptr);

    QString clockText() const { return m_clockText; }
    // The loaded customers, unfiltered (the source of `items`).
    CustomerListModel *customers() { return &m_model; }

    // Whether the customer's number, name, address or remarks contain `query` (case-insensitive,
    // not trimmed); every customer matches an empty query. Telephones and codes are not searched.
    static bool matches(const CustomerModel &customer, const QString &query);
    // The customers that match `query`, in their order.
    static QList<CustomerModel> filter(const QList<CustomerModel> &customers, const QString &query);

signals:
    void clockTextChanged();

protected:
    bool acceptsRow(int sourceRow, const QString &search) const override;
    QCoro::Task<Result<ListPage>> fetch(int page) override;
    void showPage(int page, const ListPage &fetched, const QList<bool> &fresh) override;
    void clearRows() override;
    QString keptName() const override { return QStringLiteral("customers"); }
    QStringList keptRows() const override;
    KeptReader keptReader() const override { return &keptPage; }

public:
    // The kept rows as a page (the invoice editor reads them too while offline).
    static ListPage keptPage(const QStringList &rows);

private:
    void touch();

    CustomerListModel m_model;
    QString m_clockText;
};
