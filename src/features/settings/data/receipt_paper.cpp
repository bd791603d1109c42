/*
 * Converts the paper width to and from its stored text, gives its measures in millimetres, and
 * reads or writes it through the preference store. A failure in read() goes on to its caller,
 * whereas chosen() captures it and answers with the wider paper.
 */
#include "receipt_paper.h"

#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "core/utils/preference_store.h"
#include "data/repositories/repositories_providers.h"

namespace ReceiptPapers {

QString code(ReceiptPaper paper) {
    return paper == ReceiptPaper::Mm58 ? QStringLiteral("58") : QStringLiteral("80");
}

ReceiptPaper fromCode(const QString &code) {
    return code == QLatin1StringView("58") ? ReceiptPaper::Mm58 : ReceiptPaper::Mm80;
}

qreal widthMm(ReceiptPaper paper) {
    return paper == ReceiptPaper::Mm58 ? 58 : 80;
}

// Less than widthMm(): 80 - 72 leaves 8 mm of the wider paper unprinted, 58 - 48 leaves 10 mm of
// the narrower.
qreal printableMm(ReceiptPaper paper) {
    return paper == ReceiptPaper::Mm58 ? 48 : 72;
}

QCoro::Task<ReceiptPaper> read(PreferenceStore *store) {
    const std::optional<QString> stored = co_await store->readString(kKey);
    co_return fromCode(stored.value_or(QString()));
}

QCoro::Task<> write(PreferenceStore *store, ReceiptPaper paper) {
    co_await store->writeString(kKey, code(paper));
}

QCoro::Task<ReceiptPaper> chosen() {
    // Checked before current() is used; without a registry the default is answered with no
    // warning.
    if (!ProviderRegistry::hasCurrent())
        co_return ReceiptPaper::Mm80;
    PreferenceStore *store = ProviderRegistry::current().read(preferenceStoreProvider);
    const Captured<ReceiptPaper> stored = co_await capture(read(store));
    if (!stored) {
        qCWarning(lcUi) << "the receipt paper width could not be read; 80 mm is used";
        co_return ReceiptPaper::Mm80;
    }
    co_return stored.value();
}

} // namespace ReceiptPapers
