#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_XMLLoader.hpp"
#include "BDC/BDC_XMLLoaderUtility.hpp"

// How the setup-file handlers build a new entity from its element.

// A named entity's element read up to its construction. False (and the load
// abandoned) when its ERID text is unreadable or already registered: a twin
// ERID would leave one of the two unreachable.
bool BDC_ReadNewIdentity(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                         const char* pattern, BDC_ERID& erid, std::string& name);

// Entities the handler built but did not hand over yet are freed on every way out.
template <class T>
using BDC_Pending = std::unique_ptr<T>;

// The identity, the entity built as T(name, erid, extra...) and its version.
// Null (and the load abandoned with the given text when it cannot be built)
// on failure.
template <class T, class... Extra>
BDC_Pending<T> BDC_ReadNamed(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                             const char* pattern, const char* invalid, Extra&&... extra)
{
    BDC_ERID erid;
    std::string name;
    if (!BDC_ReadNewIdentity(element, context, stop, pattern, erid, name))
        return nullptr;
    BDC_Pending<T> entity(new (std::nothrow) T(name, erid, std::forward<Extra>(extra)...));
    if (entity == nullptr) {
        BDC_XMLLoader::Reject(context, stop, pattern, invalid);
        return nullptr;
    }
    if (!ReadVersion(element, *entity)) {
        BDC_XMLLoader::Reject(context, stop, pattern, "Invalid ERID \n");
        return nullptr;
    }
    return entity;
}
