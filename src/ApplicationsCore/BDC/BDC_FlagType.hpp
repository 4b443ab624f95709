#pragma once

#include "BDC/BDC_FlagTypeInterface.hpp"

class BDC_InclusionList;

// A named kind of flag the operator drops while working a field.
class BDC_FlagType : public BDC_FlagTypeInterface {
public:
    BDC_FlagType(const std::string& name, const BDC_ERID& erid);
    ~BDC_FlagType() override;

    // One "NamedFlagType" into the "FlagTypes" element.
    virtual OperationResult WriteXML(QBXMLWRTRElement* flagTypes, const BDC_InclusionList* list, bool prefix);
    virtual void WriteActiveAttribute(QBXMLWRTRElement* element);
};
