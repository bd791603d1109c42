#pragma once

#include <array>
#include <cstddef>
#include <span>

// The built-in table of interface texts: every key with its English and Arabic text, in the
// table's order. Both languages hold exactly the same keys.
namespace AppLocalizationsTable {

struct Entry {
    const char16_t *key;
    const char16_t *en;
    const char16_t *ar;
};

inline constexpr std::size_t kKeyCount = 264;

const std::array<Entry, kKeyCount> &entries();

// Texts of screens whose keys the table above does not hold; consulted after it. New keys are
// appended at its end.
std::span<const Entry> extraEntries();

} // namespace AppLocalizationsTable
