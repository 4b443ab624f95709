#pragma once

#include "BDC/BDC_EntityReplicationType.hpp"

class BDC_JobNoteTypeInterface : public BDC_EntityReplicationType {
public:
    using BDC_EntityReplicationType::BDC_EntityReplicationType;
};
