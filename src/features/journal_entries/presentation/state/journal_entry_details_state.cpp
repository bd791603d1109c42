/*
 * Loads one journal entry and turns it into the values and ready-made texts its screen shows.
 * load() fetches the entry into m_entry, record() builds a new map from it on each call, and
 * removal() describes its deletion. m_entry is the one piece of data they share: while it is
 * empty, record() gives an empty map and removal() gives nothing.
 */
#include "journal_entry_details_state.h"

#include "core/registry/provider_registry.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"

#include <QVariantMap>
#include <cmath>

namespace {

// `id` is taken by value, so the coroutine keeps its own copy across the wait.
QCoro::Task<JournalEntryModel> fetch(ApiService *api, QString id) {
    const QJsonObject json = co_await api->getJournalEntry(id);
    co_return JournalEntryModel::fromJson(json);
}

QString money(double value) {
    return NumberText::fixed(value, 2);
}

} // namespace

JournalEntryDetailsState::JournalEntryDetailsState(QObject *parent)
    : RecordScreenState(parent) {}

QVariantMap JournalEntryDetailsState::record() const {
    if (!m_entry)
        return {};
    const JournalEntryModel &e = *m_entry;
    QVariantList lines;
    for (const JournalEntryLine &line : e.lines) {
        lines.append(QVariantMap{
            {QStringLiteral("accountCode"), line.accountCode},
            {QStringLiteral("accountName"), line.accountName},
            {QStringLiteral("debit"), line.debit},
            {QStringLiteral("credit"), line.credit},
            {QStringLiteral("debitText"), money(line.debit)},
            {QStringLiteral("creditText"), money(line.credit)},
        });
    }
    // The date is turned to local time before its day is taken, since an instant near midnight can
    // fall on another day. The difference has no sign: debits of 100 and credits of 120 give
    // 20.00.
    QVariantMap map{
        {QStringLiteral("id"), e.id},
        {QStringLiteral("entryNumber"), e.entryNumber},
        {QStringLiteral("status"), e.status},
        {QStringLiteral("dateText"), DateFormatter::numericDay(e.date.toLocalTime().date())},
        {QStringLiteral("description"), e.description},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("totalDebitText"), money(e.totalDebit)},
        {QStringLiteral("totalCreditText"), money(e.totalCredit)},
        {QStringLiteral("differenceText"), money(std::fabs(e.totalDebit - e.totalCredit))},
        {QStringLiteral("balanced"), balanced()},
    };
    if (e.reference)
        map.insert(QStringLiteral("reference"), *e.reference);
    if (e.notes)
        map.insert(QStringLiteral("notes"), *e.notes);
    return map;
}

bool JournalEntryDetailsState::isBalanced(double totalDebit, double totalCredit) {
    return JournalMoney::sameAmount(totalDebit, totalCredit);
}

QCoro::Task<> JournalEntryDetailsState::load() {
    // The guard turns null if this object is destroyed during the wait; no member may be touched
    // after that.
    QPointer<ScreenState> self = guard();
    if (phase() != Ready)
        setLoading();
    ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
    Captured<JournalEntryModel> answer = co_await capture(fetch(api, recordId()));
    if (!self)
        co_return;
    if (!answer) {
        failLoad(answer.error());
        co_return;
    }
    // The entry is stored and announced before the phase turns Ready, so a screen that appears on
    // Ready already finds its record.
    m_entry = answer.takeValue();
    emit recordChanged();
    setPhase(Ready);
}

std::optional<RecordScreenState::Removal> JournalEntryDetailsState::removal() {
    if (!m_entry)
        return std::nullopt;
    ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
    const QString id = m_entry->id;
    // The delete call is made while the Removal is being built, so calling removal() already asks
    // for the deletion.
    return Removal{QStringLiteral("journal_entries"),
                   id,
                   api->deleteJournalEntry(id),
                   QStringLiteral("journal_entry_deleted"),
                   {}};
}
