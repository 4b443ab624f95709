/*
 * Declares the participant that carries a licence and feeds it into the base's XML writing through
 * an overridden hook.
 */
#pragma once

#include "BDC/BDC_OperatorInterface.hpp"

// A person who drives.
class BDC_Operator : public BDC_OperatorInterface {
public:
    BDC_Operator(const std::string& name, const BDC_ERID& erid);
    // Takes the operator out of the setup root, so deleting one needs no separate removal call.
    ~BDC_Operator() override;

    OperationResult GetOperatorLicense(std::string& license) const override;
    OperationResult SetOperatorLicense(const std::string& license) override;
    // "operatorLicense" when there is one.
    void WriteParticipantAttributes(QBXMLWRTRElement* element) override;
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    std::string m_operatorLicense;
};
