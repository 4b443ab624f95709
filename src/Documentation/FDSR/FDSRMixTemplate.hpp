#pragma once

#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// A product mix template of the setup data as documentation records it: the
// carrier and the ingredient slots. The carrier is the first carrier
// component whose product resolves; the ingredients are the other components
// that name a fertilizer or chemical not of the built-in type "Carrier", in
// the template's order, the first six of them.
struct FDSRMixTemplate {
    static constexpr std::size_t MAX_INGREDIENTS = 6;

    struct Component {
        BDC_ERID product;
        std::string productName;
        BDC_ERID type;
        std::string typeName;
        VariableNumber rate;
    };

    bool hasCarrier = false;
    Component carrier;
    // The template's base rate: the carrier's share of the mix.
    VariableNumber carrierRate;
    std::vector<Component> ingredients;
};

// Reads the template under the setup root's lock; false when the setup data
// hold no such template or it has no components.
bool FDSRReadMixTemplate(const BDC_ERID& templateId, FDSRMixTemplate& mix);
