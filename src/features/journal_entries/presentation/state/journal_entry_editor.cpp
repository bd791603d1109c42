/*
 * Holds the form of a journal entry with its debit and credit lines, and turns it into the request
 * that saves it. Edits of a line go through setLine() into the line model, whose signals the
 * editor passes on as totalsChanged; the sums are computed from the rows on demand and not stored.
 * Each row keeps the typed texts beside the amounts read from them. For a save, validate() judges
 * the form and prepareSave() copies it into an object that sends the copy and describes it for the
 * queue.
 */
#include "journal_entry_editor.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "core/utils/formatters.h"
#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "data/models/json_fields.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "presentation/transient_messenger.h"

#include <QCborArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

QString translate(const char *key) {
    return AppLocalizations::instance()->translate(QLatin1String(key));
}

// Sums the lines of a copied form for the request body. JournalEntryEditor::totalDebit() does the
// same over the rows on screen, so the two must keep to the same rule.
double debitOf(const QList<JournalEntryLine> &lines) {
    double sum = 0.0;
    for (const JournalEntryLine &line : lines)
        sum += line.debit;
    return sum;
}

double creditOf(const QList<JournalEntryLine> &lines) {
    double sum = 0.0;
    for (const JournalEntryLine &line : lines)
        sum += line.credit;
    return sum;
}

QCoro::Task<JournalEntryModel> readEntry(ApiService *api, QString id) {
    const QJsonObject json = co_await api->getJournalEntry(id);
    co_return JournalEntryModel::fromJson(json);
}

// One save of one entry. It works on its own constant copy of the form, so edits made while the
// request runs do not reach it. An empty entry id in that copy makes it a create, any other id an
// update.
class JournalEntrySave : public EditorSave {
public:
    explicit JournalEntrySave(JournalEntryEditor::Form form)
        : m_form(std::move(form)) {}

    QCoro::Task<QJsonObject> send(ApiService *api) override {
        const QCborMap body = JournalEntryEditor::payloadOf(m_form);
        return editing() ? api->updateJournalEntry(m_form.entryId, body)
                         : api->createJournalEntry(body, createKey());
    }
    // The queue gets the back end's answer as compact JSON, not the body that was sent.
    EditorQueueEntry queueEntry(const QJsonObject &answer) const override {
        const QString table = QStringLiteral("journal_entries");
        const QString data = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        // An edit the back end accepted is held there already: its entry is settled, not queued.
        if (editing())
            return EditorQueueEntry{.operation = QStringLiteral("update"),
                                    .table = table,
                                    .recordId = m_form.entryId,
                                    .data = data,
                                    .settled = true};
        // The form of a new entry holds no id, so here the id is looked up in the answer.
        return EditorQueueEntry{
            .operation = QStringLiteral("create"),
            .table = table,
            .recordId = EditorState::recordId(answer, JournalEntryEditor::kRecordIdKeys,
                                              EditorState::nowMillisText()),
            .data = data,
        };
    }
    // An update names its entry by id, so sending it again writes the same values to the same
    // entry. A create has no id yet, and each call of payloadOf() makes its entry number anew.
    bool repeatable() const override { return editing(); }

private:
    bool editing() const { return !m_form.entryId.isEmpty(); }

    const JournalEntryEditor::Form m_form;
};

} // namespace

// --- lines ---

int JournalEntryLinesModel::rowCount(const QModelIndex &parent) const {
    // The lines are a flat list, so a valid parent, being a line itself, has no rows below it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JournalEntryLinesModel::data(const QModelIndex &index, int role) const {
    // Turns away an index of another model, one out of range and one with a parent, so the at()
    // below stays within the list.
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
    // The model must announce the new row before the list grows and close the announcement after
    // it. The rowsInserted signal this sends is also what refreshes the editor's totals.
    beginInsertRows({}, at, at);
    m_rows.append(std::move(row));
    endInsertRows();
}

void JournalEntryLinesModel::remove(int index) {
    // The range is checked first because beginRemoveRows() may only name a row that exists.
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
    // No roles are named, which tells a view that any of them may have changed.
    emit dataChanged(this->index(index), this->index(index));
}

void JournalEntryLinesModel::reset(QList<Row> rows) {
    // A reset is one signal for the whole list, so filling the form announces the totals once, not
    // once per line.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// --- editor ---

JournalEntryEditor::JournalEntryEditor(QObject *parent)
    : EditorState(parent) {
    // These four signals cover every way the model changes its rows, so the editor's methods need
    // no signal of their own for the totals.
    connect(&m_lines, &QAbstractItemModel::rowsInserted, this, &JournalEntryEditor::totalsChanged);
    connect(&m_lines, &QAbstractItemModel::rowsRemoved, this, &JournalEntryEditor::totalsChanged);
    connect(&m_lines, &QAbstractItemModel::dataChanged, this, &JournalEntryEditor::totalsChanged);
    connect(&m_lines, &QAbstractItemModel::modelReset, this, &JournalEntryEditor::totalsChanged);
}

// Only stores the id; load() is what reads the entry.
void JournalEntryEditor::setEntryId(const QString &id) {
    if (m_entryId == id)
        return;
    m_entryId = id;
    emit entryIdChanged();
}

void JournalEntryEditor::setDescription(const QString &text) {
    // An unchanged text emits nothing, so a field bound both ways does not answer its own change.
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
    return DateFormatter::numericDay(day());
}

void JournalEntryEditor::pickDay(const QDate &day) {
    if (!day.isValid())
        return;
    // The day is stored as local midnight, replacing any time of day a loaded entry had. An
    // invalid date leaves the old one in place.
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

// Looks at the typed texts and not at the amounts, because amountOf() can turn a refused text into
// 0, and the amount alone no longer tells.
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
    // Stricter than the details screen: equal totals must also come to at least one cent. Debits
    // of 60 and 40 against a credit of 100 pass, while an entry of zeros does not.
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

// A text that cannot be read as a number counts as 0.
double JournalEntryEditor::amountOf(const QString &text) {
    return NumberText::parseReal(text).value_or(0.0);
}

// An amount that is not above zero gives an empty field, so a loaded line with debit 50 and credit
// 0 shows text on the debit side only.
QString JournalEntryEditor::fieldText(double amount) {
    return amount > 0 ? JsonFields::realText(amount) : QString();
}

void JournalEntryEditor::addLine() {
    JournalEntryLinesModel::Row row;
    row.line.id = nowMillisText();
    m_lines.append(std::move(row));
}

// An entry keeps at least two lines: with three, one can go; with two, the call does nothing. The
// index itself is checked by the model.
void JournalEntryEditor::removeLine(int index) {
    if (m_lines.rows().size() <= 2)
        return;
    m_lines.remove(index);
}

// Writes a line back as a whole. A text given as nullopt stays as it was typed, while an empty
// string clears the field: setAccount() relies on the first, the amount setters on the second.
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
    // The one typed text serves as both code and name, so editing the account of a loaded line
    // replaces both.
    line.accountCode = text;
    line.accountName = text;
    setLine(index, std::move(line), std::nullopt, std::nullopt);
}

// A line is either a debit or a credit, so any change here clears the other side. Typing 50 on a
// line with a credit of 20 leaves debit 50, credit 0 and an empty credit field. The text is kept
// as typed, not rebuilt from the amount.
void JournalEntryEditor::setDebitText(int index, const QString &text) {
    if (index < 0 || index >= m_lines.rows().size())
        return;
    JournalEntryLine line = m_lines.rows().at(index).line;
    line.debit = amountOf(text);
    line.credit = 0.0;
    setLine(index, std::move(line), text, QString());
}

// The counterpart of setDebitText(): any change of the credit, even to an empty text, sets the
// debit to 0 and empties its field.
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
        // A new entry has nothing to fetch and starts with two blank lines, the fewest
        // removeLine() leaves. Lines already there are kept.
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
    const Captured<JournalEntryModel> loaded = co_await capture(readEntry(api, id));
    // The editor may have been destroyed during the wait, so the guard is checked before any
    // member is used.
    if (!self)
        co_return;
    if (loaded) {
        const JournalEntryModel &entry = loaded.value();
        m_description = entry.description;
        m_reference = entry.reference.value_or(QString());
        m_notes = entry.notes.value_or(QString());
        m_date = entry.date;
        QList<JournalEntryLinesModel::Row> rows;
        for (const JournalEntryLine &line : entry.lines)
            rows.append({line, fieldText(line.debit), fieldText(line.credit)});
        m_lines.reset(std::move(rows));
        // Covers the fields assigned directly above; the lines were already announced by the
        // reset.
        emit formChanged();
    } else {
        TransientMessenger::instance()->failure(QStringLiteral("Failed to load journal entry: ") +
                                                errorText(loaded.error()));
        // Blank lines are added just when the form has none, so a failed reload does not wipe
        // lines that are there.
        if (m_lines.rows().isEmpty()) {
            addLine();
            addLine();
        }
    }
    // The form shows in either case; a failed load still saves as an update of this entry.
    setPhase(Ready);
}

// Copies the amounts but leaves the typed texts behind, so what was typed reaches a save only as
// the number read from it.
JournalEntryEditor::Form JournalEntryEditor::form() const {
    QList<JournalEntryLine> lines;
    lines.reserve(m_lines.rows().size());
    for (const auto &row : m_lines.rows())
        lines.append(row.line);
    return Form{
        .entryId = m_entryId,
        .description = m_description,
        .reference = m_reference,
        .notes = m_notes,
        .date = m_date,
        .lines = std::move(lines),
    };
}

// Works from the given form alone, so a save can build its body without the editor. The totals are
// summed from the same lines that are sent.
QCborMap JournalEntryEditor::payloadOf(const Form &form) {
    QCborArray lineArray;
    for (const JournalEntryLine &line : form.lines) {
        lineArray.append(QCborMap{{QStringLiteral("account_code"), line.accountCode},
                                  {QStringLiteral("account_name"), line.accountName},
                                  {QStringLiteral("debit"), line.debit},
                                  {QStringLiteral("credit"), line.credit}});
    }
    // An empty reference or note is sent as null. The description goes as it is, since validate()
    // refuses an empty one.
    const auto textOrNull = [](const QString &text) {
        return text.isEmpty() ? QCborValue(nullptr) : QCborValue(text);
    };
    QCborMap body{
        {QStringLiteral("description"), form.description},
        {QStringLiteral("reference"), textOrNull(form.reference)},
        {QStringLiteral("notes"), textOrNull(form.notes)},
        {QStringLiteral("date"), Iso8601::format(form.date)},
        {QStringLiteral("total_debit"), debitOf(form.lines)},
        {QStringLiteral("total_credit"), creditOf(form.lines)},
        {QStringLiteral("lines"), lineArray},
    };
    // Only a new entry is given a number here; the body of an update leaves the key out.
    if (form.entryId.isEmpty())
        body.insert(QStringLiteral("entry_number"), QStringLiteral("JE-") + nowMillisText());
    return body;
}

bool JournalEntryEditor::validate() {
    // While an entry loads, the form does not hold it yet, so nothing may be saved.
    if (phase() == Loading)
        return false;
    const QString required = m_description.isEmpty() ? translate("field_required") : QString();
    // Runs before the return below, so that filling in the description also clears an old error.
    // Comparing first means formChanged is sent when the message appears or goes, not on each
    // failed try.
    if (required != m_descriptionError) {
        m_descriptionError = required;
        emit formChanged();
    }
    if (!required.isEmpty())
        return false;
    // The refused amount's field says why.
    if (amountsRefused())
        return false;
    // Refused amounts are ruled out by now, so this means that the totals differ or do not reach
    // one cent; both cases get the same message.
    if (!isBalanced()) {
        TransientMessenger::instance()->failure(translate("entry_not_balanced"));
        return false;
    }
    return true;
}

std::unique_ptr<EditorSave> JournalEntryEditor::prepareSave() const {
    return std::make_unique<JournalEntrySave>(form());
}

QString JournalEntryEditor::savedText() const {
    return translate(editMode() ? "entry_updated" : "entry_created");
}
