#pragma once

#include "ContextData/ContextBase.hpp"

// The data of one record of a context file.
class ContextData : public ContextBase {
public:
    explicit ContextData(std::uint32_t version) : ContextBase(version) {}
    ~ContextData() override;
};
