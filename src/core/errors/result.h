#pragma once

#include "core/errors/failures.h"

#include <utility>
#include <variant>

// What a repository hands out: either a Failure or its value. Callers branch on which one it
// holds; nothing is raised.
template <typename T>
class Result {
public:
    Result(Failure failure)
        : m_value(std::in_place_index<0>, std::move(failure)) {}
    Result(T value)
        : m_value(std::in_place_index<1>, std::move(value)) {}

    bool isFailure() const { return m_value.index() == 0; }
    bool hasValue() const { return m_value.index() == 1; }
    const Failure &failure() const { return std::get<0>(m_value); }
    const T &value() const { return std::get<1>(m_value); }

    // Calls onFailure(Failure) or onValue(T) and returns what it returns.
    template <typename OnFailure, typename OnValue>
    auto fold(OnFailure onFailure, OnValue onValue) const {
        return isFailure() ? onFailure(failure()) : onValue(value());
    }

    bool operator==(const Result &) const = default;

private:
    std::variant<Failure, T> m_value;
};
