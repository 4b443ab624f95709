#include "BDC/BDC_TankFillCalculatorMixTemplate.hpp"

#include "BDC/BDC_SetupRoot.hpp"

BDC_TankFillCalculatorMixTemplate::BDC_TankFillCalculatorMixTemplate(const BDC_ERID& erid)
    : BDC_TankFillCalculatorMixTemplateInterface(erid, nullptr)
{
}

BDC_TankFillCalculatorMixTemplate::~BDC_TankFillCalculatorMixTemplate()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveTankFillCalculatorMixTemplate(this);
        root->UnregisterEntity(this);
    }
}
