#pragma once

#include "core/errors/failures.h"
#include "features/payments/domain/entities/payment.h"
#include "payment_cards_model.h"
#include "presentation/list_screen_state.h"

#include <QList>
#include <QPointer>
#include <optional>

class GetPaymentsUseCase;

// The state of the payments tab. The first load shows Loading; `reload()` (retry,
// pull-to-refresh) keeps what is shown and raises `refreshing` until it ends; `markStale()`
// drops what is shown, goes back to Loading and loads afresh (after a payment was created or
// deleted elsewhere). Search: the payment number contains the text, case-insensitive, untrimmed.
class PaymentsList : public ListScreenState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PaymentsList(QObject *parent = nullptr);
    ~PaymentsList() override;

    Q_INVOKABLE void markStale();

    // The loaded payments (during a reload, the previous ones); empty in the error state.
    const QList<Payment> &payments() const { return m_cards.payments(); }
    // The failure of the error state.
    std::optional<Failure> failure() const { return m_failure; }

    static bool matches(const QString &paymentNumber, const QString &search);

protected:
    QCoro::Task<> load() override;
    bool acceptsRow(int sourceRow, const QString &search) const override;
    QCoro::Task<FetchedPage> fetchPage(int page) override;
    void appendPage(const QList<bool> &fresh) override;

private:
    GetPaymentsUseCase *m_useCase = nullptr;
    PaymentCardsModel m_cards;
    std::optional<Failure> m_failure;
    // Only the newest load reports: one started before a markStale() must not bring back the
    // list it made stale.
    quint64 m_generation = 0;
    QList<Payment> m_fetched; // the page fetched last, until appended
};

// The editor and the details screen reach the payments list through `paymentsListProvider`.
class PaymentsListWatch : public ListWatch<PaymentsList> {};
