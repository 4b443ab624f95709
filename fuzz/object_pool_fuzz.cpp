// An object pool transfer of any content: the first byte picks the pool (bit
// 0: one of the terminal's own, where fewer checks apply), the second the
// length of each transfer message (0: one message), the rest is the data.
// Each message is parsed on its own, then the End of Object Pool checks run.
// An accepted pool lists no errors and holds one working set, and every
// object it kept writes its record within its own size.
#include "FuzzSupport.hpp"
#include "VTObjects/VTObjectPool.hpp"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::Prepare();
        return true;
    }();
    (void)ready;
    if (size < 2)
        return 0;
    VTObjectPool pool((data[0] & 1) != 0 ? VT_POOL_USER_SETTINGS : 40);
    const std::size_t step = data[1] == 0 ? size : data[1];
    for (std::size_t at = 2; at < size; at += step) {
        const std::size_t length = std::min(step, size - at);
        pool.ParseObjects(data + at, static_cast<std::uint32_t>(length));
    }
    const std::uint32_t result = pool.RunEndOfPoolChecks();
    if (result == 0 && (pool.GetErrorCount() != 0 || pool.GetWorkingSetCount() != 1))
        fuzzsupport::Fail("a pool with errors passed the checks");

    VTHash::Iterator it;
    std::vector<std::uint8_t> buffer;
    for (VTObject* object = pool.GetObjects().GetFirst(it); object != nullptr; object = pool.GetObjects().GetNext(it)) {
        const std::uint32_t recordSize = object->GetSerializedSize();
        if (recordSize < 3)
            continue;
        buffer.assign(recordSize - 3, 0);
        if (object->Emit(buffer.data()) > buffer.size())
            fuzzsupport::Fail("a record written past its size");
    }
    return 0;
}
