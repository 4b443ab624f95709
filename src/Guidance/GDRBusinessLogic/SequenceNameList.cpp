#include "GDRBusinessLogic/SequenceNameList.hpp"

#include <cstring>

#include "GDRBusinessLogic/SequenceRecords.hpp"

namespace {

SequenceNameList* ListOf(const std::uint8_t* message, std::size_t size)
{
    if (message == nullptr || size < sizeof(SequenceListMessage))
        return nullptr;
    SequenceNameList* list = nullptr;
    std::memcpy(&list, message + offsetof(SequenceListMessage, List), sizeof list);
    return list;
}

}  // namespace

SequenceNameListReader::SequenceNameListReader(const SequenceNameList* list)
    : m_list(const_cast<SequenceNameList*>(list))
{
    if (m_list != nullptr)
        m_list->m_lock.lock();
}

SequenceNameListReader::SequenceNameListReader(const std::uint8_t* message, std::size_t size)
    : SequenceNameListReader(ListOf(message, size))
{
}

SequenceNameListReader::~SequenceNameListReader()
{
    if (m_list != nullptr)
        m_list->m_lock.unlock();
}

std::size_t SequenceNameListReader::Count() const { return m_list != nullptr ? m_list->m_pairs.size() : 0; }

std::optional<BDC_NameIDPair> SequenceNameListReader::Get(std::size_t index) const
{
    if (index >= Count())
        return std::nullopt;
    return m_list->m_pairs[index];
}

std::optional<std::size_t> SequenceNameListReader::FindPending() const
{
    for (std::size_t i = 0; i < Count(); ++i)
        if (m_list->m_pairs[i].GetID().IsUndefined())
            return i;
    return std::nullopt;
}

bool SequenceNameListWriter::NamePending(const std::string& name)
{
    const std::optional<std::size_t> pending = FindPending();
    if (!pending)
        return false;
    m_list->m_pairs[*pending] = BDC_NameIDPair(name, BDC_ERID());
    return true;
}

void SequenceNameListWriter::SetID(std::size_t index, const BDC_ERID& id)
{
    if (index < Count())
        m_list->m_pairs[index] = BDC_NameIDPair(m_list->m_pairs[index].GetName(), id);
}

void SequenceNameListWriter::Append(const BDC_NameIDPair& pair)
{
    if (m_list != nullptr)
        m_list->m_pairs.push_back(pair);
}

void SequenceNameListWriter::RemoveLast()
{
    if (Count() != 0)
        m_list->m_pairs.pop_back();
}

void SequenceNameListWriter::Clear()
{
    if (m_list != nullptr)
        m_list->m_pairs.clear();
}
