#include "journal_entry_details_state.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/utils/number_text.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/sync_service.h"
#include "presentation/transient_messenger.h"

#include <QColor>
#include <QVariantMap>
#include <cmath>

JournalEntryDetailsState::JournalEntryDetailsState(QObject *parent)
    : ScreenState(parent) {}

void JournalEntryDetailsState::setEntryId(const QString &id) {
    if (m_entryId == id)
        return;
    m_entryId = id;
    emit entryIdChanged();
}

QString JournalEntryDetailsState::dayText(const QDateTime &date) {
    if (!date.isValid())
        return QString();
    const QDate day = date.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString JournalEntryDetailsState::dateText() const {
    return m_entry ? dayText(m_entry->date) : QString();
}

QVariantList JournalEntryDetailsState::lines() const {
    QVariantList out;
    if (!m_entry)
        return out;
    for (const JournalEntryLine &line : m_entry->lines) {
        out.append(QVariantMap{
            {QStringLiteral("accountCode"), line.accountCode},
            {QStringLiteral("accountName"), line.accountName},
            {QStringLiteral("debit"), line.debit},
            {QStringLiteral("credit"), line.credit},
            {QStringLiteral("debitText"), NumberText::fixed(line.debit, 2)},
            {QStringLiteral("creditText"), NumberText::fixed(line.credit, 2)},
        });
    }
    return out;
}

QString JournalEntryDetailsState::totalDebitText() const {
    return m_entry ? NumberText::fixed(m_entry->totalDebit, 2) : QString();
}

QString JournalEntryDetailsState::totalCreditText() const {
    return m_entry ? NumberText::fixed(m_entry->totalCredit, 2) : QString();
}

QString JournalEntryDetailsState::differenceText() const {
    return m_entry ? NumberText::fixed(std::fabs(m_entry->totalDebit - m_entry->totalCredit), 2) : QString();
}

bool JournalEntryDetailsState::isBalanced(double totalDebit, double totalCredit) {
    return JournalMoney::sameAmount(totalDebit, totalCredit);
}

bool JournalEntryDetailsState::balanced() const {
    return m_entry && isBalanced(m_entry->totalDebit, m_entry->totalCredit);
}

QCoro::Task<> JournalEntryDetailsState::load() {
    QPointer<ScreenState> self = guard();
    if (phase() != Ready)
        setLoading();
    const QString id = m_entryId;
    ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
    std::optional<JournalEntryModel> loaded;
    std::exception_ptr error;
    try {
        const QJsonObject json = co_await api->getJournalEntry(id);
        loaded = JournalEntryModel::fromJson(json);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        m_entry.reset();
        emit entryChanged();
        setError(errorText(error));
        co_return;
    }
    m_entry = std::move(loaded);
    emit entryChanged();
    setPhase(Ready);
}

void JournalEntryDetailsState::deleteEntry() {
    deleteEntryAndWait();
}

QCoro::Task<> JournalEntryDetailsState::deleteEntryAndWait() {
    if (!m_entry || m_deleting)
        co_return;
    QPointer<JournalEntryDetailsState> self(this);
    const QString id = m_entry->id;
    ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
    SyncService *sync = ProviderRegistry::current().read(syncServiceProvider);
    m_deleting = true;
    emit deletingChanged();
    bool failed = false;
    try {
        co_await api->deleteJournalEntry(id);
        QCoro::Task<> settled = sync->settle(QStringLiteral("journal_entries"), id, std::nullopt);
        co_await settled;
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    m_deleting = false;
    emit deletingChanged();
    AppLocalizations *texts = AppLocalizations::instance();
    if (failed) {
        TransientMessenger::instance()->show(texts->translate(QStringLiteral("error_occurred")),
                                             TransientMessenger::Failure);
        co_return;
    }
    TransientMessenger::instance()->show(texts->translate(QStringLiteral("journal_entry_deleted")),
                                         TransientMessenger::Success);
    emit deleted();
}
