/*
 * Loads the setup file into the static setup root. Load registers the table's paths with a pattern
 * reader, reads the whole file into memory and runs a SAX parser over it. The sinks pass element,
 * attribute and text events to the reader, which calls HandlePattern for a matched path, and that
 * picks the handler by pattern id. ParseState carries the context and the gathered text through
 * the run. The outcome lies in the root's load status and loaded flag, as Load returns 0 in every
 * case.
 */
#include "BDC/BDC_XMLLoader.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "BDC/BDC_Histories.hpp"
#include "BDC/BDC_JobPatterns.hpp"
#include "BDC/BDC_DefinitionPatterns.hpp"
#include "BDC/BDC_EquipmentPatterns.hpp"
#include "BDC/BDC_CropPatterns.hpp"
#include "BDC/BDC_ParticipantPatterns.hpp"
#include "BDC/BDC_ProductMixPatterns.hpp"
#include "BDC/BDC_ProductPatterns.hpp"
#include "BDC/BDC_UserDefinedTypePatterns.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_TaskPatterns.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_XMLLoaderPathTable.hpp"
#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "NRVUtilities/AllocatorFactory.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "OSWrapper/Assert.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

constexpr const char* kSourceFile = "applicationscore\\bdc\\BDC_XMLLoader";
// Names and attribute values longer than this arrive cut.
constexpr std::size_t kMaxName = 254;
// Limits the text gathered for an element as a whole, not each piece of it.
constexpr std::size_t kMaxText = 511;

DebugHistory& History() { return BDC_SetupTaskHistory(); }

// The load status the failure sink and the final step read and write.
struct ParseState {
    // Load registers the address of this member with the patterns, so the state has to stay in
    // place while the reader can still call back.
    BDC_XMLLoadContext context;
    // The current element's text so far: the parser hands a text over in
    // pieces (one per entity reference), the reader keeps only what it is
    // given last.
    std::string text;
};

// The last pointer of a range stands on its final character, not behind it, hence the + 1: for
// "abc" the pointers differ by 2 and the length is 3. A null range, or one that ends before it
// begins, gives an empty view. The view points into the parsed text and copies nothing.
std::string_view Cut(const XMLSAXRange* range, std::size_t limit)
{
    if (range == nullptr || range->first == nullptr || range->last < range->first)
        return std::string_view();
    const std::size_t length = static_cast<std::size_t>(range->last - range->first) + 1;
    return std::string_view(range->first, length < limit ? length : limit);
}

// --- SAX sinks: every event goes to the pattern reader ---

// Element names are matched without their namespace prefix: the header's
// elements are written as "bt:..." and the path table names them bare.
std::int32_t StartElement(void* user, const XMLSAXRange*, const XMLSAXRange* localName, const XMLSAXRange*,
                          const XMLSAXAttributeList* attributes)
{
    auto* state = static_cast<ParseState*>(user);
    // Each element boundary starts the text afresh, here and in EndElement. With "x" before a
    // child element and "y" after it, the reader is given "x" and later "y", not "xy".
    state->text.clear();
    XMLPatternReader* reader = state->context.reader;
    std::int32_t result =
        reader->HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, Cut(localName, kMaxName), std::string_view());
    // The attributes follow the start event of their element. The first nonzero result from the
    // reader ends the loop and goes back to the parser.
    for (std::int32_t i = 0; result == 0 && attributes != nullptr && i < attributes->count; ++i) {
        const XMLSAXAttribute& attribute = attributes->entries[i];
        // Unlike element names, attribute names keep their prefix. The value is cut at the name
        // limit of 254, not at the longer text limit.
        result = reader->HandleSAXEvent(XMLPR_EVENT_ATTRIBUTE, Cut(&attribute.qualifiedName, kMaxName),
                                        Cut(&attribute.value, kMaxName));
    }
    return result;
}

std::int32_t EndElement(void* user, const XMLSAXRange*, const XMLSAXRange* localName, const XMLSAXRange*)
{
    auto* state = static_cast<ParseState*>(user);
    state->text.clear();
    return state->context.reader->HandleSAXEvent(XMLPR_EVENT_ELEMENT_END, Cut(localName, kMaxName),
                                                 std::string_view());
}

std::int32_t Characters(void* user, const XMLSAXRange* text)
{
    auto* state = static_cast<ParseState*>(user);
    std::string& whole = state->text;
    // Only the room left under the limit is filled: with 500 characters gathered, at most 11 of
    // the next piece are added. The min keeps the unsigned subtraction from wrapping around.
    whole += Cut(text, kMaxText - std::min(whole.size(), kMaxText));
    // Text made of white space alone, such as the indentation between elements, sends no event.
    // Otherwise the leading white space is dropped and the trailing kept.
    const std::size_t first = whole.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return 0;
    // The whole text so far is sent again with every piece, because the reader keeps just the last
    // one it is given: pieces "A" and "B" go out as "A", then "AB".
    state->context.reader->HandleSAXEvent(XMLPR_EVENT_TEXT, std::string_view(), std::string_view(whole).substr(first));
    return 0;
}

// The parser's own errors; its unbound-prefix warning goes to another slot
// and is not a failure of the file.
std::int32_t ParseError(void* user, const XMLSAXError*)
{
    BDC_SetupRoot* root = static_cast<ParseState*>(user)->context.root;
    // Only a status that still says loaded is replaced, so a more exact one set by a handler, such
    // as too old or too new, is not overwritten by a parser error that comes after it.
    if (root->GetLoadStatus() == BDC_LOAD_STATUS_LOADED) {
        root->SetLoadStatus(BDC_LOAD_STATUS_BAD_FILE);
        root->SetLoaded(false);
    }
    return static_cast<std::int32_t>(root->GetLoadStatus());
}

// --- Header handlers ---

// "major" and "minor" of a version element, as numbers and as written.
struct VersionAttributes {
    // The numbers serve the comparisons and the log, the texts are what the root stores. A number
    // that cannot be read stays 0.
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::string majorText = "0";
    std::string minorText = "0";

    explicit VersionAttributes(const XMLPatternNode* element)
    {
        std::int32_t value = 0;
        if (ReadIntAttribute(element, "major", value))
            major = static_cast<std::uint32_t>(value);
        // The cast to unsigned turns a negative number into a very large one: -1 becomes
        // 4294967295, which as a major version would count as too new.
        if (ReadIntAttribute(element, "minor", value))
            minor = static_cast<std::uint32_t>(value);
        ReadStringAttribute(element, "major", majorText);
        ReadStringAttribute(element, "minor", minorText);
    }
};

// Accepts major versions 2 and 3 with any minor. Any other version halts the parse through the
// stop flag and leaves the reason in the load status.
void ReadSchemaVersion(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    const VersionAttributes version(element);
    const std::uint32_t major = version.major;
    context.root->SetSchemaVersion(version.majorText, version.minorText);
    DebugHistoryLog(History(), "XML Loader: XML_PATTERN_SCHEMA_VERSION (%u.%u)\n", major, version.minor);
    if (major == 2 || major == 3) {
        // The loaded flag is turned on here, by the version element of the file; Load itself only
        // ever turns it off.
        context.root->SetLoaded(true);
        return;
    }
    DebugHistoryLog(History(), "XML Loader: Schema version failed, expected (%u.X)\n", 3u);
    context.root->SetLoaded(false);
    *stop = 1;
    // The accepted 2 and 3 have already returned, so below 4 means 0 or 1, which are too old; 4
    // and above are too new.
    context.root->SetLoadStatus(major < 4 ? BDC_LOAD_STATUS_TOO_OLD : BDC_LOAD_STATUS_TOO_NEW);
}

// Gives the major content version of the unit system or of the representation system, whichever
// the flag asks for. The managers hand it out as text, so it is parsed to be compared as a number.
std::uint32_t InstalledMajor(bool units)
{
    std::string text;
    if (units) {
        if (UnitSystemManager* manager = UnitSystemManager::GetManager())
            text = manager->GetContentVersionMajor();
    } else if (RepresentationManager* manager = RepresentationManager::GetManager()) {
        text = manager->GetContentVersionMajor();
    }
    return static_cast<std::uint32_t>(BDC_ParseDecimal(text.c_str()));
}

// Shared check of both catalogue versions. Unlike the schema check it wants exactly the installed
// major version; the minor one is stored and logged but not compared. Both texts are format
// strings: the first takes two unsigned numbers, the second takes one.
void ReadCatalogueVersion(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop, bool units,
                          const char* logged, const char* failed)
{
    const VersionAttributes version(element);
    const std::uint32_t major = version.major;
    context.root->SetMinVersion(version.majorText, version.minorText);
    DebugHistoryLog(History(), logged, major, version.minor);
    const std::uint32_t installed = InstalledMajor(units);
    // A match leaves the status and the loaded flag as they are, so it cannot undo an earlier
    // refusal.
    if (major == installed)
        return;
    DebugHistoryLog(History(), failed, installed);
    context.root->SetLoaded(false);
    *stop = 1;
    // With 4 installed, a file that asks for 5 is too new and one that asks for 3 is too old.
    context.root->SetLoadStatus(installed < major ? BDC_LOAD_STATUS_TOO_NEW : BDC_LOAD_STATUS_TOO_OLD);
}

void ReadUnitVersion(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadCatalogueVersion(element, context, stop, true, "XML Loader: XML_PATTERN_UOM_MIN_VERSION (%u.%u)\n",
                         "XML Loader: UOM version failed, expected (%u.X)\n");
}

void ReadRepresentationVersion(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadCatalogueVersion(element, context, stop, false, "XML Loader: XML_PATTERN_REP_MIN_VERSION (%u.%u)\n",
                         "XML Loader: RS version failed, expected (%u.X)\n");
}

// Fills the table entry of a path that is known but not used; with a null entry HandlePattern
// would log it as unmatched.
void Ignore(const XMLPatternNode*, BDC_XMLLoadContext&, std::int32_t*) {}

// Handlers by pattern id. A pattern without one is logged as unmatched,
// including those whose family the program does not read yet.
struct HandlerRow {
    BDC_XMLPatternId id;
    BDC_XMLPatternHandler handler;
};
// The order of the rows does not matter, as each is stored under its own id. One handler may serve
// several ids: the transport patterns of tasks, plan tasks and job tasks share theirs, and the
// pattern id in the context tells which one matched.
constexpr HandlerRow kHandlers[] = {
    {XML_PATTERN_SCHEMA_VERSION, &ReadSchemaVersion},
    {XML_PATTERN_UOM_MIN_VERSION, &ReadUnitVersion},
    {XML_PATTERN_REP_MIN_VERSION, &ReadRepresentationVersion},
    {XML_PATTERN_CLIENT, &BDC_ReadClient},
    {XML_PATTERN_CLIENT_PHONE, &BDC_ReadClientPhone},
    {XML_PATTERN_OPERATOR, &BDC_ReadOperator},
    {XML_PATTERN_OPERATOR_PHONE, &BDC_ReadOperatorPhone},
    {XML_PATTERN_FARM, &BDC_ReadFarm},
    {XML_PATTERN_FIELD, &BDC_ReadField},
    {XML_PATTERN_FIELD_AREA, &BDC_ReadFieldArea},
    {XML_PATTERN_NAMED_FLAG_TYPE, &BDC_ReadNamedFlagType},
    {XML_PATTERN_PHONE_TYPE, &BDC_ReadPhoneType},
    {XML_PATTERN_BRAND, &BDC_ReadBrand},
    {XML_PATTERN_USERDEFINED_TYPE, &BDC_ReadUserDefinedType},
    {XML_PATTERN_USERDEFINED_TYPE_INSTANCE, &BDC_ReadUserDefinedTypeInstance},
    {XML_PATTERN_USERDEFINED_TYPE_CHILD, &BDC_ReadUserDefinedTypeChild},
    {XML_PATTERN_USERDEFINED_TYPE_CHILD_INSTANCE, &BDC_ReadUserDefinedTypeChildInstance},
    {XML_PATTERN_FERTILIZER_TYPE, &BDC_ReadFertilizerType},
    {XML_PATTERN_CHEMICAL_TYPE, &BDC_ReadChemicalType},
    {XML_PATTERN_CHEMICAL, &BDC_ReadChemical},
    {XML_PATTERN_FERTILIZER, &BDC_ReadFertilizer},
    {XML_PATTERN_CHEMICAL_PRODUCT_DETAILS_REF, &BDC_ReadChemicalProductDetailsRef},
    {XML_PATTERN_FERTILIZER_PRODUCT_DETAILS_REF, &BDC_ReadFertilizerProductDetailsRef},
    {XML_PATTERN_PRODUCT_DETAILS, &BDC_ReadProductDetails},
    {XML_PATTERN_PRODUCT_DETAILS_PRODUCT_TYPE, &BDC_ReadProductDetailsProductType},
    {XML_PATTERN_PRODUCT_DETAILS_SEED_TYPE, &BDC_ReadProductDetailsSeedType},
    {XML_PATTERN_PRODUCT_DETAILS_VARIABLE_VALUE, &BDC_ReadProductDetailsVariableValue},
    {XML_PATTERN_PRODUCT_DETAILS_BOOLEAN_VALUE, &BDC_ReadProductDetailsBooleanValue},
    {XML_PATTERN_TASK_PRODUCT_TRANSPORT, &BDC_ReadProductTransport},
    {XML_PATTERN_TASK_PRODUCT_TRANSPORT_PRODUCT_CLASS, &BDC_ReadProductTransportClass},
    {XML_PATTERN_TASK_PRODUCT_TRANSPORT_PRD_REF, &BDC_ReadProductTransportRef},
    {XML_PATTERN_TASK_OTHER_TRANSPORT, &BDC_ReadOtherTransport},
    {XML_PATTERN_TASK_OTHER_TRANSPORT_USERDEFINED_TYPE_INSTANCE_REF, &BDC_ReadOtherTransportRef},
    {XML_PATTERN_PLAN_TASK_PRODUCT_TRANSPORT, &BDC_ReadProductTransport},
    {XML_PATTERN_PLAN_TASK_PRODUCT_TRANSPORT_PRODUCT_CLASS, &BDC_ReadProductTransportClass},
    {XML_PATTERN_PLAN_TASK_PRODUCT_TRANSPORT_PRD_REF, &BDC_ReadProductTransportRef},
    {XML_PATTERN_PLAN_TASK_OTHER_TRANSPORT, &BDC_ReadOtherTransport},
    {XML_PATTERN_PLAN_TASK_OTHER_TRANSPORT_USERDEFINED_TYPE_INSTANCE_REF, &BDC_ReadOtherTransportRef},
    {XML_PATTERN_JOB_JOBTASK_PRODUCT_TRANSPORT, &BDC_ReadProductTransport},
    {XML_PATTERN_JOB_JOBTASK_PRODUCT_TRANSPORT_PRODUCT_CLASS, &BDC_ReadProductTransportClass},
    {XML_PATTERN_JOB_JOBTASK_PRODUCT_TRANSPORT_PRD_REF, &BDC_ReadProductTransportRef},
    {XML_PATTERN_JOB_JOBTASK_OTHER_TRANSPORT, &BDC_ReadOtherTransport},
    {XML_PATTERN_JOB_JOBTASK_OTHER_TRANSPORT_USERDEFINED_TYPE_INSTANCE_REF, &BDC_ReadOtherTransportRef},
    {XML_PATTERN_MACHINE_TYPE, &BDC_ReadMachineType},
    {XML_PATTERN_IMPLEMENT_TYPE, &BDC_ReadImplementType},
    {XML_PATTERN_IMPLEMENT_TYPE_REF, &BDC_ReadImplementTypeRef},
    {XML_PATTERN_MA_SEQUENCES, &BDC_ReadSequence},
    {XML_PATTERN_MA_FUNCTION_DEFINITION, &BDC_ReadFunctionDefinition},
    {XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_TYPE, &BDC_ReadFunctionType},
    {XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_ACTION, &BDC_ReadFunctionAction},
    {XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_VALUE, &BDC_ReadFunctionValue},
    {XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_ACTIVATION_DISTANCE, &BDC_ReadFunctionActivationDistance},
    {XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_ACTIVATION_TIME, &BDC_ReadFunctionActivationTime},
    {XML_PATTERN_MA_MACHINEMODELS, &BDC_ReadMachineModel},
    {XML_PATTERN_MA_MACHINE_FUNCTION_TYPE_CHOICES, &BDC_ReadFunctionTypeChoice},
    {XML_PATTERN_MA_IMPLEMENTMODELS, &BDC_ReadImplementModel},
    {XML_PATTERN_MACHINE, &BDC_ReadMachine},
    {XML_PATTERN_IMPLEMENT, &BDC_ReadImplement},
    {XML_PATTERN_TASK, &BDC_ReadTask},
    {XML_PATTERN_TASK_MACHINE_REF, &BDC_ReadTaskMachineRef},
    {XML_PATTERN_TASK_IMPLEMENT_REF, &BDC_ReadTaskImplementRef},
    {XML_PATTERN_TASK_OPERATOR_REF, &BDC_ReadTaskOperatorRef},
    {XML_PATTERN_TASK_COMMENT, &BDC_ReadTaskComment},
    {XML_PATTERN_TASK_OPERATION, &BDC_ReadTaskOperation},
    {XML_PATTERN_TASK_OPERATIONCLASSTYPE, &BDC_ReadTaskOperationClass},
    {XML_PATTERN_TASK_VARIABLE_REP, &BDC_ReadTaskVariableValue},
    {XML_PATTERN_TASK_DEFINED_TYPE_REP, &BDC_ReadTaskDefinedTypeValue},
    {XML_PATTERN_TASK_USERDEFINED_TYPE_INSTANCE_REF, &BDC_ReadTaskTypeInstanceRef},
    {XML_PATTERN_TASK_PRESCRIPTION_LAYER_REF, &BDC_IgnoreOperationPrescriptionLayer},
    {XML_PATTERN_TASK_PRD_REF, &BDC_ReadTaskProductRef},
    {XML_PATTERN_TASK_PRODUCT_INFO, &BDC_ReadProductInfo},
    {XML_PATTERN_TASK_PRODUCT_ROWRANGE, &BDC_ReadRowRange},
    {XML_PATTERN_PLAN_TASK, &BDC_ReadPlanTask},
    {XML_PATTERN_PLAN_TASK_MACHINE_REF, &BDC_ReadPlanTaskMachineRef},
    {XML_PATTERN_PLAN_TASK_IMPLEMENT_REF, &BDC_ReadPlanTaskImplementRef},
    {XML_PATTERN_PLAN_TASK_OPERATOR_REF, &BDC_ReadPlanTaskOperatorRef},
    {XML_PATTERN_PLAN_TASK_COMMENT, &BDC_ReadPlanTaskComment},
    {XML_PATTERN_PLAN_TASK_OPERATION, &BDC_ReadPlanTaskOperation},
    {XML_PATTERN_PLAN_TASK_OPERATIONCLASSTYPE, &BDC_ReadPlanTaskOperationClass},
    {XML_PATTERN_PLAN_TASK_VARIABLE_REP, &BDC_ReadPlanTaskVariableValue},
    {XML_PATTERN_PLAN_TASK_DEFINED_TYPE_REP, &BDC_ReadPlanTaskDefinedTypeValue},
    {XML_PATTERN_PLAN_TASK_USERDEFINED_TYPE_INSTANCE_REF, &BDC_ReadPlanTaskTypeInstanceRef},
    {XML_PATTERN_PLAN_TASK_PRD_REF, &BDC_ReadPlanTaskProductRef},
    {XML_PATTERN_JOB_JOBTASK, &BDC_ReadJobTask},
    {XML_PATTERN_JOB_JOBTASK_MACHINE_REF, &BDC_ReadJobTaskMachineRef},
    {XML_PATTERN_JOB_JOBTASK_IMPLEMENT_REF, &BDC_ReadJobTaskImplementRef},
    {XML_PATTERN_JOB_JOBTASK__OPERATOR_REF, &BDC_ReadJobTaskOperatorRef},
    {XML_PATTERN_JOB_JOBTASK_COMMENT, &BDC_ReadJobTaskComment},
    {XML_PATTERN_JOB_JOBTASK_OPERATION, &BDC_ReadJobTaskOperation},
    {XML_PATTERN_JOBTASK_OPERATIONCLASSTYPE, &BDC_ReadJobTaskOperationClass},
    {XML_PATTERN_JOB_JOBTASK_VARIABLE_REP, &BDC_ReadJobTaskVariableValue},
    {XML_PATTERN_JOB_JOBTASK_DEFINED_TYPE_REP, &BDC_ReadJobTaskDefinedTypeValue},
    {XML_PATTERN_JOB_JOBTASK_USERDEFINED_TYPE_INSTANCE_REF, &BDC_ReadJobTaskTypeInstanceRef},
    {XML_PATTERN_JOB_JOBTASK_PRD_REF, &BDC_ReadJobTaskProductRef},
    {XML_PATTERN_JOB_JOBTASK_PRODUCT_INFO, &BDC_ReadProductInfo},
    {XML_PATTERN_JOB_JOBTASK_PRODUCT_ROWRANGE, &BDC_ReadRowRange},
    {XML_PATTERN_JOB, &BDC_ReadJob},
    {XML_PATTERN_JOB_NOTES, &BDC_ReadJobNotes},
    {XML_PATTERN_JOB_JOBNOTE, &BDC_ReadJobNote},
    {XML_PATTERN_JOB_JOBNOTE_OPERATOR_REF, &BDC_ReadJobNoteOperatorRef},
    {XML_PATTERN_JOB_NONLOGTIME, &BDC_ReadNonLogTime},
    {XML_PATTERN_JOB_NONLOGTIME_VALUE, &BDC_ReadNonLogTimeValue},
    {XML_PATTERN_JOB_FIELD_DEFINITION, &BDC_ReadJobFieldDefinition},
    {XML_PATTERN_JOB_FIELD_DEFINITION_PLANNED_AREA, &BDC_ReadJobFieldPlannedArea},
    {XML_PATTERN_JOB_FIELD_DEFINITION_PROCESSED_AREA, &BDC_ReadJobFieldProcessedArea},
    {XML_PATTERN_JOB_FIELD_DEFINITION_NOTES, &BDC_ReadJobFieldNotes},
    {XML_PATTERN_JOB_FIELD_DEFINITION_PRESCRIPTION_LAYER_REF, &BDC_ReadJobFieldPrescriptionLayer},
    {XML_PATTERN_CROP, &BDC_ReadCrop},
    {XML_PATTERN_CROP_WEIGHT, &BDC_ReadCropWeight},
    {XML_PATTERN_PAYABLE_MOISTURE, &BDC_ReadPayableMoisture},
    {XML_PATTERN_MINIMUM_MOISTURE, &BDC_ReadMinimumMoisture},
    {XML_PATTERN_MAXIMUM_MOISTURE, &BDC_ReadMaximumMoisture},
    {XML_PATTERN_MINIMUM_YIELD, &BDC_ReadMinimumYield},
    {XML_PATTERN_MAXIMUM_YIELD, &BDC_ReadMaximumYield},
    {XML_PATTERN_CROP_VARIETY, &BDC_ReadCropVariety},
    {XML_PATTERN_DEFAULT_LOT, &BDC_ReadDefaultLot},
    {XML_PATTERN_SEED_LOT, &BDC_ReadSeedLot},
    {XML_PATTERN_TREATMENT_COMMENT, &BDC_ReadTreatmentComment},
    {XML_PATTERN_CROP_VARIETY_PRODUCT_DETAILS, &BDC_ReadVarietyProductDetailsRef},
    {XML_PATTERN_DEFAULT_SEEDS_PER_CONTAINER, &BDC_ReadDefaultSeedsPerContainer},
    {XML_PATTERN_DEFAULT_SEEDS_PER_WEIGHT, &BDC_ReadDefaultSeedsPerWeight},
    {XML_PATTERN_DEFAULT_WEIGHT_PER_CONTAINER, &BDC_ReadDefaultWeightPerContainer},
    {XML_PATTERN_DEFAULT_WEIGHT_PER_1000_SEED, &BDC_ReadDefaultWeightPer1000Seed},
    {XML_PATTERN_SEEDLOT_SEEDS_PER_CONTAINER, &BDC_ReadSeedLotSeedsPerContainer},
    {XML_PATTERN_SEEDLOT_SEEDS_PER_WEIGHT, &BDC_ReadSeedLotSeedsPerWeight},
    {XML_PATTERN_SEEDLOT_WEIGHT_PER_CONTAINER, &BDC_ReadSeedLotWeightPerContainer},
    {XML_PATTERN_SEEDLOT_WEIGHT_PER_1000_SEED, &BDC_ReadSeedLotWeightPer1000Seed},
    {XML_PATTERN_PRODUCTS_PRD_MIX_TEMP, &BDC_ReadProductMixTemplate},
    {XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_CARRIER, &BDC_ReadProductMixCarrier},
    {XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_CARRIER_SOL_RT, &BDC_ReadProductMixCarrierRate},
    {XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_COMP, &BDC_ReadProductMixComponent},
    {XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_COMP_SOL_RT, &BDC_ReadProductMixComponentRate},
    {XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_SOL_RT, &BDC_ReadProductMixRate},
    {XML_PATTERN_TANK_FILL_MIX, &BDC_ReadTankFillMix},
    {XML_PATTERN_TANK_FILL_MIX_PRD_MIX_REF, &BDC_ReadTankFillMixRef},
    {XML_PATTERN_TANK_FILL_MIX_PLANNED_AREA, &BDC_ReadTankFillPlannedArea},
    {XML_PATTERN_TANK_FILL_MIX_PLANNED_TARGET_RATE, &BDC_ReadTankFillPlannedTargetRate},
    {XML_PATTERN_TANK_FILL_MIX_PLANNED_TANK_SIZE, &BDC_ReadTankFillPlannedTankSize},
};

// Size of the handler array, which the ids index directly. Ids in the path table and in the rows
// above are stored without a range check, so a new id must stay below this number or it must grow.
constexpr std::size_t kPatternIds = 284;

const std::array<BDC_XMLPatternHandler, kPatternIds>& HandlerTable()
{
    // Built on the first call and shared by later ones; the language makes the initialisation of a
    // local static happen once, even with several threads.
    static const std::array<BDC_XMLPatternHandler, kPatternIds> table = [] {
        // The empty braces set every entry to null, the mark of a pattern without a handler.
        std::array<BDC_XMLPatternHandler, kPatternIds> handlers{};
        // First pass, by the kind of path: ignored paths get the empty handler, and paths to be
        // read that belong to a definition share one general reader. Other paths stay null for
        // now.
        for (const BDC_XMLLoaderPath& row : kBDC_XMLLoaderPaths) {
            if (row.kind == BDC_XMLPatternKind::Ignored)
                handlers[std::size_t(row.id)] = &Ignore;
            else if (row.kind == BDC_XMLPatternKind::Read && BDC_IsDefinitionPath(row.path))
                handlers[std::size_t(row.id)] = &BDC_ReadDefinitionElement;
        }
        // Runs after the pass over the paths, so that a row listed by hand wins over the handler
        // chosen by kind.
        for (const HandlerRow& row : kHandlers)
            handlers[std::size_t(row.id)] = row.handler;
        return handlers;
    }();
    return table;
}

}  // namespace

void BDC_XMLLoader::Unmatched() { DebugHistoryLog(History(), "XML Loader: couldn't match pattern\n"); }

// Logs the reason and abandons the load. It returns normally, so a handler has to return by itself
// afterwards. The format adds no line break; the reason brings its own.
void BDC_XMLLoader::Reject(BDC_XMLLoadContext& context, std::int32_t* stop, const char* pattern, const char* reason)
{
    DebugHistoryLog(History(), "XML Loader: %s - Setup.fds file not loaded: %s", pattern, reason);
    AbortLoad(context.root, stop);
}

// Ends a load part way. What was read so far is not removed: its references are resolved and the
// root is initialised before it is marked as not loaded.
void BDC_XMLLoader::AbortLoad(BDC_SetupRoot* root, std::int32_t* stop)
{
    // Lives to the end of the function, so it spans the two calls on the root as well as the
    // changes to flag and status.
    BDC_SetupRootLock lock(root);
    root->ResolveReferences();
    root->Initialize();
    root->SetLoaded(false);
    if (stop != nullptr)
        *stop = 1;
    // Set last, so that bad file is the status that stands whatever the calls above did to it.
    root->SetLoadStatus(BDC_LOAD_STATUS_BAD_FILE);
}

// The one callback registered for all paths. Its user data is the context inside Load's
// ParseState, which is why the cast names that type and not ParseState.
std::int32_t BDC_XMLLoader::HandlePattern(std::int32_t patternId, XMLPatternNode*, XMLPatternNode* element,
                                          void* userData, std::int32_t* stop)
{
    auto* context = static_cast<BDC_XMLLoadContext*>(userData);
    // An id outside 0 to 283 is treated like one without a handler. The sign is tested before the
    // cast, which would turn a negative id into a huge index.
    const BDC_XMLPatternHandler handler =
        patternId >= 0 && std::size_t(patternId) < kPatternIds ? HandlerTable()[std::size_t(patternId)] : nullptr;
    if (handler == nullptr)
        Unmatched();
    else {
        // Set before the call, so that a handler bound to several patterns can see which of them
        // matched.
        context->patternId = patternId;
        handler(element, *context, stop);
    }
    // Zero even when the handler gave up the load; that is reported through the stop flag and the
    // root's status.
    return 0;
}

// Does not look at the result of Load, so references are resolved after a failed load too. When a
// handler has rejected the file, AbortLoad has already done so once, and ResolveReferences has to
// bear a second run.
void BDC_XMLLoader::Initialize(std::FILE* setupFile)
{
    DebugHistoryLog(History(), "XML Loader: Initialize\n");
    Load(setupFile);
    if (BDC_SetupRoot* root = BDC_SetupRoot::GetStatic())
        root->ResolveReferences();
    DebugHistoryLog(History(), "XML Loader: Done Initialize\n");
}

std::int32_t BDC_XMLLoader::Load(std::FILE* setupFile)
{
    DebugHistoryLog(History(), "XML Loader: Load\n");
    // Declared before the reader and therefore destroyed after it, as the reader is given only a
    // raw pointer to this allocator.
    std::unique_ptr<Win32Allocator> allocator(AllocatorFactory::CreateAllocator(0));
    if (allocator == nullptr) {
        AssertionFailed("NULL != pMemAllocator", kSourceFile, __LINE__);
        return 0;
    }
    BDC_SetupRoot* root = BDC_SetupRoot::GetStatic();
    if (root == nullptr)
        return 0;
    XMLPatternReader reader(allocator.get());
    ParseState state{{&reader, root}, {}};
    // All paths share one callback and one context; the id in the row is what tells them apart
    // later. From here on the reader is reset before every return, while the context it points to
    // still exists.
    for (const BDC_XMLLoaderPath& row : kBDC_XMLLoaderPaths)
        if (reader.AddPattern(row.path, row.id, &HandlePattern, &state.context, 0) != 0)
            AssertionFailed("(false)", kSourceFile, __LINE__);
    if (setupFile == nullptr) {
        AssertionFailed("NULL != setupFile", kSourceFile, __LINE__);
        reader.Reset();
        return 0;
    }

    std::vector<char> text;
    // Common exit for a file that cannot be used: records the bad file in the root and resets the
    // reader. The message is passed to the log as the format string itself, so it must not contain
    // a percent sign.
    const auto fail = [&](const char* message) {
        if (message != nullptr)
            DebugHistoryLog(History(), message);
        root->SetLoadStatus(BDC_LOAD_STATUS_BAD_FILE);
        root->SetLoaded(false);
        reader.Reset();
        return 0;
    };
    if (std::fseek(setupFile, 0, SEEK_END) != 0)
        return fail("XML Loader: Another seek error\n");
    // Position at the end of the file, taken as its length. The call gives -1 on failure, which
    // has to be caught before the casts to an unsigned size.
    const long length = std::ftell(setupFile);
    if (length < 0)
        return fail("XML Loader: Another seek error\n");
    // One byte more than the file, kept at zero, because the string searches below need a
    // terminated text: a file of 10 bytes gets a buffer of 11. An empty file passes the read and
    // then fails for want of its ending tag.
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    if (std::fseek(setupFile, 0, SEEK_SET) != 0)
        return fail("XML Loader: Seek error\n");
    // The count has to equal the length found by seeking, so the file must be opened in binary
    // mode: on Windows, text mode shortens line ends and the read would come up short.
    if (std::fread(text.data(), 1, std::size_t(length), setupFile) != std::size_t(length))
        return fail("XML Loader: File read error\n");
    // A zero byte inside the file would end the parse early and hide the
    // rest; such a file is as bad as a truncated one.
    if (std::strlen(text.data()) != std::size_t(length) || std::strstr(text.data(), "</SetupFile>") == nullptr)
        return fail("XML Loader: No ending tag\n");

    // Cannot be null, since the ending tag found above contains such a bracket. Starting here
    // skips whatever precedes the first tag, for example a byte order mark.
    const char* start = std::strchr(text.data(), '<');
    // Has to be set before the parse, because ParseError records a failure only while the status
    // says loaded.
    root->SetLoadStatus(BDC_LOAD_STATUS_LOADED);
    reader.DetectEncoding(start);
    reader.SetCodePageGroup(m_displayCodePageGroup);
    // Read only after DetectEncoding has looked at the text.
    m_fileEncodingGroup = reader.GetEncodingGroup();

    // The empty braces clear every slot of the handler structures, so events without a sink
    // assigned below have a null one.
    XMLSAXContentHandlers content{};
    content.StartElement = &StartElement;
    content.EndElement = &EndElement;
    content.Characters = &Characters;
    XMLSAXLexicalHandlers lexical{};
    XMLSAXErrorHandlers errors{};
    errors.Error = &ParseError;
    XMLSAXError error{};
    const std::int32_t parsed = XMLSAXParse(start, std::strlen(start), &state, &content, &lexical, &errors, &error);
    // A parse that returns 0 settles on loaded. Only a nonzero result keeps the status that
    // ParseError or a handler left in the root, so a stopped load relies on the parser passing the
    // stop on as nonzero.
    const std::uint32_t status = parsed != 0 ? root->GetLoadStatus() : BDC_LOAD_STATUS_LOADED;
    root->SetLoadStatus(status);
    reader.Reset();
    return 0;
}
