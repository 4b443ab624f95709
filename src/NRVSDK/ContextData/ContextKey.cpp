/*
 * Default loose match: accepts no key unless a subclass overrides it.
 */
#include "ContextData/ContextKey.hpp"

bool ContextKey::IsAlternativeMatch(const ContextKey& other) const
{
    (void)other;
    return false;
}
