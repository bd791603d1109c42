/*
 * Stores the value in a std::variant and tells the sides apart by index, so a left and a right
 * stay distinct even when L and R are the same type.
 */
#pragma once

#include <utility>
#include <variant>

// A value that holds either a failure (Left) or a result (Right); callers branch with fold() or
// isLeft()/left()/right().
template <typename L, typename R>
class Either {
public:
    static Either left(L value) { return Either(std::in_place_index<0>, std::move(value)); }
    static Either right(R value) { return Either(std::in_place_index<1>, std::move(value)); }

    bool isLeft() const { return m_value.index() == 0; }
    bool isRight() const { return m_value.index() == 1; }
    // Throws std::bad_variant_access on a right value, so test isLeft() first; right() mirrors
    // this.
    const L &left() const { return std::get<0>(m_value); }
    const R &right() const { return std::get<1>(m_value); }

    template <typename OnLeft, typename OnRight>
    auto fold(OnLeft onLeft, OnRight onRight) const {
        // Both handlers need compatible return types, since they are the arms of one conditional.
        return isLeft() ? onLeft(left()) : onRight(right());
    }

    bool operator==(const Either &) const = default;

private:
    template <std::size_t I, typename V>
    Either(std::in_place_index_t<I> index, V &&value)
        : m_value(index, std::forward<V>(value)) {}

    std::variant<L, R> m_value;
};
