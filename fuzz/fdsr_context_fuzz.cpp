// The documentation context records on bytes of any content. The first input
// byte picks what reads them: 0 the key of a record, 1 the data of a record,
// anything else a whole "CD_FDSR.BIN" (its header's CRC made right first, so
// that the search reaches the records). The promises:
//  - a key or data that reads back serialises to a fixed point: what it writes
//    reads again and writes the same bytes;
//  - a record that does not read leaves the context held before as it was;
//  - whatever the file holds, a load finds the record or answers "not found",
//    and a save afterwards loads back as saved.
#include "ContextData/ComponentContextData.hpp"
#include "FDSRDataObjects/FDSRContextData.hpp"
#include "FDSRDataObjects/FDSRContextKey.hpp"
#include "FDSRDataObjects/FDSRHarvestContext.hpp"
#include "FDSRDataObjects/FDSRTillageContext.hpp"
#include "CatalogueFuzzSupport.hpp"
#include "ContextFuzzSupport.hpp"
#include "FuzzSupport.hpp"

#include <string>
#include <string_view>

namespace {

using fuzzsupport::Deserialize;
using fuzzsupport::Serialized;

// What the task holds when a record is read over it.
void FillWorking(FDSRContextData& data)
{
    data.Clear();
    data.GetTillageContext(2)->SetTillageType(BDC_ERID::FromWords(1, 2, 3, 4));
    data.GetHarvestContext(12)->SetLoadNumber(9);
}

template <typename Object> void CheckFixedPoint(std::string_view bytes)
{
    Object first;
    if constexpr (std::is_same_v<Object, FDSRContextData>)
        FillWorking(first);
    const std::string before = Serialized(first);
    if (Deserialize(first, bytes) != SC_SUCCESS) {
        if (Serialized(first) != before)
            fuzzsupport::Fail("a record that did not read changed the context");
        return;
    }
    fuzzsupport::ExpectWrittenReadsBackTheSame(first);
}

void SelectKey(FDSRContextKey& key)
{
    key.SetFieldERID(BDC_ERID::FromWords(0x10, 0x11, 0x12, 0x13));
    key.SetTaskERID(BDC_ERID::FromWords(0x20, 0x21, 0x22, 0x23));
}

void CheckFile(std::string file)
{
    fuzzsupport::MakeCrcRight(file);
    fuzzsupport::WriteFile(fuzzsupport::ContextFilePath(CONTEXT_DATA_FDSR), file);

    FDSRContextKey query, fileKey;
    SelectKey(query);
    FDSRContextData working;
    FillWorking(working);
    const std::string before = Serialized(working);
    ComponentContextData store(CONTEXT_DATA_FDSR, &query, &fileKey, &working);
    const StatusCode loaded = store.Load(true);
    if (loaded != SC_SUCCESS && loaded != SC_FILE_FIND_ERROR)
        fuzzsupport::Fail("a load failed with an unexpected status");
    if (loaded != SC_SUCCESS && Serialized(working) != before)
        fuzzsupport::Fail("a load that found nothing changed the context");

    working.GetTillageContext(3);
    const std::string saved = Serialized(working);
    fileKey = query;
    if (store.Save(true) != SC_SUCCESS)
        return;
    FDSRContextKey again, scratch;
    SelectKey(again);
    FDSRContextData read;
    ComponentContextData reader(CONTEXT_DATA_FDSR, &again, &scratch, &read);
    if (reader.Load(true) != SC_SUCCESS || Serialized(read) != saved)
        fuzzsupport::Fail("a saved record does not load back as saved");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    static const bool initialised = [] {
        fuzzsupport::LoadShippedCatalogues();
        ContextDataInitialize();
        return true;
    }();
    (void)initialised;
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0]) {
    case 0:
        CheckFixedPoint<FDSRContextKey>(bytes);
        break;
    case 1:
        CheckFixedPoint<FDSRContextData>(bytes);
        break;
    default:
        CheckFile(std::string(bytes));
        break;
    }
    return 0;
}
