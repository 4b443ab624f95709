/*
 * Maps the type byte of an object record to a new, default-constructed object of the class that
 * reads that record's body. The pool's parser gives the object its id and pool, lets it parse its
 * own bytes and stores it in the pool's index. Nothing is kept here between calls, so the choice
 * depends on the type byte alone.
 */
#include "VTObjects/VTObjectFactory.hpp"

#include "VTObjects/VTAttributes.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputBoolean.hpp"
#include "VTObjects/VTInputString.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTMacro.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTOutputGraphics.hpp"
#include "VTObjects/VTOutputNumber.hpp"
#include "VTObjects/VTOutputShapes.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTObjects/VTPictureGraphic.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTObjects/VTSoftKeyMask.hpp"
#include "VTObjects/VTWorkingSet.hpp"

// Ownership passes to the caller with the raw pointer; VTObjectPool::Parse hands it on to the
// pool's index, which deletes the object when its id is removed.
VTObject* VTCreateObject(std::uint8_t type)
{
    switch (type) {
    case VT_TYPE_WORKING_SET:
        return new VTWorkingSet;
    case VT_TYPE_DATA_MASK:
        return new VTDataMask;
    case VT_TYPE_ALARM_MASK:
        return new VTAlarmMask;
    case VT_TYPE_CONTAINER:
        return new VTContainer;
    case VT_TYPE_LINE:
        return new VTLine;
    case VT_TYPE_RECTANGLE:
        return new VTRectangle;
    case VT_TYPE_ELLIPSE:
        return new VTEllipse;
    case VT_TYPE_POLYGON:
        return new VTPolygon;
    case VT_TYPE_METER:
        return new VTMeter;
    case VT_TYPE_LINEAR_BAR_GRAPH:
        return new VTLinearBarGraph;
    case VT_TYPE_ARCHED_BAR_GRAPH:
        return new VTArchedBarGraph;
    case VT_TYPE_PICTURE_GRAPHIC:
        return new VTPictureGraphic;
    case VT_TYPE_NUMBER_VARIABLE:
        return new VTNumberVariable;
    case VT_TYPE_INPUT_BOOLEAN:
        return new VTInputBoolean;
    case VT_TYPE_INPUT_STRING:
        return new VTInputString;
    case VT_TYPE_INPUT_NUMBER:
        return new VTInputNumber;
    case VT_TYPE_OUTPUT_STRING:
        return new VTOutputString;
    case VT_TYPE_OUTPUT_NUMBER:
        return new VTOutputNumber;
    case VT_TYPE_STRING_VARIABLE:
        return new VTStringVariable;
    case VT_TYPE_FONT_ATTRIBUTES:
        return new VTFontAttribute;
    case VT_TYPE_LINE_ATTRIBUTES:
        return new VTLineAttribute;
    case VT_TYPE_FILL_ATTRIBUTES:
        return new VTFillAttribute;
    case VT_TYPE_INPUT_ATTRIBUTES:
        return new VTInputAttribute;
    // The pool casts to VTPointer and VTMacro after comparing only the type an object reports, so
    // the class made for a code and that reported type must agree.
    case VT_TYPE_OBJECT_POINTER:
        return new VTPointer;
    case VT_TYPE_MACRO:
        return new VTMacro;
    case VT_TYPE_SOFT_KEY_MASK:
        return new VTSoftKeyMask;
    case VT_TYPE_KEY:
        return new VTSoftKey;
    case VT_TYPE_BUTTON:
        return new VTInputButton;
    case VT_TYPE_INPUT_LIST:
        return new VTInputList;
    case VT_TYPE_AUX_FUNCTION:
        return new VTAuxFunctionType1;
    case VT_TYPE_AUX_INPUT:
        return new VTAuxInputType1;
    // Parse reaches type 2 functions and inputs through a dynamic cast to VTAuxFunction; a class
    // that did not derive from it would be stored but not registered.
    case VT_TYPE_AUX_FUNCTION2:
        return new VTAuxFunctionType2;
    case VT_TYPE_AUX_INPUT2:
        return new VTAuxInputType2;
    case VT_TYPE_AUX_DESIGNATOR_POINTER:
        return new VTAuxDesignatorPointer;
    // Plain new does not return null, so null can only mean an unknown type. Parse then stores a
    // VTInvalidObject and gives up the rest of the buffer.
    default:
        return nullptr;
    }
}
