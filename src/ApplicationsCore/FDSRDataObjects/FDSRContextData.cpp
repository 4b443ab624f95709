#include "FDSRDataObjects/FDSRContextData.hpp"

#include "FDSRDataObjects/FDSRContextFields.hpp"
#include "FDSRDataObjects/FDSRHarvestContext.hpp"
#include "FDSRDataObjects/FDSROtherContext.hpp"
#include "FDSRDataObjects/FDSRProductAppContext.hpp"
#include "FDSRDataObjects/FDSRSeedingContext.hpp"
#include "FDSRDataObjects/FDSRTillageContext.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"

#include <algorithm>

using namespace FDSRContextFields;

namespace {

constexpr const char* kSource = "FDSRContextData";

// How the contexts of one category are made, stored and read. The reserve
// covers the entry's flag and type and the largest payload of the category.
struct CategoryForm {
    std::int32_t category;
    std::uint32_t reserve;
    std::unique_ptr<FDSRContextOperation> (*create)();
    void (*write)(const FDSRContextOperation& context, Writer& out);
    void (*read)(FDSRContextOperation& context, Reader& in, std::uint32_t storedVersion);
};

template <typename Context>
std::unique_ptr<FDSRContextOperation> Create()
{
    return std::make_unique<Context>();
}

template <typename Context>
void Write(const FDSRContextOperation& context, Writer& out)
{
    static_cast<const Context&>(context).Serialize(out);
}

template <typename Context>
void Read(FDSRContextOperation& context, Reader& in, std::uint32_t)
{
    static_cast<Context&>(context).Deserialize(in);
}

void ReadHarvest(FDSRContextOperation& context, Reader& in, std::uint32_t storedVersion)
{
    static_cast<FDSRHarvestContext&>(context).Deserialize(in, storedVersion);
}

constexpr std::uint32_t kEntry = FDSRContextData::ENTRY_HEADER_SIZE;
// Tillage and other contexts have no reserve of their own: the record keeps
// 244 and 40 bytes of payload for them.
constexpr std::uint32_t kTillageReserve = kEntry + 244;
constexpr std::uint32_t kOtherReserve = kEntry + 40;
static_assert(FDSRTillageContext::PAYLOAD_MAX_SIZE <= kTillageReserve - kEntry);
static_assert(FDSROtherContext::PAYLOAD_MAX_SIZE <= kOtherReserve - kEntry);

const CategoryForm kForms[] = {
    {FDSR_OP_CATEGORY_TILLAGE, kTillageReserve, Create<FDSRTillageContext>, Write<FDSRTillageContext>,
     Read<FDSRTillageContext>},
    {FDSR_OP_CATEGORY_SEEDING, kEntry + FDSRSeedingContext::RESERVED_SIZE, Create<FDSRSeedingContext>,
     Write<FDSRSeedingContext>, Read<FDSRSeedingContext>},
    {FDSR_OP_CATEGORY_PRODUCT_APPLICATION, kEntry + FDSRProductAppContext::RESERVED_SIZE, Create<FDSRProductAppContext>,
     Write<FDSRProductAppContext>, Read<FDSRProductAppContext>},
    {FDSR_OP_CATEGORY_HARVEST, kEntry + FDSRHarvestContext::RESERVED_SIZE, Create<FDSRHarvestContext>,
     Write<FDSRHarvestContext>, ReadHarvest},
    {FDSR_OP_CATEGORY_OTHER, kOtherReserve, Create<FDSROtherContext>, Write<FDSROtherContext>, Read<FDSROtherContext>},
};

// Null for a type of no category (20 and above).
const CategoryForm* FormOf(std::uint32_t operationType)
{
    const std::int32_t category = FDSRGetOperationCategory(operationType);
    for (const CategoryForm& form : kForms)
        if (form.category == category)
            return &form;
    return nullptr;
}

}  // namespace

FDSRContextData::FDSRContextData() : ContextData(VERSION) {}

FDSRContextData::~FDSRContextData() = default;

void FDSRContextData::Clear()
{
    m_operations.clear();
    m_order.clear();
}

template <typename Context>
Context* FDSRContextData::FindOrCreate(std::uint32_t operationType, std::int32_t category)
{
    if (FDSRGetOperationCategory(operationType) != category)
        return nullptr;
    // The map holds for each type a context of that type's category only.
    auto found = m_operations.find(operationType);
    if (found != m_operations.end())
        return static_cast<Context*>(found->second.get());
    auto status = m_operations.emplace(operationType, std::make_unique<Context>());
    NRV_ASSERT(status.second, kSource);
    m_order.push_back(operationType);
    return static_cast<Context*>(status.first->second.get());
}

FDSRTillageContext* FDSRContextData::GetTillageContext(std::uint32_t operationType)
{
    return FindOrCreate<FDSRTillageContext>(operationType, FDSR_OP_CATEGORY_TILLAGE);
}

FDSRSeedingContext* FDSRContextData::GetSeedingContext(std::uint32_t operationType)
{
    return FindOrCreate<FDSRSeedingContext>(operationType, FDSR_OP_CATEGORY_SEEDING);
}

FDSRProductAppContext* FDSRContextData::GetProductAppContext(std::uint32_t operationType)
{
    return FindOrCreate<FDSRProductAppContext>(operationType, FDSR_OP_CATEGORY_PRODUCT_APPLICATION);
}

FDSRHarvestContext* FDSRContextData::GetHarvestContext(std::uint32_t operationType)
{
    return FindOrCreate<FDSRHarvestContext>(operationType, FDSR_OP_CATEGORY_HARVEST);
}

FDSROtherContext* FDSRContextData::GetOtherContext(std::uint32_t operationType)
{
    return FindOrCreate<FDSROtherContext>(operationType, FDSR_OP_CATEGORY_OTHER);
}

bool FDSRContextData::GetOperationTypes(std::uint32_t* types) const
{
    if (types == nullptr)
        return false;
    for (std::uint32_t i = 0; i < OPERATION_TYPE_SLOTS; ++i)
        types[i] = i < m_order.size() ? m_order[i] : std::uint32_t(FDSR_OP_TASK_TYPE_NO_OPERATION);
    return true;
}

std::uint32_t FDSRContextData::GetSerializedSize() const
{
    std::uint32_t size = HEADER_SIZE;
    for (const auto& entry : m_operations)
        if (const CategoryForm* form = FormOf(entry.first))
            size += form->reserve;
    return size;
}

bool FDSRContextData::IsSupportedVersion() const
{
    return GetVersion() >= OLDEST_READABLE_VERSION && GetVersion() <= NEWEST_READABLE_VERSION;
}

std::uint32_t FDSRContextData::Serialize(IPCSerialize& serializer) const
{
    const std::size_t start = serializer.Offset();
    Writer out(serializer);
    out.Word(VERSION);
    out.Word(static_cast<std::uint32_t>(m_operations.size()));
    // Named as the failure report names the map.
    const OperationsMapType& OperationsMap = m_operations;
    for (std::uint32_t type : m_order) {
        auto contextOperationIt = OperationsMap.find(type);
        NRV_ASSERT(OperationsMap.end() != contextOperationIt, kSource);
        const CategoryForm* form = FormOf(type);
        if (contextOperationIt == OperationsMap.end() || form == nullptr)
            continue;
        out.Word(0);
        out.Word(type);
        form->write(*contextOperationIt->second, out);
    }
    if (out.Status() != SC_SUCCESS)
        return out.Status();
    // The reserve behind the content is zeros, not what the buffer held.
    const std::size_t written = serializer.Offset() - start;
    std::size_t padding = GetSerializedSize() > written ? GetSerializedSize() - written : 0;
    padding = std::min(padding, serializer.Remaining());
    static const std::uint8_t zeros[256] = {};
    while (padding > 0) {
        const std::size_t n = std::min(padding, sizeof zeros);
        serializer.WriteBytes(zeros, n);
        padding -= n;
    }
    return SC_SUCCESS;
}

std::uint32_t FDSRContextData::Deserialize(IPCSerialize& serializer)
{
    const std::uint32_t previousVersion = GetVersion();
    auto fail = [&](std::uint32_t status) {
        SetVersion(previousVersion);
        return status;
    };
    std::uint32_t status = ContextData::Deserialize(serializer);
    if (status != SC_SUCCESS)
        return fail(status);
    const std::uint32_t version = GetVersion();
    if (!IsSupportedVersion())
        return fail(SC_PROG_INVALID_HEADER_VERSION);

    Reader in(serializer);
    std::uint32_t count = 0;
    in.Word(count);
    if (in.Ok() && count > MAX_ENTRIES)
        return fail(SC_PARAMETER_ERROR);
    OperationsMapType operations;
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
        std::uint32_t present = 0;
        in.Word(present);
        // An entry marked absent holds nothing after its flag.
        if (!in.Ok() || present != 0)
            continue;
        std::uint32_t type = FDSR_OP_TASK_TYPE_NO_OPERATION;
        in.Word(type);
        const CategoryForm* form = FormOf(type);
        // A payload of no category has no known length: the entries before it
        // are all that can be read.
        if (!in.Ok() || form == nullptr)
            break;
        std::unique_ptr<FDSRContextOperation> context = form->create();
        form->read(*context, in, version);
        // A type met again is read over; the first stays.
        if (in.Ok() && operations.emplace(type, std::move(context)).second)
            order.push_back(type);
    }
    if (!in.Ok())
        return fail(in.Status());
    m_operations.swap(operations);
    m_order.swap(order);
    return SC_SUCCESS;
}
