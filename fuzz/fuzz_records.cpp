// The strict JSON readers of the wire records. The first byte of an input chooses the reader
// ('I' invoice, 'L' invoice line, 'C' client, 'T' item, 'J' journal entry, 'E' journal entry
// line, 'P' payment; any other byte picks one by its value), the rest is the JSON text: an
// object is one record, an array a list of them (as the "data" of a list answer).
//
// Invariants: a reader raises nothing but AppException; a record read and written with toJson
// (and with toJsonText where it exists) reads back equal; the lenient number helpers of the
// list loaders take every member value without fault.
#include "fuzz_support.h"

#include "core/errors/app_exception.h"
#include "core/utils/number_text.h"
#include "data/models/client_model.h"
#include "data/models/invoice_model.h"
#include "data/models/item_model.h"
#include "data/models/journal_entry_model.h"
#include "data/models/payment_model.h"

#include <QJsonArray>
#include <QJsonDocument>

TALLYVANE_FUZZ_INIT

namespace {

using FuzzSupport::check;

QJsonObject reparsed(const QByteArray &jsonText) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText, &error);
    check(error.error == QJsonParseError::NoError && document.isObject(), "toJsonText is a JSON object",
          QString::fromUtf8(jsonText));
    return document.object();
}

// Reads `json`, writes the record and reads it again: the same record.
template <typename Record>
void roundTrip(const QJsonObject &json) {
    Record record;
    try {
        record = Record::fromJson(json);
    } catch (const AppException &) {
        return; // refused with the readers' own error: fine
    }
    (void)record.toString();
    const QJsonObject written = record.toJson();
    try {
        check(Record::fromJson(written) == record, "toJson reads back equal", record.toString());
        if constexpr (requires { record.toJsonText(); })
            check(Record::fromJson(reparsed(record.toJsonText())) == record, "toJsonText reads back equal",
                  record.toString());
    } catch (const AppException &e) {
        FuzzSupport::fail("what toJson wrote is refused", e.toString() + u'\n' + record.toString());
    }
}

// The desktop records are built from fields, not default-constructible like the rest.
void itemRoundTrip(const QJsonObject &json) {
    try {
        const ItemModel item = ItemModel::fromJson(json);
        (void)item.toString();
        try {
            check(ItemModel::fromJson(item.toJson()) == item, "toJson reads back equal", item.toString());
        } catch (const AppException &e) {
            FuzzSupport::fail("what toJson wrote is refused", e.toString() + u'\n' + item.toString());
        }
    } catch (const AppException &) {
    }
}

// The lenient helpers the customer and item loaders read members with.
void lenientHelpers(const QJsonObject &json) {
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const QJsonValue value = it.value();
        (void)NumberText::wholeNumber(value);
        if (const std::optional<QString> text = NumberText::jsonText(value)) {
            (void)NumberText::parseInt(*text);
            (void)NumberText::parseReal(*text);
        }
        (void)ClientModel::parseDoubleOrNull(value);
        (void)ClientModel::parseDateTimeOrNull(value);
    }
}

void readOne(char kind, const QJsonObject &json) {
    lenientHelpers(json);
    switch (kind) {
    case 'I':
        roundTrip<InvoiceModel>(json);
        break;
    case 'L':
        roundTrip<InvoiceItem>(json);
        break;
    case 'C':
        roundTrip<ClientModel>(json);
        break;
    case 'T':
        itemRoundTrip(json);
        break;
    case 'J':
        roundTrip<JournalEntryModel>(json);
        break;
    case 'E':
        roundTrip<JournalEntryLine>(json);
        break;
    case 'P':
        roundTrip<PaymentModel>(json);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    static constexpr char kKinds[] = {'I', 'L', 'C', 'T', 'J', 'E', 'P'};
    char kind = char(data[0]);
    if (!std::memchr(kKinds, kind, sizeof kKinds))
        kind = kKinds[data[0] % sizeof kKinds];

    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    if (document.isObject()) {
        readOne(kind, document.object());
    } else if (document.isArray()) {
        for (const QJsonValue &element : document.array()) {
            if (element.isObject())
                readOne(kind, element.toObject());
        }
    }
    return 0;
}
