#include "ISOTaskData/TimeElement.hpp"

#include "ISOTaskData/ElementValidation.hpp"

void TimeElement::Validate(bool& ok)
{
    ValidateTypeInRange(m_type, 1, 7, kType, ok);
}
