#pragma once

#include "features/invoices/domain/entities/invoice.h"
#include "invoice_cards_model.h"
#include "presentation/list_screen_state.h"

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class GetInvoicesUseCase;
class InvoicesLocalDataSource;

// The state of the invoices list (a ListScreenState): Loading until the first answer, then
// Ready / Empty / NoResults with the invoices, or Error (a Failure, or the text of another
// error). A reload keeps what is shown and raises `refreshing`; `markStale()` (an invoice was
// changed or deleted on another screen) drops it. `items` are the cards narrowed by the search
// text (invoice number only, folded by foldForSearch, untrimmed, applied at once), the status
// filter and the day range.
class InvoicesList : public ListScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The status the shown invoices have; empty: every status.
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY filtersChanged)
    // The filter's choices in order, each {value, key}: the status and its text's key.
    Q_PROPERTY(QVariantList statusChoices READ statusChoices CONSTANT)

public:
    explicit InvoicesList(QObject *parent = nullptr);
    ~InvoicesList() override;

    // Puts `invoice` in place of the one with its id, or first when there is none; the list
    // shows it at once (an empty list stands in when there was no data).
    void upsertInvoice(const Invoice &invoice);

    // The loaded invoices (during a reload, the previous ones); empty after an error.
    const QList<Invoice> &invoices() const { return m_cards.invoices(); }
    // All loaded cards, unfiltered (the source of `items`).
    InvoiceCardsModel *cards() { return &m_cards; }
    // The name and the reader of the kept invoices (the reports read them when offline).
    static QString keptListName() { return QStringLiteral("invoices"); }
    static ListPage keptPage(const QStringList &rows);

    QString statusFilter() const { return m_statusFilter; }
    void setStatusFilter(const QString &status);
    static QVariantList statusChoices();

protected:
    RowSearchText rowSearchText(int sourceRow) const override;
    QDateTime rowInstant(int sourceRow) const override;
    bool filtersAccept(int sourceRow) const override;
    bool ownFiltersSet() const override { return !m_statusFilter.isEmpty(); }
    void clearOwnFilters() override { m_statusFilter.clear(); }
    QCoro::Task<Result<ListPage>> fetch(int page) override;
    void showPage(int page, const ListPage &fetched, const QList<bool> &fresh) override;
    void clearRows() override;
    QString keptName() const override { return keptListName(); }
    QStringList keptRows() const override;
    KeptReader keptReader() const override { return &keptPage; }
    QCoro::Task<ListPage> withUnsent(ListPage kept) override;

private:
    // The columns of the table on wide windows and of the export.
    void declareColumns();
    GetInvoicesUseCase *m_useCase = nullptr;
    InvoicesLocalDataSource *m_local = nullptr;
    InvoiceCardsModel m_cards;
    QString m_statusFilter;
};
