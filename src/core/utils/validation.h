#pragma once

#include <QString>
#include <optional>

// Normalising of user input; lengths are counted in UTF-16 code units.
class Validation {
public:
    static constexpr int kUsernameMaxLength = 128;
    // Nothing stays nothing; otherwise the trimmed text, or nothing when that is empty.
    static std::optional<QString> sanitizeOptional(const std::optional<QString> &text);
    // The trimmed user name when present and at most 128 code units long; otherwise nothing.
    static std::optional<QString> username(const std::optional<QString> &text);
};
