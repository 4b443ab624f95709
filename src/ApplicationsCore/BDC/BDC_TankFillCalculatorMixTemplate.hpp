#pragma once

#include "BDC/BDC_TankFillCalculatorMixTemplateInterface.hpp"

// A saved tank-fill mix; not a named entity.
class BDC_TankFillCalculatorMixTemplate : public BDC_TankFillCalculatorMixTemplateInterface {
public:
    explicit BDC_TankFillCalculatorMixTemplate(const BDC_ERID& erid);
    ~BDC_TankFillCalculatorMixTemplate() override;
};
