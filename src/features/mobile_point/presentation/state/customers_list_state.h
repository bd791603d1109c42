#pragma once

#include "data/models/customer_model.h"
#include "searchable_list_state.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The customer cards shown, in loaded order.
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
        BalanceTextRole,     // two decimals, without the currency
        BalanceNegativeRole, // red badge
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCustomers(QList<CustomerModel> customers);
    const QList<CustomerModel> &customers() const { return m_customers; }

private:
    QList<CustomerModel> m_customers;
};

// State of the customers list screen: loads the customers once (and on retry) and filters them
// by the search text in force.
class CustomersListState : public SearchableListState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CustomerListModel *customers READ customers CONSTANT)
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY changed)

public:
    explicit CustomersListState(QObject *parent = nullptr);

    CustomerListModel *customers() { return &m_model; }

    Q_INVOKABLE void loadCustomers();
    // The location of the statement of the customer at `row` of the shown list.
    Q_INVOKABLE QString statementLocation(int row) const;

    // Customers whose number, name, address or remarks contain `query` (case-insensitive, not
    // trimmed); all of them for an empty query. Telephones and codes are not searched.
    static QList<CustomerModel> filter(const QList<CustomerModel> &customers, const QString &query);

protected:
    void applyFilter() override;
    int loadedCount() const override { return int(m_loaded.size()); }
    int shownCount() const override { return m_model.rowCount(); }

private:
    QCoro::Task<> load();

    QList<CustomerModel> m_loaded;
    CustomerListModel m_model;
};
