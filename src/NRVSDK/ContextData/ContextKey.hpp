#pragma once

#include "ContextData/ContextBase.hpp"

// The key of one record of a context file. A file holds at most one record per
// key, as IsSameKey judges.
class ContextKey : public ContextBase {
public:
    explicit ContextKey(std::uint32_t version) : ContextBase(version) {}
    ~ContextKey() override = default;

    // A looser match a caller may search by instead of IsSameKey.
    virtual bool IsAlternativeMatch(const ContextKey& other) const;
    virtual bool IsSameKey(const ContextKey& other) const = 0;
};
