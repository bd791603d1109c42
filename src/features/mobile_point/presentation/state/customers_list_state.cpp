#include "customers_list_state.h"

#include "core/errors/error_text.h"
#include "core/utils/number_text.h"
#include "core/utils/startup_probe.h"
#include "data/loaders/test_data_loader.h"
#include "point_clock.h"

#include <QDateTime>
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
    case StatementLocationRole:
        return QStringLiteral("/customer-statement/") + QString::number(c.custID());
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomerListModel::roleNames() const {
    return {{CustIdRole, "custId"},
            {CustNameRole, "custName"},
            {CustPhonesRole, "custPhones"},
            {CustAddressRole, "custAddress"},
            {CustRemarksRole, "custRemarks"},
            {HasRemarksRole, "hasRemarks"},
            {BalanceTextRole, "balanceText"},
            {BalanceNegativeRole, "balanceNegative"},
            {StatementLocationRole, "statementLocation"}};
}

void CustomerListModel::setCustomers(QList<CustomerModel> customers) {
    beginResetModel();
    m_customers = std::move(customers);
    endResetModel();
}

void CustomerListModel::appendCustomers(const QList<CustomerModel> &customers) {
    if (customers.isEmpty())
        return;
    beginInsertRows({}, int(m_customers.size()), int(m_customers.size() + customers.size() - 1));
    m_customers.append(customers);
    endInsertRows();
}

CustomersListState::CustomersListState(QObject *parent)
    : ListScreenState(parent, kDebounceMs)
    , m_model(this)
    , m_clockText(pointClockText(QDateTime::currentDateTime())) {
    setSourceModel(&m_model);
    connect(this, &ScreenState::phaseChanged, this, &CustomersListState::touch);
    connect(this, &ListScreenState::appliedSearchChanged, this, &CustomersListState::touch);
    // bench/startup.sh times a start up to the first list with rows.
    static bool probed = !StartupProbe::enabled();
    if (!probed)
        connect(this, &ScreenState::phaseChanged, this, [this] {
            if (probed || phase() != Ready)
                return;
            probed = true;
            StartupProbe::mark("clients list ready");
        });
}

bool CustomersListState::matches(const CustomerModel &c, const QString &query) {
    if (query.isEmpty())
        return true;
    return QString::number(c.custID()).contains(query, Qt::CaseInsensitive) ||
           c.custName().contains(query, Qt::CaseInsensitive) ||
           c.custAddress().contains(query, Qt::CaseInsensitive) ||
           (c.custRemarks() && c.custRemarks()->contains(query, Qt::CaseInsensitive));
}

QList<CustomerModel> CustomersListState::filter(const QList<CustomerModel> &customers, const QString &query) {
    QList<CustomerModel> shown;
    for (const CustomerModel &c : customers) {
        if (matches(c, query))
            shown.append(c);
    }
    return shown;
}

bool CustomersListState::acceptsRow(int sourceRow, const QString &search) const {
    return matches(m_model.customers().at(sourceRow), search);
}

QCoro::Task<> CustomersListState::load() {
    QPointer<CustomersListState> self(this);
    setLoadingFromErrorOrEmpty();
    resetPaging();
    TestDataLoader::Page<CustomerModel> customers;
    std::exception_ptr error;
    try {
        customers = co_await TestDataLoader::loadCustomersPage(1);
    } catch (const std::exception &) {
        error = std::current_exception();
    }
    // The screen may have been closed while the back end answered.
    if (!self)
        co_return;
    if (error) {
        setError(errorText(error));
        m_model.setCustomers({});
        co_return;
    }
    const QList<bool> fresh = takeFirstPage(customers.ids, customers.sent);
    m_model.setCustomers(PageWalk::keep(customers.records, fresh));
    finishLoad();
    continuePaging();
}

QCoro::Task<ListScreenState::FetchedPage> CustomersListState::fetchPage(int page) {
    QPointer<CustomersListState> self(this);
    TestDataLoader::Page<CustomerModel> customers = co_await TestDataLoader::loadCustomersPage(page);
    FetchedPage fetched;
    fetched.ids = customers.ids;
    fetched.sent = customers.sent;
    if (self)
        m_fetched = std::move(customers.records);
    co_return fetched;
}

void CustomersListState::appendPage(const QList<bool> &fresh) {
    m_model.appendCustomers(PageWalk::keep(m_fetched, fresh));
    m_fetched.clear();
}

void CustomersListState::touch() {
    m_clockText = pointClockText(QDateTime::currentDateTime());
    emit clockTextChanged();
}
