/*
 * Lets plain test code wait for a coroutine. finish starts collect, which awaits the task and
 * records its value or exception in finish's locals, while spin runs the event loop until done is
 * set and rethrows a recorded exception.
 */
#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

namespace TestSupport {

namespace detail {
struct Outcome {
    std::exception_ptr error;
    bool done = false;
};

template <typename T, typename Slot>
QCoro::Task<> collect(QCoro::Task<T> task, Slot *result, Outcome *outcome) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            result->emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    // Set last on both paths, since spin stops waiting as soon as it sees this.
    outcome->done = true;
}

void spin(const Outcome &outcome, int timeoutMs);
} // namespace detail

template <typename T>
T finish(QCoro::Task<T> task, int timeoutMs) {
    detail::Outcome outcome;
    if constexpr (std::is_void_v<T>) {
        detail::collect<T, int>(std::move(task), nullptr, &outcome);
        detail::spin(outcome, timeoutMs);
    } else {
        // Filled whenever spin returns normally, so it can be dereferenced below; T needs no
        // default constructor.
        std::optional<T> result;
        detail::collect(std::move(task), &result, &outcome);
        detail::spin(outcome, timeoutMs);
        return std::move(*result);
    }
}

} // namespace TestSupport
