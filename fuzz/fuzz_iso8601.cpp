// The ISO-8601 reader (Iso8601::parse), as every record and the secret store use it.
//
// Invariants: a value read is valid, UTC when the text has a zone and local otherwise, and
// Iso8601::format writes it as a text that reads back as the same instant in the same zone.
#include "fuzz_support.h"

#include "core/utils/iso8601.h"

TALLYVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using FuzzSupport::check;
    const QString text = FuzzSupport::text(data, size);

    const std::optional<QDateTime> value = Iso8601::parse(text);
    if (!value)
        return 0;
    check(value->isValid(), "a value read is valid");
    check(value->timeSpec() == Qt::UTC || value->timeSpec() == Qt::LocalTime, "UTC or local time");

    const QString written = Iso8601::format(*value);
    const std::optional<QDateTime> again = Iso8601::parse(written);
    check(again.has_value(), "what the writer writes reads", text + QStringLiteral(" -> ") + written);
    check(*again == *value && again->timeSpec() == value->timeSpec(), "written and read again: the same",
          text + QStringLiteral(" -> ") + written);
    check(Iso8601::format(*again) == written, "written twice: the same text", written);
    return 0;
}
