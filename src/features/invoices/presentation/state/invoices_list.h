#pragma once

#include "core/errors/failures.h"
#include "features/invoices/domain/entities/invoice.h"
#include "invoice_cards_model.h"
#include "presentation/list_screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class GetInvoicesUseCase;

// The state of the invoices list (a ListScreenState): Loading until the first answer, then
// Ready / Empty / NoResults with the invoices, or Error (a Failure, or the text of another
// error). A reload keeps what is shown and raises `refreshing`. `items` are the cards narrowed
// by the search text (invoice number only, case-insensitive, untrimmed, applied at once).
class InvoicesList : public ListScreenState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit InvoicesList(QObject *parent = nullptr);
    ~InvoicesList() override;

    // Drops what is shown, goes back to Loading and loads afresh (an invoice was changed or
    // deleted on another screen).
    Q_INVOKABLE void markStale();

    // Puts `invoice` in place of the one with its id, or first when there is none; the list
    // shows it at once (an empty list stands in when there was no data).
    void upsertInvoice(const Invoice &invoice);

    // The loaded invoices (during a reload, the previous ones); empty after an error.
    const QList<Invoice> &invoices() const { return m_cards.invoices(); }
    // The failure of the error state, when it was a Failure.
    std::optional<Failure> failure() const { return m_failure; }
    // All loaded cards, unfiltered (the source of `items`).
    InvoiceCardsModel *cards() { return &m_cards; }

protected:
    QCoro::Task<> load() override;
    bool acceptsRow(int sourceRow, const QString &search) const override;
    QCoro::Task<FetchedPage> fetchPage(int page) override;
    void appendPage(const QList<bool> &fresh) override;

private:
    void setData(QList<Invoice> invoices);
    void setFailed(std::optional<Failure> failure, QString message);

    GetInvoicesUseCase *m_useCase = nullptr;
    InvoiceCardsModel m_cards;
    std::optional<Failure> m_failure;
    QList<Invoice> m_fetched; // the page fetched last, until appended
    // Only the newest load reports: one started before a markStale() must not bring back the
    // list it made stale.
    quint64 m_generation = 0;
};

// The details screen reaches the invoices list through `invoicesListProvider`.
class InvoicesListWatch : public ListWatch<InvoicesList> {};
