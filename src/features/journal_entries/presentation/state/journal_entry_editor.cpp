#include "journal_entry_editor.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "data/models/json_fields.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/sync_service.h"
#include "presentation/transient_messenger.h"

#include <QCborArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

QString nowMilliseconds() {
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

QString translate(const char *key) {
    return AppLocalizations::instance()->translate(QLatin1String(key));
}

} // namespace

// --- lines ---

int JournalEntryLinesModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JournalEntryLinesModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case LineIdRole:
        return row.line.id;
    case AccountNameRole:
        return row.line.accountName;
    case DebitTextRole:
        return row.debitText;
    case CreditTextRole:
        return row.creditText;
    default:
        return {};
    }
}

QHash<int, QByteArray> JournalEntryLinesModel::roleNames() const {
    return {{LineIdRole, "lineId"},
            {AccountNameRole, "accountName"},
            {DebitTextRole, "debitText"},
            {CreditTextRole, "creditText"}};
}

void JournalEntryLinesModel::append(Row row) {
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(std::move(row));
    endInsertRows();
}

void JournalEntryLinesModel::remove(int index) {
    if (index < 0 || index >= m_rows.size())
        return;
    beginRemoveRows({}, index, index);
    m_rows.removeAt(index);
    endRemoveRows();
}

void JournalEntryLinesModel::replace(int index, Row row) {
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index] = std::move(row);
    emit dataChanged(this->index(index), this->index(index));
}

void JournalEntryLinesModel::reset(QList<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// --- editor ---

JournalEntryEditor::JournalEntryEditor(QObject *parent)
    : ScreenState(parent) {
    connect(&m_lines, &QAbstractItemModel::rowsInserted, this, &JournalEntryEditor::totalsChanged);
    connect(&m_lines, &QAbstractItemModel::rowsRemoved, this, &JournalEntryEditor::totalsChanged);
    connect(&m_lines, &QAbstractItemModel::dataChanged, this, &JournalEntryEditor::totalsChanged);
    connect(&m_lines, &QAbstractItemModel::modelReset, this, &JournalEntryEditor::totalsChanged);
}

void JournalEntryEditor::setEntryId(const QString &id) {
    if (m_entryId == id)
        return;
    m_entryId = id;
    emit entryIdChanged();
}

void JournalEntryEditor::setDescription(const QString &text) {
    if (m_description == text)
        return;
    m_description = text;
    emit formChanged();
}

void JournalEntryEditor::setReference(const QString &text) {
    if (m_reference == text)
        return;
    m_reference = text;
    emit formChanged();
}

void JournalEntryEditor::setNotes(const QString &text) {
    if (m_notes == text)
        return;
    m_notes = text;
    emit formChanged();
}

QString JournalEntryEditor::dateText() const {
    const QDate d = day();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

void JournalEntryEditor::pickDay(const QDate &day) {
    if (!day.isValid())
        return;
    m_date = QDateTime(day, QTime(0, 0), Qt::LocalTime);
    emit formChanged();
}

double JournalEntryEditor::totalDebit() const {
    double sum = 0.0;
    for (const auto &row : m_lines.rows())
        sum += row.line.debit;
    return sum;
}

double JournalEntryEditor::totalCredit() const {
    double sum = 0.0;
    for (const auto &row : m_lines.rows())
        sum += row.line.credit;
    return sum;
}

bool JournalEntryEditor::amountsRefused() const {
    for (const auto &row : m_lines.rows()) {
        if (NumberText::notFinite(row.debitText) || NumberText::notFinite(row.creditText))
            return true;
    }
    return false;
}

bool JournalEntryEditor::isBalanced() const {
    // A refused amount reads as nothing: the rest must not pass as balanced without it.
    if (amountsRefused())
        return false;
    const double debit = totalDebit();
    return JournalMoney::sameAmount(debit, totalCredit()) && JournalMoney::cents(debit) > 0;
}

QString JournalEntryEditor::totalDebitText() const {
    return NumberText::fixed(totalDebit(), 2);
}

QString JournalEntryEditor::totalCreditText() const {
    return NumberText::fixed(totalCredit(), 2);
}

QString JournalEntryEditor::differenceText() const {
    return NumberText::fixed(std::fabs(totalDebit() - totalCredit()), 2);
}

double JournalEntryEditor::amountOf(const QString &text) {
    return NumberText::parseReal(text).value_or(0.0);
}

QString JournalEntryEditor::fieldText(double amount) {
    return amount > 0 ? JsonFields::realText(amount) : QString();
}

void JournalEntryEditor::addLine() {
    JournalEntryLinesModel::Row row;
    row.line.id = nowMilliseconds();
    m_lines.append(std::move(row));
}

void JournalEntryEditor::removeLine(int index) {
    if (m_lines.rows().size() <= 2)
        return;
    m_lines.remove(index);
}

void JournalEntryEditor::setLine(int index, JournalEntryLine line, std::optional<QString> debitText,
                                 std::optional<QString> creditText) {
    if (index < 0 || index >= m_lines.rows().size())
        return;
    JournalEntryLinesModel::Row row = m_lines.rows().at(index);
    row.line = std::move(line);
    if (debitText)
        row.debitText = *debitText;
    if (creditText)
        row.creditText = *creditText;
    m_lines.replace(index, std::move(row));
}

void JournalEntryEditor::setAccount(int index, const QString &text) {
    if (index < 0 || index >= m_lines.rows().size())
        return;
    JournalEntryLine line = m_lines.rows().at(index).line;
    line.accountCode = text;
    line.accountName = text;
    setLine(index, std::move(line), std::nullopt, std::nullopt);
}

void JournalEntryEditor::setDebitText(int index, const QString &text) {
    if (index < 0 || index >= m_lines.rows().size())
        return;
    JournalEntryLine line = m_lines.rows().at(index).line;
    line.debit = amountOf(text);
    line.credit = 0.0;
    setLine(index, std::move(line), text, QString());
}

void JournalEntryEditor::setCreditText(int index, const QString &text) {
    if (index < 0 || index >= m_lines.rows().size())
        return;
    JournalEntryLine line = m_lines.rows().at(index).line;
    line.credit = amountOf(text);
    line.debit = 0.0;
    setLine(index, std::move(line), QString(), text);
}

QCoro::Task<> JournalEntryEditor::load() {
    if (!editMode()) {
        if (m_lines.rows().isEmpty()) {
            addLine();
            addLine();
        }
        setPhase(Ready);
        co_return;
    }
    QPointer<ScreenState> self = guard();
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
    if (loaded) {
        m_description = loaded->description;
        m_reference = loaded->reference.value_or(QString());
        m_notes = loaded->notes.value_or(QString());
        m_date = loaded->date;
        QList<JournalEntryLinesModel::Row> rows;
        for (const JournalEntryLine &line : loaded->lines)
            rows.append({line, fieldText(line.debit), fieldText(line.credit)});
        m_lines.reset(std::move(rows));
        emit formChanged();
    } else {
        TransientMessenger::instance()->show(
            QStringLiteral("Failed to load journal entry: ") + errorText(error), TransientMessenger::Failure);
        if (m_lines.rows().isEmpty()) {
            addLine();
            addLine();
        }
    }
    // The form shows in either case; a failed load still saves as an update of this entry.
    setPhase(Ready);
}

QCborMap JournalEntryEditor::payload() const {
    QCborArray lineArray;
    for (const auto &row : m_lines.rows()) {
        lineArray.append(QCborMap{{QStringLiteral("account_code"), row.line.accountCode},
                                  {QStringLiteral("account_name"), row.line.accountName},
                                  {QStringLiteral("debit"), row.line.debit},
                                  {QStringLiteral("credit"), row.line.credit}});
    }
    const auto textOrNull = [](const QString &text) {
        return text.isEmpty() ? QCborValue(nullptr) : QCborValue(text);
    };
    QCborMap body{
        {QStringLiteral("description"), m_description},
        {QStringLiteral("reference"), textOrNull(m_reference)},
        {QStringLiteral("notes"), textOrNull(m_notes)},
        {QStringLiteral("date"), Iso8601::format(m_date)},
        {QStringLiteral("total_debit"), totalDebit()},
        {QStringLiteral("total_credit"), totalCredit()},
        {QStringLiteral("lines"), lineArray},
    };
    if (!editMode())
        body.insert(QStringLiteral("entry_number"), QStringLiteral("JE-") + nowMilliseconds());
    return body;
}

void JournalEntryEditor::setSaving(bool saving) {
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void JournalEntryEditor::save() {
    saveAndWait();
}

QCoro::Task<> JournalEntryEditor::saveAndWait() {
    if (m_saving || phase() == Loading)
        co_return;
    const QString required = m_description.isEmpty() ? translate("field_required") : QString();
    if (required != m_descriptionError) {
        m_descriptionError = required;
        emit formChanged();
    }
    if (!required.isEmpty())
        co_return;
    // The refused amount's field says why.
    if (amountsRefused())
        co_return;
    if (!isBalanced()) {
        TransientMessenger::instance()->show(translate("entry_not_balanced"), TransientMessenger::Failure);
        co_return;
    }
    QPointer<JournalEntryEditor> self(this);
    setSaving(true);
    // Everything the save needs is copied: leaving the screen does not stop it.
    const bool editing = editMode();
    const QString id = m_entryId;
    const QCborMap body = payload();
    ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
    SyncService *sync = ProviderRegistry::current().read(syncServiceProvider);
    std::exception_ptr error;
    bool accepted = false;
    try {
        QJsonObject answer;
        QString recordId = id;
        if (editing) {
            answer = co_await api->updateJournalEntry(id, body);
        } else {
            answer = co_await api->createJournalEntry(body);
            recordId.clear();
            for (const char *key : {"id", "entry_id", "entry_number"}) {
                const std::optional<QString> text = NumberText::jsonText(answer.value(QLatin1String(key)));
                if (text) {
                    recordId = *text;
                    break;
                }
            }
            if (recordId.isEmpty())
                recordId = nowMilliseconds();
        }
        accepted = true;
        const QString data = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        const QString operation = editing ? QStringLiteral("update") : QStringLiteral("create");
        const QString table = QStringLiteral("journal_entries");
        // An edit the back end accepted is held there already: its entry is settled, not queued.
        QCoro::Task<> kept =
            editing ? sync->settle(table, recordId, answer) : sync->enqueue(operation, table, recordId, data);
        co_await kept;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    setSaving(false);
    if (error && accepted) {
        // The back end holds the entry; saving again would create a second one.
        qCWarning(lcUi) << "a saved journal entry could not be queued:" << errorText(error);
        TransientMessenger::instance()->show(savedButNotKeptText(error), TransientMessenger::Failure);
        emit finished();
        co_return;
    }
    const ApiService::WriteOutcome outcome =
        error ? ApiService::writeOutcomeOf(error) : ApiService::WriteOutcome::notApplied;
    if (error && (outcome == ApiService::WriteOutcome::applied ||
                  (outcome == ApiService::WriteOutcome::unknown && !editing))) {
        // The back end holds the entry, or may: saving again could make a second one.
        qCWarning(lcUi) << "a sent journal entry has no usable answer:" << errorText(error);
        TransientMessenger::instance()->show(outcome == ApiService::WriteOutcome::applied
                                                 ? savedButNotKeptText(error)
                                                 : translate("may_have_been_saved"),
                                             TransientMessenger::Failure);
        emit finished();
        co_return;
    }
    if (error) {
        const QString text = ApiService::isConnectionError(error)
                                 ? translate("connection_error")
                                 : QStringLiteral("Error: ") + errorText(error);
        TransientMessenger::instance()->show(text, TransientMessenger::Failure);
        co_return;
    }
    TransientMessenger::instance()->show(translate(editing ? "entry_updated" : "entry_created"),
                                         TransientMessenger::Success);
    emit finished();
}
