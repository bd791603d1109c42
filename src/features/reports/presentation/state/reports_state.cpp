/*
 * Drives the reports screen: it loads invoices and payments page by page, computes figures for the
 * chosen period and publishes them as a map, then exports or prints them. When the back end cannot
 * be reached, load() falls back through failLoad() to the lists kept on the device and shows how
 * old they are. The records stay in memory, so a new period needs only a new computation, not a
 * new load. Two counters guard the coroutines: one for loads and one for computations, and a
 * coroutine whose number is no longer the latest drops its result. After a suspension the code
 * checks that the object still exists before it touches members.
 */
#include "reports_state.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "core/utils/page_walk.h"
#include "data/services/connectivity_watch.h"
#include "data/services/database_service.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/domain/usecases/get_invoices_use_case.h"
#include "features/invoices/presentation/document/document_files.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/domain/usecases/get_payments_use_case.h"
#include "features/payments/presentation/state/payments_list.h"
#include "features/reports/presentation/document/report_sections.h"
#include "presentation/transient_messenger.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Gives null when no registry is current, so callers test the pointer before use.
ConnectivityWatch *connectivity() {
    return ProviderRegistry::hasCurrent() ? ProviderRegistry::current().read(connectivityWatchProvider)
                                          : nullptr;
}

// The records a kept list holds, read beside the UI thread (ten thousand take longer than a frame).
template <typename Record>
QCoro::Task<QList<Record>> readKeptRecords(QStringList rows, ListPage (*read)(const QStringList &)) {
    // The job captures its own copies of the function pointer and the rows, so the worker shares
    // no variable with the coroutine.
    auto job = [read, rows] { return read(rows).records<Record>(); };
    QFuture<QList<Record>> future = QtConcurrent::run(job);
    co_return co_await future;
}

QString text(const QString &key) {
    return AppLocalizations::instance()->translate(key);
}

// Why a file could not be made or printed, in the interface's words where there are some.
QString reasonOf(const std::exception_ptr &error) {
    QString reason;
    // The order matters: a DocumentFiles::Failure carries a key that is translated, an
    // AppException carries a message that is used as it is, and errorText() words whatever matches
    // neither. The || stops at the first match.
    if (failureIs<DocumentFiles::Failure>(
            error, [&reason](const DocumentFiles::Failure &e) { reason = text(e.key()); }) ||
        failureIs<AppException>(error, [&reason](const AppException &e) { reason = e.message(); }))
        return reason;
    return errorText(error);
}

QVariantList methodRows(const QList<ReportFigures::MethodLine> &lines) {
    QVariantList rows;
    for (const ReportFigures::MethodLine &line : lines) {
        // The map carries the localization key, not the worded label. Methods outside the known
        // list share "other_method" but keep a row each; their counts and amounts are not merged.
        const bool known = ReportFigures::knownMethods().contains(line.method);
        rows.append(QVariantMap{{QStringLiteral("key"), known ? line.method : QStringLiteral("other_method")},
                                {QStringLiteral("count"), line.count},
                                {QStringLiteral("amount"), ReportSections::amount(line.amount)}});
    }
    return rows;
}

QVariantList itemRows(const QList<ReportFigures::ItemLine> &lines) {
    QVariantList rows;
    for (const ReportFigures::ItemLine &line : lines)
        rows.append(QVariantMap{{QStringLiteral("description"), line.description},
                                {QStringLiteral("quantity"), line.quantity},
                                {QStringLiteral("amount"), ReportSections::amount(line.amount)}});
    return rows;
}

} // namespace

ReportsState::ReportsState(QObject *parent)
    : ScreenState(parent)
    , m_period(ReportPeriod::of(ReportPeriod::Today, QDate::currentDate())) {
    if (ProviderRegistry::hasCurrent()) {
        ProviderRegistry &registry = ProviderRegistry::current();
        m_invoices = registry.read(getInvoicesUseCaseProvider);
        m_payments = registry.read(getPaymentsUseCaseProvider);
    }
}

ReportsState::~ReportsState() = default;

// Kinds from Today up to, but not including, Range can be built from today's date alone. Range
// needs two dates and comes in through chooseRange(); other numbers are ignored before the cast.
void ReportsState::choosePeriod(int kind) {
    if (kind < Today || kind >= Range)
        return;
    choose(ReportPeriod::of(ReportPeriod::Kind(kind), QDate::currentDate()));
}

void ReportsState::chooseRange(const QDateTime &first, const QDateTime &last) {
    // The times are turned to local time before the date is taken, because the day can differ:
    // 22:30 UTC on 1 March is already 2 March at UTC+3.
    const ReportPeriod range = ReportPeriod::range(first.toLocalTime().date(), last.toLocalTime().date());
    if (range.isValid())
        choose(range);
}

// Choosing the current period again does nothing. Otherwise periodChanged goes out before the new
// figures exist, so a listener must wait for reportChanged to read a report that matches the
// period.
void ReportsState::choose(ReportPeriod period) {
    if (period == m_period)
        return;
    m_period = period;
    emit periodChanged();
    recompute();
}

void ReportsState::setRecords(QList<Invoice> invoices, QList<Payment> payments) {
    m_invoiceRecords = std::move(invoices);
    m_paymentRecords = std::move(payments);
    m_haveRecords = true;
    recompute();
}

// Without records there is nothing to compute; a period chosen during the first load is picked up
// when load() reaches computeAndShow(). Raising the counter makes a computation still on the
// worker drop its result. The task is not awaited, since it runs on by itself.
void ReportsState::recompute() {
    if (m_haveRecords)
        computeAndShow(++m_generation);
}

QCoro::Task<> ReportsState::computeAndShow(quint64 generation) {
    QPointer<ReportsState> self(this);
    // Records, period and zone are copied before any suspension, so the worker reads a fixed
    // snapshot while the members may be replaced. Qt's lists share their data, so the copies cost
    // little.
    const QList<Invoice> invoices = m_invoiceRecords;
    const QList<Payment> payments = m_paymentRecords;
    const ReportPeriod period = m_period;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    ReportFigures figures;
    // The size of both lists together decides. At or below the threshold the figures are computed
    // at once without suspending, so they are in place when the call returns; above it the work
    // moves to a worker thread.
    if (invoices.size() + payments.size() > kWorkerThreshold) {
        setComputing(true);
        // The job and its future get statements of their own (g++ 12 and lambdas inside co_await).
        auto job = [invoices, payments, period, zone] {
            return ReportFigures::compute(invoices, payments, period, zone);
        };
        QFuture<ReportFigures> future = QtConcurrent::run(job);
        figures = co_await future;
        // A newer computation reports instead (and ends `computing`).
        if (!self || generation != m_generation)
            co_return;
    } else {
        figures = ReportFigures::compute(invoices, payments, period, zone);
    }
    // Figures and map are stored before computing is switched off, so code woken by
    // computingChanged, such as settled(), already finds the new report.
    m_figures = std::move(figures);
    m_report = toMap(m_figures);
    setComputing(false);
    emit reportChanged();
}

QCoro::Task<> ReportsState::settled() {
    QPointer<ReportsState> self(this);
    // The loop tests again after each signal, because another computation may have begun by the
    // time this coroutine resumes. When nothing is being computed it returns without waiting.
    while (self && m_computing)
        co_await qCoro(this, &ReportsState::computingChanged);
}

QCoro::Task<> ReportsState::load() {
    QPointer<ScreenState> self = guard();
    // Starting a load makes the earlier ones stale: they compare their number with this counter
    // after an await and leave without changing records or phase. A new await added here needs the
    // same check.
    const quint64 generation = ++m_loadGeneration;
    if (!m_invoices || !m_payments)
        throw AppException(QStringLiteral("No records source"));
    GetInvoicesUseCase *invoicesSource = m_invoices;
    GetPaymentsUseCase *paymentsSource = m_payments;

    // Every invoice: page 1 with the queued ones merged in, later pages as the back end has them
    // (an invoice whose queued copy came with page 1 is not taken twice).
    QList<Invoice> invoices;
    QSet<QString> kept;
    PageWalk invoiceWalk;
    while (invoiceWalk.hasNext()) {
        GetInvoicesParams params;
        params.page = invoiceWalk.nextPage();
        // capture() turns an exception into a value, so a request can fail in two ways that are
        // handled separately below: an error that was thrown, and an answer that itself holds a
        // Failure. Both end in failLoad().
        const Captured<InvoicesPageResult> answer = co_await capture(invoicesSource->page(params));
        if (!self || generation != m_loadGeneration)
            co_return;
        if (!answer) {
            co_await failLoad(generation, isConnectionError(answer.error()), errorText(answer.error()));
            co_return;
        }
        if (answer.value().isFailure()) {
            const Failure failure = answer.value().failure();
            co_await failLoad(generation, failure.is<NetworkFailure>(), failure.message());
            co_return;
        }
        const InvoicesPage &page = answer.value().value();
        // The walk is given the ids of page 1 as well, although the resulting flags filter only
        // from page 2 on; page 1 is taken whole.
        const QList<bool> fresh = invoiceWalk.take(page.remoteIds, page.sent);
        const QList<Invoice> taken = params.page == 1 ? page.invoices : PageWalk::keep(page.invoices, fresh);
        for (const Invoice &invoice : taken) {
            // Ids seen on any earlier page are skipped: page 1 with a and b, then page 2 with b
            // and c, gives a, b, c. Invoices with an empty id cannot be told apart this way, so
            // they are all added.
            if (invoice.id.isEmpty() || !kept.contains(invoice.id)) {
                kept.insert(invoice.id);
                invoices.append(invoice);
            }
        }
    }

    QList<Payment> payments;
    PageWalk paymentWalk;
    while (paymentWalk.hasNext()) {
        GetPaymentsParams params;
        params.page = paymentWalk.nextPage();
        const Captured<PaymentsResult> answer = co_await capture(paymentsSource->call(params));
        if (!self || generation != m_loadGeneration)
            co_return;
        if (!answer) {
            co_await failLoad(generation, isConnectionError(answer.error()), errorText(answer.error()));
            co_return;
        }
        if (answer.value().isFailure()) {
            const Failure failure = answer.value().failure();
            co_await failLoad(generation, failure.is<NetworkFailure>(), failure.message());
            co_return;
        }
        const QList<Payment> &page = answer.value().value();
        // The ids are gathered in page order, so that the flags from take() line up with the
        // payments that keep() filters.
        QStringList ids;
        for (const Payment &payment : page)
            ids.append(payment.id);
        payments.append(PageWalk::keep(page, paymentWalk.take(ids)));
    }

    // The members are replaced only after both walks have finished, so a load that fails halfway
    // leaves the former records and figures as they were.
    m_invoiceRecords = std::move(invoices);
    m_paymentRecords = std::move(payments);
    m_haveRecords = true;
    m_capped = invoiceWalk.capped() || paymentWalk.capped();
    // An empty time marks the figures as coming from the back end rather than from kept lists.
    setKeptAt({});
    const quint64 computation = ++m_generation;
    co_await computeAndShow(computation);
    // Only a newer load stops the phase change. If a period was chosen meanwhile, computeAndShow()
    // leaves its result to the newer computation, and the phase still becomes Ready here.
    if (!self || generation != m_loadGeneration)
        co_return;
    setPhase(Ready);
}

// Only an unreachable back end leads to the kept lists; other failures go straight to the error.
// With kept figures on screen, or a newer load under way, no error is set.
QCoro::Task<> ReportsState::failLoad(quint64 generation, bool unreachable, QString message) {
    QPointer<ReportsState> self(this);
    if (unreachable) {
        if (ConnectivityWatch *watch = connectivity())
            watch->noteUnreachable();
        const bool shown = co_await showKept(generation);
        if (!self || generation != m_loadGeneration || shown)
            co_return;
    }
    setError(message);
}

// Returns true once kept records have been taken over, and false when there are none or a newer
// load has begun before that. failLoad() uses the answer to decide whether the error must be
// shown.
QCoro::Task<bool> ReportsState::showKept(quint64 generation) {
    QPointer<ReportsState> self(this);
    const std::optional<KeptList> invoicesKept =
        co_await ListScreenState::readKept(InvoicesList::keptListName());
    if (!self || generation != m_loadGeneration)
        co_return false;
    const std::optional<KeptList> paymentsKept =
        co_await ListScreenState::readKept(PaymentsList::keptListName());
    if (!self || generation != m_loadGeneration)
        co_return false;
    // One kept list is enough. The missing one counts as empty, so its part of the report shows
    // zeros.
    if (!invoicesKept && !paymentsKept)
        co_return false;
    const QStringList invoiceRows = invoicesKept ? invoicesKept->rows : QStringList();
    const QStringList paymentRows = paymentsKept ? paymentsKept->rows : QStringList();
    QList<Invoice> invoices = co_await readKeptRecords<Invoice>(invoiceRows, &InvoicesList::keptPage);
    if (!self || generation != m_loadGeneration)
        co_return false;
    QList<Payment> payments = co_await readKeptRecords<Payment>(paymentRows, &PaymentsList::keptPage);
    if (!self || generation != m_loadGeneration)
        co_return false;
    // The figures are as old as the older of the two lists.
    QDateTime keptAt = invoicesKept ? invoicesKept->loadedAt : paymentsKept->loadedAt;
    // With invoices kept at 10:00 and payments at 09:30 the report is dated 09:30. When only one
    // list exists, its own time stands.
    if (invoicesKept && paymentsKept)
        keptAt = std::min(invoicesKept->loadedAt, paymentsKept->loadedAt);
    // The back end's figures take over as soon as it answers again.
    if (ConnectivityWatch *watch = connectivity()) {
        // This can run after every failed load, and the connection stays in place once made.
        // Without UniqueConnection each further run would add another call of the slot per signal.
        connect(watch, &ConnectivityWatch::onlineChanged, this, &ReportsState::onConnectivityChanged,
                Qt::UniqueConnection);
    }
    m_invoiceRecords = std::move(invoices);
    m_paymentRecords = std::move(payments);
    m_haveRecords = true;
    m_capped = false;
    setKeptAt(keptAt);
    const quint64 computation = ++m_generation;
    co_await computeAndShow(computation);
    // The records were already taken over, so the answer is true even when a newer load has
    // started; that load then sets the phase.
    if (!self || generation != m_loadGeneration)
        co_return true;
    setPhase(Ready);
    co_return true;
}

QString ReportsState::asOfText() const {
    return ListScreenState::keptTimeText(m_keptAt);
}

void ReportsState::setKeptAt(QDateTime keptAt) {
    if (keptAt == m_keptAt)
        return;
    m_keptAt = std::move(keptAt);
    emit offlineChanged();
}

// The connection outlives the offline state, so the slot checks for itself: it reloads only while
// kept figures are shown, and not when a refresh is already running.
void ReportsState::onConnectivityChanged(bool online) {
    if (online && offline() && !refreshing())
        reload();
}

// The day-end summary covers a single day. A one-day period is used as chosen, whether or not it
// is today; with a longer one, such as a month, the summary is made for today.
ReportPeriod ReportsState::periodFor(FileKind kind) const {
    if (kind != DayEnd || m_period.isOneDay())
        return m_period;
    return ReportPeriod::of(ReportPeriod::Today, QDate::currentDate());
}

void ReportsState::exportFile(int kind) {
    // The number is checked before it is cast to FileKind. The m_exporting test keeps a second
    // export or print from starting while one is running or its dialog is open.
    if (kind < Csv || kind > DayEnd || phase() != Ready || m_exporting)
        return;
    exportWithDialog(FileKind(kind));
}

QCoro::Task<> ReportsState::exportWithDialog(FileKind kind) {
    QPointer<ReportsState> self(this);
    // FileKind is cast to ReportDocument::Kind by number, here and in exportTo(), so the two enums
    // must list Csv, Pdf and DayEnd with the same values.
    const QString name = ReportDocument::fileName(ReportDocument::Kind(kind), periodFor(kind));
    QString path;
    // With a test folder set, the dialog is skipped and the suggested name is used directly.
    if (!m_saveFolderForTesting.isEmpty()) {
        path = QDir(m_saveFolderForTesting).filePath(name);
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QString title = text(kind == Csv   ? QStringLiteral("export_csv")
                                   : kind == Pdf ? QStringLiteral("export_pdf")
                                                 : QStringLiteral("day_end"));
        const QString filter = kind == Csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("PDF (*.pdf)");
        const QString suffix = kind == Csv ? QStringLiteral("csv") : QStringLiteral("pdf");
        setExporting(true);
        const Captured<QString> chosen = co_await capture(
            DocumentFiles::chooseSavePath(title, QDir(folder).filePath(name), filter, suffix));
        if (!self)
            co_return;
        // The flag is lowered before the exits below, so neither a failed nor a cancelled dialog
        // leaves exporting switched on; exportTo() raises it again for the writing.
        setExporting(false);
        if (!chosen) {
            TransientMessenger::instance()->failure(
                text(QStringLiteral("export_failed"))
                    .replace(QStringLiteral("{error}"), reasonOf(chosen.error())));
            co_return;
        }
        path = chosen.value();
        // An empty path means no file was chosen: nothing is written and no message appears.
        if (path.isEmpty())
            co_return;
    }
    co_await exportTo(kind, path);
}

// Returns the path of the written file, or an empty string on failure. It does not test phase or
// m_exporting itself; exportFile() does that before the dialog.
QCoro::Task<QString> ReportsState::exportTo(FileKind kind, QString path) {
    QPointer<ReportsState> self(this);
    setExporting(true);
    const ReportPeriod period = periodFor(kind);
    ReportFigures figures = m_figures;
    // The shown figures are reused only when they belong to the wanted period. They do not when a
    // day-end summary is asked for while a month is chosen, or when the figures for a newly chosen
    // period are still being computed; then they are computed anew from the records.
    if (!(period == m_period) || figures.period != period) {
        const QList<Invoice> invoices = m_invoiceRecords;
        const QList<Payment> payments = m_paymentRecords;
        const QTimeZone zone = QTimeZone::systemTimeZone();
        auto job = [invoices, payments, period, zone] {
            return ReportFigures::compute(invoices, payments, period, zone);
        };
        QFuture<ReportFigures> future = QtConcurrent::run(job);
        figures = co_await future;
        if (!self)
            co_return QString();
    }
    ReceiptPaper paper = ReceiptPaper::Mm80;
    // Only the day-end summary looks up the chosen receipt paper; the CSV and the A4 PDF pass the
    // default along.
    if (kind == DayEnd) {
        paper = co_await ReceiptPapers::chosen();
        if (!self)
            co_return QString();
    }
    // Language and time are read after the waits above, so the file carries the values that hold
    // when it is rendered.
    const QString language = AppLocalizations::instance()->languageCode();
    const QDateTime now = QDateTime::currentDateTime();
    const Captured<QString> saved = co_await capture(
        ReportDocument::save(ReportDocument::Kind(kind), figures, language, path, now, paper));
    if (!self)
        co_return QString();
    setExporting(false);
    if (!saved) {
        const QString reason = reasonOf(saved.error());
        TransientMessenger::instance()->failure(
            text(QStringLiteral("export_failed")).replace(QStringLiteral("{error}"), reason),
            "saving a report", saved.error());
        co_return QString();
    }
    TransientMessenger::instance()->success(
        text(QStringLiteral("report_saved"))
            .replace(QStringLiteral("{path}"), QDir::toNativeSeparators(saved.value())));
    co_return QString(saved.value());
}

// The phase and export checks are made here and not in printDayEndAndWait(), so other callers of
// that coroutine must make them first.
void ReportsState::printDayEnd() {
    if (phase() == Ready && !m_exporting)
        printDayEndAndWait();
}

QCoro::Task<bool> ReportsState::printDayEndAndWait() {
    QPointer<ReportsState> self(this);
    setExporting(true);
    const ReportPeriod period = periodFor(DayEnd);
    ReportFigures figures = m_figures;
    // The figures carry their own period, so this one comparison covers both a summary that falls
    // back to today and figures that lag behind a newly chosen period.
    if (figures.period != period) {
        const QList<Invoice> invoices = m_invoiceRecords;
        const QList<Payment> payments = m_paymentRecords;
        const QTimeZone zone = QTimeZone::systemTimeZone();
        auto job = [invoices, payments, period, zone] {
            return ReportFigures::compute(invoices, payments, period, zone);
        };
        QFuture<ReportFigures> future = QtConcurrent::run(job);
        figures = co_await future;
        if (!self)
            co_return false;
    }
    const ReceiptPaper paper = co_await ReceiptPapers::chosen();
    if (!self)
        co_return false;
    const QString language = AppLocalizations::instance()->languageCode();
    const QString jobName = text(QStringLiteral("day_end"));
    const Captured<bool> printed = co_await capture(
        ReportDocument::printDayEnd(figures, language, QDateTime::currentDateTime(), jobName, paper));
    if (!self)
        co_return false;
    setExporting(false);
    if (!printed) {
        TransientMessenger::instance()->failure(
            text(QStringLiteral("print_failed"))
                .replace(QStringLiteral("{error}"), reasonOf(printed.error())),
            "printing the day-end summary", printed.error());
        co_return false;
    }
    // A cancelled print needs no word.
    if (printed.value())
        TransientMessenger::instance()->success(text(QStringLiteral("print_ready")));
    // False stands for a cancelled print as well as a failed one; only the failure has shown a
    // message.
    co_return printed.value();
}

// The signal goes out only on a real change. settled() waits on it, so m_computing must not be set
// elsewhere without emitting it.
void ReportsState::setComputing(bool computing) {
    if (m_computing == computing)
        return;
    m_computing = computing;
    emit computingChanged();
}

void ReportsState::setExporting(bool exporting) {
    if (m_exporting == exporting)
        return;
    m_exporting = exporting;
    emit exportingChanged();
}

// Amounts are passed as finished text in the same form the documents use, while status and method
// names stay as keys to be worded later. Chart entries carry both the raw numbers, for scaling,
// and their text.
QVariantMap ReportsState::toMap(const ReportFigures &f) {
    using ReportSections::amount;
    QVariantList statuses;
    for (const ReportFigures::StatusLine &line : f.byStatus)
        statuses.append(QVariantMap{{QStringLiteral("key"), line.status},
                                    {QStringLiteral("count"), line.count},
                                    {QStringLiteral("total"), amount(line.total)}});
    QVariantList rates;
    for (const ReportFigures::VatLine &line : f.vatByRate)
        rates.append(QVariantMap{{QStringLiteral("rate"), ReportSections::rate(line.rate)},
                                 {QStringLiteral("count"), line.count},
                                 {QStringLiteral("taxable"), amount(line.taxable)},
                                 {QStringLiteral("vat"), amount(line.vat)}});
    QVariantList chart;
    // The maximum starts at 0 and spans both series: buckets with sales 120 and 50 and payments 80
    // and 200 give 200. Negative values cannot pull it below 0.
    double chartMax = 0;
    bool hasSales = false;
    for (const ReportFigures::Bucket &b : f.chart) {
        chart.append(QVariantMap{{QStringLiteral("label"), ReportSections::bucketLabel(b)},
                                 {QStringLiteral("sales"), b.sales},
                                 {QStringLiteral("received"), b.received},
                                 {QStringLiteral("salesText"), amount(b.sales)},
                                 {QStringLiteral("receivedText"), amount(b.received)}});
        chartMax = std::max({chartMax, b.sales, b.received});
        // Any non-zero sales or payments count as activity, so a bucket with a negative amount
        // does too, although it leaves the maximum at 0.
        hasSales = hasSales || b.sales != 0 || b.received != 0;
    }
    return {
        {QStringLiteral("invoiceCount"), f.invoiceCount},
        {QStringLiteral("subtotal"), amount(f.subtotal)},
        {QStringLiteral("vat"), amount(f.vat)},
        {QStringLiteral("discount"), amount(f.discount)},
        {QStringLiteral("total"), amount(f.total)},
        {QStringLiteral("byStatus"), statuses},
        {QStringLiteral("received"), methodRows(f.received)},
        {QStringLiteral("issued"), methodRows(f.issued)},
        {QStringLiteral("receivedTotal"), amount(f.receivedTotal)},
        {QStringLiteral("issuedTotal"), amount(f.issuedTotal)},
        {QStringLiteral("net"), amount(f.net)},
        {QStringLiteral("vatRates"), rates},
        {QStringLiteral("taxableTotal"), amount(f.taxableTotal)},
        {QStringLiteral("topByAmount"), itemRows(f.topByAmount)},
        {QStringLiteral("topByQuantity"), itemRows(f.topByQuantity)},
        {QStringLiteral("hourly"), f.period.isOneDay()},
        {QStringLiteral("chart"), chart},
        {QStringLiteral("chartMax"), chartMax},
        {QStringLiteral("hasActivity"), hasSales},
    };
}
