/*
 * Owns a capped list of references to product details, kept in the order they were added. Add
 * stores just an ERID, and Resolve later looks for the entities. WriteXML works from the ERIDs, so
 * it does not depend on Resolve.
 */
#include "BDC/BDC_ProductDetailsRefList.hpp"

#include <new>
#include <string>

#include "BDC/BDC_EntityVersion.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

OperationResult BDC_ProductDetailsRefList::Add(const BDC_ERID& erid, BDC_EntityVersion& holder)
{
    // With 24 held, one more is accepted and makes 25; the next call stops here. ERIDs are not
    // compared, so the same one can be added twice and takes two places.
    if (m_refs.size() >= kMaximum)
        return BDC_CONSTRAINT_ERROR;
    // With nothrow, a failed allocation of the reference comes back as null and becomes a result
    // code.
    std::unique_ptr<BDC_EntityReference> reference(new (std::nothrow) BDC_EntityReference());
    if (reference == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    reference->SetERID(erid);
    m_refs.push_back(std::move(reference));
    holder.StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_ProductDetailsRefList::Remove(const BDC_ERID& erid)
{
    for (auto it = m_refs.begin(); it != m_refs.end(); ++it) {
        if ((*it)->ERID() == erid) {
            // Erasing destroys the reference, so a pointer to it obtained from Get must not be
            // used afterwards. It also invalidates the iterator, hence the immediate return; a
            // second entry with the same ERID stays.
            m_refs.erase(it);
            return BDC_SUCCESS;
        }
    }
    return BDC_NO_DATA_FOUND;
}

OperationResult BDC_ProductDetailsRefList::Get(std::vector<BDC_EntityReference*>& list) const
{
    if (m_refs.empty())
        return BDC_NO_DATA_FOUND;
    // Appends without clearing, so entries already in the caller's list remain.
    for (const auto& reference : m_refs)
        list.push_back(reference.get());
    return BDC_SUCCESS;
}

void BDC_ProductDetailsRefList::CollectReferences(BDC_InclusionList* list) const
{
    if (list == nullptr)
        return;
    for (const auto& reference : m_refs)
        list->AddReference(*reference);
}

OperationResult BDC_ProductDetailsRefList::Resolve()
{
    for (const auto& reference : m_refs)
        if (reference->Resolve() != BDC_SUCCESS)
            return BDC_NO_DATA_FOUND;
    return BDC_SUCCESS;
}

void BDC_ProductDetailsRefList::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    const std::string name = MakeElementName("productDetailsRef", prefix);
    for (const auto& reference : m_refs) {
        // An undefined ERID, or a child that cannot be added, skips just that entry; later ones
        // are still written.
        if (reference->ERID().IsUndefined())
            continue;
        QBXMLWRTRElement child;
        if (element->AddChildElement(name.c_str(), &child) != 0)
            continue;
        child.AddText(BDC_UUID(reference->ERID()).ToString(true).c_str());
        child.Close();
    }
}
