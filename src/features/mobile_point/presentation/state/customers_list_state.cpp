#include "customers_list_state.h"

#include "core/errors/app_exception.h"
#include "core/utils/number_text.h"
#include "data/loaders/test_data_loader.h"

#include <QPointer>

int CustomerListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_customers.size());
}

QVariant CustomerListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CustomerModel &c = m_customers.at(index.row());
    switch (role) {
    case CustIdRole:
        return QString::number(c.custID());
    case CustNameRole:
        return c.custName();
    case CustPhonesRole:
        return c.custPhones();
    case CustAddressRole:
        return c.custAddress();
    case CustRemarksRole:
        return c.custRemarks().value_or(QString());
    case HasRemarksRole:
        return c.custRemarks().has_value();
    case BalanceTextRole:
        return NumberText::fixed(c.custBalance(), 2);
    case BalanceNegativeRole:
        return c.custBalance() < 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomerListModel::roleNames() const {
    return {{CustIdRole, "custId"},           {CustNameRole, "custName"},
            {CustPhonesRole, "custPhones"},   {CustAddressRole, "custAddress"},
            {CustRemarksRole, "custRemarks"}, {HasRemarksRole, "hasRemarks"},
            {BalanceTextRole, "balanceText"}, {BalanceNegativeRole, "balanceNegative"}};
}

void CustomerListModel::setCustomers(QList<CustomerModel> customers) {
    beginResetModel();
    m_customers = std::move(customers);
    endResetModel();
}

CustomersListState::CustomersListState(QObject *parent)
    : SearchableListState(parent) {}

QList<CustomerModel> CustomersListState::filter(const QList<CustomerModel> &customers, const QString &query) {
    if (query.isEmpty())
        return customers;
    const QString q = query.toLower();
    QList<CustomerModel> shown;
    for (const CustomerModel &c : customers) {
        if (QString::number(c.custID()).contains(q) || c.custName().toLower().contains(q) ||
            c.custAddress().toLower().contains(q) ||
            (c.custRemarks() && c.custRemarks()->toLower().contains(q)))
            shown.append(c);
    }
    return shown;
}

void CustomersListState::applyFilter() {
    m_model.setCustomers(filter(m_loaded, searchQuery()));
}

QString CustomersListState::statementLocation(int row) const {
    if (row < 0 || row >= m_model.customers().size())
        return QString();
    return QStringLiteral("/customer-statement/") + QString::number(m_model.customers().at(row).custID());
}

void CustomersListState::loadCustomers() {
    load();
}

QCoro::Task<> CustomersListState::load() {
    QPointer<CustomersListState> self(this);
    beginLoad();
    QList<CustomerModel> customers;
    QString error;
    try {
        customers = co_await TestDataLoader::loadCustomers();
    } catch (const std::exception &) {
        error = loadErrorText(std::current_exception());
    }
    // The screen may have been closed while the back end answered.
    if (!self)
        co_return;
    m_loaded = std::move(customers);
    finishLoad(error);
}
