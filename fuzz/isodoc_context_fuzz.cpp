// The operator's documentation choices, kept across power cycles in
// "CD_ISODOC.BIN", on bytes of any content. The first input byte picks what
// reads them: 0 the data of the record, anything else a whole file (its
// header's CRC made right first, so that the search reaches the records).
// The promises:
//  - a record that reads serialises into the size it reserves, and what it
//    writes reads again and writes the same bytes;
//  - whatever the file holds, the documentation task's load ends with a
//    record it can keep (a failed load starts from the defaults, as the task
//    does), and a save afterwards loads back as saved.
#include "ContextData/PowerDownContextKey.hpp"
#include "ContextFuzzSupport.hpp"
#include "ISODocumentation/TaskContextData.hpp"

#include <string>
#include <string_view>

namespace {

using fuzzsupport::Deserialize;
using fuzzsupport::Serialized;

void CheckRecord(std::string_view bytes)
{
    TaskContextData read;
    if (Deserialize(read, bytes) == SC_SUCCESS)
        fuzzsupport::ExpectWrittenReadsBackTheSame(read);
}

StatusCode Load(TaskContextData& record)
{
    PowerDownContextKey query(POWER_DOWN_KEY_ISO_DOCUMENTATION);
    PowerDownContextKey fileKey(POWER_DOWN_KEY_ISO_DOCUMENTATION);
    ComponentContextData store(CONTEXT_DATA_ISODOC, &query, &fileKey, &record);
    return store.Load(true);
}

void CheckFile(std::string file)
{
    fuzzsupport::MakeCrcRight(file);
    fuzzsupport::WriteFile(fuzzsupport::ContextFilePath(CONTEXT_DATA_ISODOC), file);

    TaskContextData record;
    if (Load(record) != SC_SUCCESS)
        record.Reset();
    // The task changes its choices and keeps them at the next power-down.
    record.note += "+";
    const std::string kept = Serialized(record);
    PowerDownContextKey query(POWER_DOWN_KEY_ISO_DOCUMENTATION);
    PowerDownContextKey fileKey(POWER_DOWN_KEY_ISO_DOCUMENTATION);
    ComponentContextData store(CONTEXT_DATA_ISODOC, &query, &fileKey, &record);
    if (store.Save(true) != SC_SUCCESS)
        return;
    TaskContextData read;
    if (Load(read) != SC_SUCCESS || Serialized(read) != kept)
        fuzzsupport::Fail("a saved record does not load back as saved");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::PrepareContextStore();
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] == 0)
        CheckRecord(bytes);
    else
        CheckFile(std::string(bytes));
    return 0;
}
