#include "customers_list_state.h"

#include "core/utils/number_text.h"
#include "core/utils/startup_probe.h"
#include "data/loaders/test_data_loader.h"
#include "point_clock.h"

#include <QDateTime>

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
    declareColumns();
    setLoadingOnRetry(true);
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

// The number, name, address and remarks are searched. Telephone numbers are not: a search for
// one finds only customers that have its digits in another of those fields.
ListScreenState::RowSearchText CustomersListState::searchTextOf(const CustomerModel &c) {
    return {QString::number(c.custID()) + u'\n' + c.custName() + u'\n' + c.custAddress() + u'\n' +
                c.custRemarks().value_or(QString()),
            QString()};
}

bool CustomersListState::matches(const CustomerModel &c, const QString &query) {
    return FoldedSearch(query).matches(searchKeyOf(searchTextOf(c)));
}

QList<CustomerModel> CustomersListState::filter(const QList<CustomerModel> &customers, const QString &query) {
    const FoldedSearch search(query);
    QList<CustomerModel> shown;
    for (const CustomerModel &c : customers) {
        if (search.matches(searchKeyOf(searchTextOf(c))))
            shown.append(c);
    }
    return shown;
}

ListScreenState::RowSearchText CustomersListState::rowSearchText(int sourceRow) const {
    return searchTextOf(m_model.customers().at(sourceRow));
}

QCoro::Task<Result<ListPage>> CustomersListState::fetch(int page) {
    TestDataLoader::Page<CustomerModel> answered = co_await TestDataLoader::loadCustomersPage(page);
    co_return ListPage(std::move(answered.records), std::move(answered.ids), answered.sent);
}

void CustomersListState::showPage(int page, const ListPage &fetched, const QList<bool> &fresh) {
    QList<CustomerModel> kept = PageWalk::keep(fetched.records<CustomerModel>(), fresh);
    if (page == 1)
        m_model.setCustomers(std::move(kept));
    else
        m_model.appendCustomers(kept);
}

void CustomersListState::clearRows() {
    m_model.setCustomers({});
}

QStringList CustomersListState::keptRows() const {
    return keptTexts(m_model.customers());
}

ListPage CustomersListState::keptPage(const QStringList &rows) {
    QList<CustomerModel> customers = fromKeptTexts<CustomerModel>(rows);
    QStringList ids;
    for (const CustomerModel &customer : customers)
        ids.append(customer.custBarcode());
    return ListPage(std::move(customers), std::move(ids));
}

void CustomersListState::touch() {
    m_clockText = pointClockText(QDateTime::currentDateTime());
    emit clockTextChanged();
}

void CustomersListState::declareColumns() {
    const auto at = [this](int row) -> const CustomerModel & { return m_model.customers().at(row); };
    setColumns(
        {
            {.titleKey = QStringLiteral("customer_id"),
             .text = [at](int row) { return QString::number(at(row).custID()); },
             .number = [at](int row) { return std::optional<double>(double(at(row).custID())); },
             .share = 0.9,
             .ltr = true,
             .key = true},
            {.titleKey = QStringLiteral("name"),
             .text = [at](int row) { return at(row).custName(); },
             .share = 2.2,
             .key = true},
            {.titleKey = QStringLiteral("phone"),
             .text = [at](int row) { return at(row).custPhones(); },
             .share = 1.4,
             .ltr = true},
            {.titleKey = QStringLiteral("address"),
             .text = [at](int row) { return at(row).custAddress(); },
             .share = 2.2},
            {.titleKey = QStringLiteral("balance"),
             .text = [at](int row) { return NumberText::fixed(at(row).custBalance(), 2); },
             .number = [at](int row) { return std::optional<double>(at(row).custBalance()); },
             .decimals = 2,
             .end = true,
             .ltr = true,
             .key = true},
        },
        [at](int row) { return QString::number(at(row).custID()); });
}
