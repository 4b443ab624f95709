// What the user interface's code relies on in the display application's
// pool: every shared object the generic pages and the event routing address,
// by name, id and the type they are addressed as. Removing one of them from
// the pool's sources, or giving it another type, stops this file compiling.
#include <cstdint>

#include "DisplayServices/CormiraKX3Pool.hpp"

namespace {

using kx3::VTType;
namespace pool = kx3::cormira;

// Takes only an object of type T: any other PoolObject fails to convert.
template <VTType T> constexpr bool Is(kx3::PoolObject<T> object, std::uint16_t id) { return object.id == id; }

static_assert(Is<VTType::WorkingSet>(pool::KX3WorkingSet, 256));

// Masks of the generic popup, warning, hazard, left-region popup and help pages.
static_assert(Is<VTType::DataMask>(pool::GenericPopupMask, 1006));
static_assert(Is<VTType::AlarmMask>(pool::GenericWarningMask, 3938));
static_assert(Is<VTType::DataMask>(pool::HazardMask, 4109));
static_assert(Is<VTType::DataMask>(pool::LeftRegionPopupMask, 5888));
static_assert(Is<VTType::DataMask>(pool::HelpMask, 3833));

// Object pointers the pages point at buttons, frames, icons and layouts.
static_assert(Is<VTType::ObjectPointer>(pool::PopupButton3, 4021));
static_assert(Is<VTType::ObjectPointer>(pool::PopupButton2, 4022));
static_assert(Is<VTType::ObjectPointer>(pool::PopupButton1, 4023));
static_assert(Is<VTType::ObjectPointer>(pool::WarningButton3, 4029));
static_assert(Is<VTType::ObjectPointer>(pool::WarningButton2, 4030));
static_assert(Is<VTType::ObjectPointer>(pool::WarningButton1, 4031));
static_assert(Is<VTType::ObjectPointer>(pool::WarningFrame, 3942));
static_assert(Is<VTType::ObjectPointer>(pool::WarningIconPointer, 3945));
static_assert(Is<VTType::ObjectPointer>(pool::PopupExtraButton1, 5832));
static_assert(Is<VTType::ObjectPointer>(pool::PopupExtraButton2, 5921));
static_assert(Is<VTType::ObjectPointer>(pool::PopupExtraButton3, 5925));
static_assert(Is<VTType::ObjectPointer>(pool::PopupLayout, 5947));

// Output strings whose variable reference or value the pages change.
static_assert(Is<VTType::OutputString>(pool::PopupTitle, 1031));
static_assert(Is<VTType::OutputString>(pool::PopupText, 1032));
static_assert(Is<VTType::OutputString>(pool::WarningTitle, 1037));
static_assert(Is<VTType::OutputString>(pool::WarningText, 1110));
static_assert(Is<VTType::OutputString>(pool::HazardText, 2699));
static_assert(Is<VTType::OutputString>(pool::HelpText, 3842));
static_assert(Is<VTType::OutputString>(pool::WarningDetail, 4034));
static_assert(Is<VTType::OutputString>(pool::WarningNumberLabel, 4035));
static_assert(Is<VTType::OutputString>(pool::PopupExtraLabel1, 5926));
static_assert(Is<VTType::OutputString>(pool::PopupExtraLabel2, 5927));
static_assert(Is<VTType::OutputString>(pool::PopupExtraLabel3, 5928));
static_assert(Is<VTType::OutputString>(pool::PopupExtraText, 5946));
static_assert(Is<VTType::OutputString>(pool::LeftRegionTitle, 6121));
static_assert(Is<VTType::OutputString>(pool::LeftRegionText, 6123));
static_assert(Is<VTType::OutputNumber>(pool::WarningNumber, 1204));

// Buttons with fixed roles: cancel, accept and close.
static_assert(Is<VTType::Button>(pool::CancelButton, 1141));
static_assert(Is<VTType::Button>(pool::OkButton, 1143));
static_assert(Is<VTType::Button>(pool::NoButton, 4045));
static_assert(Is<VTType::Button>(pool::YesButton, 4046));
static_assert(Is<VTType::Button>(pool::HazardCloseButton, 4150));
static_assert(Is<VTType::Button>(pool::LeftRegionCloseButton, 6117));

// What the pointers above show: frames, layouts and icons.
static_assert(Is<VTType::Container>(pool::MediumFrame, 1036));
static_assert(Is<VTType::Container>(pool::LowFrame, 1394));
static_assert(Is<VTType::Container>(pool::HighFrame, 3943));
static_assert(Is<VTType::Container>(pool::PopupTextLayout, 5944));
static_assert(Is<VTType::Container>(pool::PopupExtraButtonsLayout, 5945));
static_assert(Is<VTType::PictureGraphic>(pool::WarningIcon, 1206));
static_assert(Is<VTType::PictureGraphic>(pool::InfoIcon, 1399));
static_assert(Is<VTType::PictureGraphic>(pool::HazardIcon, 2689));

// Keys the event routing turns into page events (cancel, previous, next, help).
static_assert(Is<VTType::Key>(pool::EasyStartCancelKey, 2174));
static_assert(Is<VTType::Key>(pool::PreviousKey, 2175));
static_assert(Is<VTType::Key>(pool::NextKey, 2176));
static_assert(Is<VTType::Key>(pool::HelpKey, 2177));
static_assert(Is<VTType::Button>(pool::WizardPreviousButton, 4024));
static_assert(Is<VTType::Button>(pool::WizardNextButton, 4025));

// What fields and run-time objects refer to.
static_assert(Is<VTType::StringVariable>(pool::EmptyText, 1247));
static_assert(Is<VTType::StringVariable>(pool::WarningLabel, 1002));
static_assert(Is<VTType::InputAttributes>(pool::RefusedCharacters, 4112));
static_assert(Is<VTType::FontAttributes>(pool::TextFont, 3976));

} // namespace
