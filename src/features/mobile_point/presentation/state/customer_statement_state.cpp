/*
 * Finds one customer among the loaded customers, reads its statement lines from a file and offers
 * both to QML, the lines as a list model. load() works in order: the customers, the check that the
 * file can be read, then the lines. It ends in Ready or, when the customer is found but the file
 * cannot be read, in an error. Customer and lines are stored before touch() emits `changed`, the
 * signal the bound texts listen to, and the phase moves last. The total is not stored but added up
 * from the model's lines at each read.
 */
#include "customer_statement_state.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/utils/capture.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "data/loaders/test_data_loader.h"
#include "features/mobile_point/data/mobile_point_providers.h"
#include "point_clock.h"

#include <QPointer>

int JournalLinesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant JournalLinesModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JournalModel &line = m_lines.at(index.row());
    switch (role) {
    case DateRole:
        return line.jourDate();
    case DescriptionRole:
        return line.jourDesc();
    case DocumentRole:
        return line.jourDoc();
    case AmountTextRole:
        // Only the plus sign is added here, as a negative number brings its own minus; zero counts
        // as positive and shows "+0.00".
        return line.jourAmt() >= 0 ? u'+' + NumberText::fixed(line.jourAmt(), 2)
                                   : NumberText::fixed(line.jourAmt(), 2);
    case AmountNegativeRole:
        return line.jourAmt() < 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> JournalLinesModel::roleNames() const {
    return {{DateRole, "jourDate"},
            {DescriptionRole, "jourDesc"},
            {DocumentRole, "jourDoc"},
            {AmountTextRole, "amountText"},
            {AmountNegativeRole, "amountNegative"}};
}

void JournalLinesModel::setLines(QList<JournalModel> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

CustomerStatementState::CustomerStatementState(QObject *parent)
    : ScreenState(parent)
    , m_journalPath(ProviderRegistry::hasCurrent()
                        ? *ProviderRegistry::current().read(statementJournalPathProvider)
                        : TestDataLoader::kJournalAsset) {
    m_clockText = pointClockText(QDateTime::currentDateTime());
    DateFormatter::prepareInBackground(); // every line shows its date
}

// Only stores the number. load() reads it after the customers have come, so a number set while
// they are still loading is the one looked up.
void CustomerStatementState::setCustomerId(int id) {
    if (id == m_customerId)
        return;
    m_customerId = id;
    emit customerIdChanged();
}

QString CustomerStatementState::balanceText() const {
    return m_customer ? NumberText::fixed(m_customer->custBalance(), 2) : QString();
}

QString CustomerStatementState::totalText() const {
    return NumberText::fixed(runningBalance(m_model.lines()), 2);
}

// Amounts of 10, -4 and 2.5 are added as 2.5 - 4 + 10 = 8.5; an empty list gives 0.
double CustomerStatementState::runningBalance(const QList<JournalModel> &lines) {
    double total = 0;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        total += it->jourAmt();
    return total;
}

std::optional<CustomerModel> CustomerStatementState::find(const QList<CustomerModel> &customers, qint64 id) {
    const QString code = QString::number(id);
    for (const CustomerModel &c : customers) {
        // Id 7 matches the number 7 or the code "7", but not the code "007". List order decides,
        // so an earlier card with that code wins over a later one with that number.
        if (c.custID() == id || c.custBarcode() == code)
            return c;
    }
    return std::nullopt;
}

QCoro::Task<> CustomerStatementState::load() {
    QPointer<CustomerStatementState> self(this);
    touch();
    const Captured<QList<CustomerModel>> customers = co_await capture(TestDataLoader::loadCustomers());
    // The state can be destroyed while the task waits, so this check is repeated after the later
    // waits, before any member is touched.
    if (!self)
        co_return;
    // Shown as "customer not found"; this screen has no retry.
    if (!customers)
        qCWarning(lcUi) << "the statement's customers could not be loaded:" << errorText(customers.error());
    std::optional<CustomerModel> customer = customers ? find(customers.value(), m_customerId) : std::nullopt;
    QList<JournalModel> lines;
    // A statement file that cannot be read is an error, never an empty statement (which would
    // read as a customer without transactions).
    bool readable = true;
    if (customer)
        readable = co_await TestDataLoader::journalFileReadable(m_journalPath);
    if (!self)
        co_return;
    if (customer && !readable) {
        qCWarning(lcUi) << "the statement file could not be read";
        // The customer is kept although the load fails, so the name and balance can still be shown
        // above the error, and lines of an earlier load are dropped.
        m_customer = std::move(customer);
        m_model.setLines({});
        touch();
        setError(AppLocalizations::instance()->translate(QStringLiteral("statement_unreadable")));
        co_return;
    }
    if (customer)
        lines = co_await TestDataLoader::loadJournalForCustomerFrom(m_journalPath, *customer);
    if (!self)
        co_return;
    // A customer that was not found comes this way too: the empty optional turns found() false and
    // the empty list clears the model.
    m_customer = std::move(customer);
    m_model.setLines(std::move(lines));
    touch();
    setPhase(Ready);
}

void CustomerStatementState::touch() {
    m_clockText = pointClockText(QDateTime::currentDateTime());
    emit changed();
}
