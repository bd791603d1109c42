/*
 * Loads customers page by page into a list model, filters them by folded search text and describes
 * the table's columns, including what each customer owes. fetch() gets a page and showPage() puts
 * it into the model, while keptRows() and keptPage() turn rows into texts and back. The owed
 * figures are a second load, started once the rows are Ready and the table is shown:
 * ageingOfEveryone() gathers invoices and payments, ages them on a worker thread, and setAgeing()
 * stores the result. Cells look their figure up by customer name at each read, so rows added later
 * need no new load.
 */
#include "customers_list_state.h"

#include "core/logging/log_categories.h"
#include "core/utils/number_text.h"
#include "core/utils/startup_probe.h"
#include "data/loaders/test_data_loader.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/invoices/presentation/state/receivable_records.h"
#include "features/payments/presentation/state/payments_list.h"
#include "point_clock.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Every customer's ageing on `today`, from the back end or, when it cannot be reached, from the
// kept invoices and payments.
QCoro::Task<QHash<QString, Receivables::Ageing>> ageingOfEveryone(QDate today) {
    const QString invoicesName = InvoicesList::keptListName();
    QCoro::Task<QList<Invoice>> everyInvoice = ReceivableRecords::everyInvoice();
    const QList<Invoice> invoices = co_await ListScreenState::orKept<Invoice>(
        std::move(everyInvoice), invoicesName, &InvoicesList::keptPage);
    const QString paymentsName = PaymentsList::keptListName();
    // Payments are asked for only after the invoices have come, and each list falls back to its
    // own kept copy, so one may be fresh while the other is kept.
    QCoro::Task<QList<Payment>> everyPayment = ReceivableRecords::everyPayment();
    const QList<Payment> payments = co_await ListScreenState::orKept<Payment>(
        std::move(everyPayment), paymentsName, &PaymentsList::keptPage);
    // Ten thousand invoices take longer than a frame: aged beside the UI thread.
    auto job = [invoices, payments, today] {
        // The job holds its own copies of both lists and the day, and touches no state object, so
        // it can finish even if the screen is gone.
        return Receivables::ageingByCustomer(invoices, payments, today);
    };
    QFuture<QHash<QString, Receivables::Ageing>> future = QtConcurrent::run(job);
    QHash<QString, Receivables::Ageing> aged = co_await future;
    co_return aged;
}

} // namespace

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
    // Kept apart from the remarks text, which is empty both for absent remarks and for remarks
    // that are present but blank.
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

// A reset makes attached views and proxies drop everything they hold about the old rows. It suits
// a first page or a clearing; later pages go through appendCustomers(), which leaves existing rows
// in place.
void CustomerListModel::setCustomers(QList<CustomerModel> customers) {
    beginResetModel();
    m_customers = std::move(customers);
    endResetModel();
}

void CustomerListModel::refreshRows() {
    // With no rows the last index would be row -1, which is not valid. No roles are named in the
    // signal, which means that all of them may have changed.
    if (!m_customers.isEmpty())
        emit dataChanged(index(0), index(int(m_customers.size()) - 1));
}

void CustomerListModel::appendCustomers(const QList<CustomerModel> &customers) {
    // An empty page must stop here: beginInsertRows() takes an inclusive last row, and with 50
    // rows held the range would be 50 to 49. Twenty new rows give 50 to 69.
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
    connect(this, &ScreenState::phaseChanged, this, [this] {
        // Each new Loading phase allows one more request for the owed figures at the next Ready.
        // The old figures stay in use until the new answer replaces them.
        if (phase() == Loading)
            m_ageingAsked = false;
        loadAgeingIfShown();
    });
    connect(this, &ListScreenState::appliedSearchChanged, this, &CustomersListState::touch);
    // bench/startup.sh times a start up to the first list with rows.
    static bool probed = !StartupProbe::enabled();
    // The flag is static, so it is shared by every instance of this state. It starts true when the
    // probe is off, and then nothing is connected.
    if (!probed)
        connect(this, &ScreenState::phaseChanged, this, [this] {
            // Several instances may have connected before the first list was ready; the flag lets
            // only one of them set the mark.
            if (probed || phase() != Ready)
                return;
            probed = true;
            StartupProbe::mark("clients list ready");
        });
}

// The number, name, address and remarks are searched. Telephone numbers are not: a search for
// one finds only customers that have its digits in another of those fields.
ListScreenState::RowSearchText CustomersListState::searchTextOf(const CustomerModel &c) {
    // The line breaks keep neighbouring fields apart: number 12 and name "5 Stars" would otherwise
    // run together and contain "125".
    return {QString::number(c.custID()) + u'\n' + c.custName() + u'\n' + c.custAddress() + u'\n' +
                c.custRemarks().value_or(QString()),
            QString()};
}

// Builds the same key as filter(), so both agree on a customer. For a whole list filter() is
// cheaper, since it prepares the query once.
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

// `fresh` decides which of the fetched records PageWalk::keep() lets through. Page 1 replaces the
// rows, even with an empty list, because appending it on a reload would show the customers twice;
// later pages go to the end.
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
    // The ids are the customers' codes, not their numbers. They are collected before the list is
    // moved into the page below, which would leave nothing to read.
    for (const CustomerModel &customer : customers)
        ids.append(customer.custBarcode());
    return ListPage(std::move(customers), std::move(ids));
}

void CustomersListState::touch() {
    m_clockText = pointClockText(QDateTime::currentDateTime());
    emit clockTextChanged();
}

void CustomersListState::setTableShown(bool shown) {
    if (shown == m_tableShown)
        return;
    m_tableShown = shown;
    emit tableShownChanged();
    loadAgeingIfShown();
}

// Called both when the phase changes and when the table is shown or hidden, so whichever condition
// is met last starts the load.
void CustomersListState::loadAgeingIfShown() {
    if (!m_tableShown || phase() != Ready || m_ageingAsked)
        return;
    // Stays set when the load fails, so hiding and showing the table does not ask again; only a
    // new Loading phase clears it.
    m_ageingAsked = true;
    loadAgeing();
}

// Nobody waits for this task, and it may outlive the state, hence the guarded pointer that is
// checked before any member is read.
QCoro::Task<> CustomersListState::loadAgeing() {
    QPointer<CustomersListState> self(this);
    // Taken before the first wait. If a reload starts load 2 while load 1 still waits, the counter
    // is 2, and the answer of load 1 is dropped even when it arrives last.
    const int generation = ++m_ageingGeneration;
    Captured<QHash<QString, Receivables::Ageing>> answer =
        co_await capture(ageingOfEveryone(QDate::currentDate()));
    // Only the newest load reports.
    if (!self || generation != self->m_ageingGeneration)
        co_return;
    if (!answer) {
        qCWarning(lcUi) << "what the customers owe could not be loaded:" << errorText(answer.error());
        // Figures of an earlier load are cleared as well, so the cells go back to dashes and show
        // no outdated amounts.
        setAgeing(false, {});
        co_return;
    }
    setAgeing(true, answer.takeValue());
}

// Both members are stored before anything is announced, because the cells call owed() again in
// answer to the signals.
void CustomersListState::setAgeing(bool ready, QHash<QString, Receivables::Ageing> ageing) {
    m_ageingReady = ready;
    m_ageing = std::move(ageing);
    // The cells and the sort keys read again.
    m_model.refreshRows();
    emit ageingChanged();
}

std::optional<double> CustomersListState::owed(int sourceRow, int bucket) const {
    if (!m_ageingReady || sourceRow < 0 || sourceRow >= m_model.customers().size())
        return std::nullopt;
    // The figures are keyed by name, so customers whose names give the same key read the same
    // figures.
    const auto it =
        m_ageing.constFind(Receivables::customerKey(m_model.customers().at(sourceRow).custName()));
    // Once the figures are there, a customer missing from them has nothing outstanding and shows
    // "0.00", unlike the dash that stands for figures not known.
    if (it == m_ageing.constEnd())
        return 0.0;
    // The negative bucket has to be caught before the cast, where -1 would become a huge array
    // position.
    return bucket < 0 ? it->total : it->outstanding[size_t(bucket)];
}

QString CustomersListState::owedText(int sourceRow, int bucket) const {
    const std::optional<double> value = owed(sourceRow, bucket);
    return value ? NumberText::fixed(*value, 2) : noFigureText();
}

void CustomersListState::declareColumns() {
    // Returns a reference, so a cell does not copy the whole customer. The row is not checked
    // here: it must be a source row the model holds at that moment.
    const auto at = [this](int row) -> const CustomerModel & { return m_model.customers().at(row); };
    // What the customer owes in a bucket (-1: in all).
    const auto owedColumn = [this](QString titleKey, int bucket, double share) {
        // The bucket is captured by value because these functions outlive this call. They read the
        // model and the figures afresh each time, so the columns are declared once and still
        // follow every load.
        return ListColumn{.titleKey = std::move(titleKey),
                          .text = [this, bucket](int row) { return owedText(row, bucket); },
                          .number = [this, bucket](int row) { return owed(row, bucket); },
                          .decimals = 2,
                          .share = share,
                          .end = true,
                          .ltr = true};
    };
    // Customer number and amounts give a number beside their text, since as text "10" comes before
    // "9". An owed column gives no number until its figures have come.
    setColumns(
        {
            {.titleKey = QStringLiteral("customer_id"),
             .text = [at](int row) { return QString::number(at(row).custID()); },
             .number = [at](int row) { return std::optional<double>(double(at(row).custID())); },
             .share = 1.1,
             .ltr = true,
             .key = true},
            {.titleKey = QStringLiteral("name"),
             .text = [at](int row) { return at(row).custName(); },
             .share = 1.5,
             .key = true},
            {.titleKey = QStringLiteral("phone"),
             .text = [at](int row) { return at(row).custPhones(); },
             .share = 1.5,
             .ltr = true},
            {.titleKey = QStringLiteral("address"),
             .text = [at](int row) { return at(row).custAddress(); },
             .share = 1.3},
            {.titleKey = QStringLiteral("balance"),
             .text = [at](int row) { return NumberText::fixed(at(row).custBalance(), 2); },
             .number = [at](int row) { return std::optional<double>(at(row).custBalance()); },
             .decimals = 2,
             .end = true,
             .ltr = true,
             .key = true},
            owedColumn(QStringLiteral("outstanding"), -1, 1.2),
            owedColumn(QStringLiteral("ageing_column_not_due"), int(Receivables::Bucket::NotDue), 1.1),
            owedColumn(QStringLiteral("ageing_column_1_30"), int(Receivables::Bucket::Days1To30), 1),
            owedColumn(QStringLiteral("ageing_column_31_60"), int(Receivables::Bucket::Days31To60), 1),
            owedColumn(QStringLiteral("ageing_column_61_90"), int(Receivables::Bucket::Days61To90), 1),
            owedColumn(QStringLiteral("ageing_column_over_90"), int(Receivables::Bucket::Over90), 1),
        },
        [at](int row) { return QString::number(at(row).custID()); });
}
