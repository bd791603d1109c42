#pragma once

#include <QCoroTask>

// A single operation of the domain, run through call(). Parameters arrive by value so they
// outlive the first suspension.
template <typename Output, typename Params>
class UseCase {
public:
    virtual ~UseCase() = default;
    virtual QCoro::Task<Output> call(Params params) = 0;
};
