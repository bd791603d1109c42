/*
 * Trims before it judges, so whitespace-only input counts as nothing and padding never uses up the
 * length limit: 128 letters between spaces still pass.
 */
#include "validation.h"

std::optional<QString> Validation::sanitizeOptional(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> Validation::username(const std::optional<QString> &text) {
    std::optional<QString> value = sanitizeOptional(text);
    if (!value || value->size() > kUsernameMaxLength)
        return std::nullopt;
    return value;
}
