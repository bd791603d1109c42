#pragma once

#include <QCoroTask>

// A single operation of the domain, called through call().
template <typename Type, typename Params>
class UseCase {
public:
    virtual ~UseCase() = default;
    virtual QCoro::Task<Type> call(Params params) = 0;
};
