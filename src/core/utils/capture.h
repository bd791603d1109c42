#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// What a task ended with: its value, or the failure it threw.
template <typename T>
class Captured {
public:
    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    // The value; only when ok().
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T takeValue() { return std::move(*m_value); }
    std::exception_ptr error() const { return m_error; }
    // Throws the failure again (a caller that only adds to it passes it on).
    [[noreturn]] void rethrow() const { std::rethrow_exception(m_error); }

    static Captured succeeded(T value) {
        Captured result;
        result.m_value.emplace(std::move(value));
        return result;
    }
    static Captured failed(std::exception_ptr error) {
        Captured result;
        result.m_error = std::move(error);
        return result;
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template <>
class Captured<void> {
public:
    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }
    std::exception_ptr error() const { return m_error; }
    [[noreturn]] void rethrow() const { std::rethrow_exception(m_error); }

    static Captured succeeded() { return Captured(); }
    static Captured failed(std::exception_ptr error) {
        Captured result;
        result.m_error = std::move(error);
        return result;
    }

private:
    std::exception_ptr m_error;
};

// Runs `task` to its end and answers what it gave or threw. This is the one place where a
// failure becomes a value: screens and services branch on the answer instead of writing their
// own try/catch.
//
//     const Captured<QJsonObject> answer = co_await capture(api->createPayment(body));
//     if (!self) co_return;           // the screen may be gone: check after every wait
//     if (!answer) { ...answer.error()... }
//
// g++ 12 destroys some temporaries of a `co_await` expression twice: a braced temporary
// (`Foo{a, b}`) or a capturing lambda built inside it. Build those in their own statements and
// pass named values; the task itself may be a temporary (it is moved into `capture`).
// A coroutine's reference parameters dangle after its first wait, hence the task by value.
template <typename T>
QCoro::Task<Captured<T>> capture(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await task;
        } catch (...) {
            error = std::current_exception();
        }
        co_return error ? Captured<void>::failed(error) : Captured<void>::succeeded();
    } else {
        std::optional<T> value;
        try {
            value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        co_return error ? Captured<T>::failed(error) : Captured<T>::succeeded(std::move(*value));
    }
}

// The same for plain code (a worker's job): runs `job` at once and answers what it gave or threw.
template <typename Job>
auto captureCall(Job job) -> Captured<std::invoke_result_t<Job &>> {
    using T = std::invoke_result_t<Job &>;
    try {
        if constexpr (std::is_void_v<T>) {
            job();
            return Captured<void>::succeeded();
        } else {
            return Captured<T>::succeeded(job());
        }
    } catch (...) {
        return Captured<T>::failed(std::current_exception());
    }
}

// When the failure is an `E`, hands it to `use` (by reference, while the failure lives) and answers
// true. This is how a failure's kind is read: no caller rethrows to find out.
template <typename E, typename Use>
bool failureIs(const std::exception_ptr &error, Use use) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        use(e);
        return true;
    } catch (...) {
    }
    return false;
}
