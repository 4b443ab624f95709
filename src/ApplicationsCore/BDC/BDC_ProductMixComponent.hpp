#pragma once

#include "BDC/BDC_EntityReplicationType.hpp"

class BDC_ProductMixTemplate;

// One component of a product mix template; owned by the template.
class BDC_ProductMixComponent : public BDC_EntityReplicationType {
public:
    BDC_ProductMixComponent(const BDC_ERID& erid, BDC_ProductMixTemplate* mixTemplate);
    ~BDC_ProductMixComponent() override;
};
