#include "FDSRDataObjects/FDSRFunction.hpp"

#include <algorithm>

#include "FDSRDataObjects/FDSRUtilities.hpp"

FDSRFunction::FDSRFunction(std::int32_t implementId) : m_implementId(implementId), m_functionId(FDSRGetNextUniqueID())
{
}

FDSRFunction::FDSRFunction(const std::string& name, std::int32_t productForm, std::int32_t implementId,
                           std::uint8_t flag)
    : m_name(name),
      m_productForm(productForm),
      m_implementId(implementId),
      m_functionId(FDSRGetNextUniqueID()),
      m_flag(flag)
{
}

FDSRFunction::IdList* FDSRFunction::ListAt(std::uint32_t list) { return list < 3 ? &m_lists[list] : nullptr; }

const FDSRFunction::IdList& FDSRFunction::GetList(std::uint32_t list) const
{
    static const IdList empty;
    return list < 3 ? m_lists[list] : empty;
}

void FDSRFunction::AddToList(std::uint32_t list, std::uint32_t value)
{
    IdList* ids = ListAt(list);
    if (ids != nullptr && std::find(ids->begin(), ids->end(), value) == ids->end())
        ids->push_back(value);
}

void FDSRFunction::RemoveFromList(std::uint32_t list, std::uint32_t value)
{
    IdList* ids = ListAt(list);
    if (ids == nullptr)
        return;
    auto it = std::find(ids->begin(), ids->end(), value);
    if (it != ids->end())
        ids->erase(it);
}

void FDSRFunction::ClearList(std::uint32_t list)
{
    if (IdList* ids = ListAt(list))
        ids->clear();
}
