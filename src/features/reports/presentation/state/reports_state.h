#pragma once

#include "features/reports/domain/report_figures.h"
#include "features/reports/presentation/document/report_document.h"
#include "presentation/screen_state.h"

#include <QCoroTask>
#include <QDate>
#include <QVariantMap>

class GetInvoicesUseCase;
class GetPaymentsUseCase;

// The state of the reports screen ("/reports"). load() reads every invoice and every payment
// (every page, walked as the lists walk them); the figures of the chosen period are then computed
// from what was read (ReportFigures::compute), on a worker thread when the records are many, so
// choosing another period asks the back end nothing. Only the newest computation reports.
//
// The view reads one map, `report` (empty until the first figures), so no text sees newer
// figures than another: amounts as "1234.50" (the page adds the currency), keys of the
// localization table for statuses and methods, and the chart's buckets with their values.
class ReportsState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PeriodKind periodKind READ periodKind NOTIFY periodChanged)
    Q_PROPERTY(QString periodText READ periodText NOTIFY periodChanged)
    // The period's first and last days at local midnight (what the date picker takes).
    Q_PROPERTY(QDateTime rangeFirst READ rangeFirst NOTIFY periodChanged)
    Q_PROPERTY(QDateTime rangeLast READ rangeLast NOTIFY periodChanged)
    // More records exist at the back end than a walk takes (PageWalk's caps): the figures leave
    // some out, and the screen says so.
    Q_PROPERTY(bool capped READ capped NOTIFY reportChanged)
    Q_PROPERTY(bool computing READ computing NOTIFY computingChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    Q_PROPERTY(QVariantMap report READ report NOTIFY reportChanged)
    // The back end could not be reached: the figures come from the invoices and payments the
    // lists kept on this computer; `asOfText` is when they were kept (the older of the two).
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(QString asOfText READ asOfText NOTIFY offlineChanged)

public:
    enum PeriodKind {
        Today = ReportPeriod::Today,
        Yesterday = ReportPeriod::Yesterday,
        ThisMonth = ReportPeriod::ThisMonth,
        ThisYear = ReportPeriod::ThisYear,
        Range = ReportPeriod::Range,
    };
    Q_ENUM(PeriodKind)
    enum FileKind { Csv = int(ReportDocument::Kind::Csv), Pdf, DayEnd };
    Q_ENUM(FileKind)

    // Above this many records together, the figures are computed on a worker thread.
    static constexpr qsizetype kWorkerThreshold = 1000;

    explicit ReportsState(QObject *parent = nullptr);
    ~ReportsState() override;

    PeriodKind periodKind() const { return PeriodKind(m_period.kind); }
    QString periodText() const { return m_period.text(); }
    QDateTime rangeFirst() const { return m_period.first.startOfDay(); }
    QDateTime rangeLast() const { return m_period.last.startOfDay(); }
    bool capped() const { return m_capped; }
    bool computing() const { return m_computing; }
    bool exporting() const { return m_exporting; }
    QVariantMap report() const { return m_report; }
    bool offline() const { return m_keptAt.isValid(); }
    QString asOfText() const;
    const ReportFigures &figures() const { return m_figures; }
    const ReportPeriod &period() const { return m_period; }
    // What load() read: every invoice and every payment.
    const QList<Invoice> &invoiceRecords() const { return m_invoiceRecords; }
    const QList<Payment> &paymentRecords() const { return m_paymentRecords; }

    // Today, yesterday, this month or this year, in the local calendar.
    Q_INVOKABLE void choosePeriod(int kind);
    // The days from `first` to `last` (either order), as the date picker gives them (local midnight).
    Q_INVOKABLE void chooseRange(const QDateTime &first, const QDateTime &last);
    void choose(ReportPeriod period);

    // Asks where to save (the system's save dialog, starting in the downloads folder with a name
    // of the period), then writes the file: the CSV, the A4 PDF, or the day-end summary (80 mm)
    // of the period's day (of today when the period is longer). A transient message tells the
    // outcome; a cancelled dialog says nothing.
    Q_INVOKABLE void exportFile(int kind);
    // The day-end summary through the system's print dialog, on its 80 mm paper. A transient
    // message tells a failure or the job handed over; a cancelled dialog says nothing.
    Q_INVOKABLE void printDayEnd();
    QCoro::Task<bool> printDayEndAndWait();
    // The same without the dialog (tests): writes at `path` and answers the path written, or
    // an empty text after showing the failure.
    QCoro::Task<QString> exportTo(FileKind kind, QString path);
    // Tests: the dialog is not opened, the file goes to this folder under its proposed name.
    void setSaveFolderForTesting(QString folder) { m_saveFolderForTesting = std::move(folder); }

    // The records the figures are computed from (load() sets them; tests and benchmarks may too).
    void setRecords(QList<Invoice> invoices, QList<Payment> payments);
    // Ends when the computation under way (if any) has reported.
    QCoro::Task<> settled();

    // The map the view reads, from figures.
    static QVariantMap toMap(const ReportFigures &figures);

signals:
    void periodChanged();
    void computingChanged();
    void exportingChanged();
    void reportChanged();
    void offlineChanged();

protected:
    QCoro::Task<> load() override;

private:
    void recompute();
    QCoro::Task<> computeAndShow(quint64 generation);
    QCoro::Task<> exportWithDialog(FileKind kind);
    // The figures a file of `kind` shows: the day-end's day, or the period's.
    ReportPeriod periodFor(FileKind kind) const;
    // A load that could not go on: the kept records stand in when the back end was unreachable
    // and some are kept, else the error view shows `message`.
    QCoro::Task<> failLoad(quint64 generation, bool unreachable, QString message);
    QCoro::Task<bool> showKept(quint64 generation);
    void setKeptAt(QDateTime keptAt);
    void onConnectivityChanged(bool online);
    void setComputing(bool computing);
    void setExporting(bool exporting);

    GetInvoicesUseCase *m_invoices = nullptr;
    GetPaymentsUseCase *m_payments = nullptr;
    QList<Invoice> m_invoiceRecords;
    QList<Payment> m_paymentRecords;
    bool m_haveRecords = false;
    bool m_capped = false;
    ReportPeriod m_period;
    ReportFigures m_figures;
    QVariantMap m_report;
    quint64 m_generation = 0;
    quint64 m_loadGeneration = 0;
    bool m_computing = false;
    bool m_exporting = false;
    QString m_saveFolderForTesting;
    QDateTime m_keptAt;
};
