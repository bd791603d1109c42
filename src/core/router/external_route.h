#pragma once

#include <QString>
#include <optional>

// A route asked for from outside the window: `--open /journal-entries/add`, a link
// `tallyvane:/client-details/1001`, or a second start handing its route over. The text comes from
// outside, so only the shape of a route path passes: "/" and up to 4 segments of letters, digits,
// "-", "_", "." and "~" (not "." or ".." alone), at most 256 characters, nothing else. A link has
// no host part ("tallyvane://…" is refused), no query and no fragment.
namespace ExternalRoute {

constexpr auto kScheme = "tallyvane";
constexpr int kMaxLength = 256;
constexpr int kMaxSegments = 4;

// The route path, or nothing when the text is not an acceptable route.
std::optional<QString> parse(const QString &text);

} // namespace ExternalRoute
