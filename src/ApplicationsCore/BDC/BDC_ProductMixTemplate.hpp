#pragma once

#include <vector>

#include "BDC/BDC_ProductMixTemplateInterface.hpp"

class BDC_ProductMixComponent;

// A saved mix of products; owns its components.
class BDC_ProductMixTemplate : public BDC_ProductMixTemplateInterface {
public:
    BDC_ProductMixTemplate(const std::string& name, const BDC_ERID& erid);
    ~BDC_ProductMixTemplate() override;

    OperationResult AddComponent(BDC_ProductMixComponent* component);
    void RemoveComponent(BDC_ProductMixComponent* component);
    const std::vector<BDC_ProductMixComponent*>& Components() const { return m_components; }

private:
    std::vector<BDC_ProductMixComponent*> m_components;
};
