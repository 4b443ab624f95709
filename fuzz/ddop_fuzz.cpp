// Device descriptor object pools of any content, transferred in two rounds as
// a working set would: the first byte is the size of each transfer message (0:
// one message), the second where the data splits into the two rounds (in
// 255ths), the rest is the pool. Each round is announced, transferred,
// parsed, checked and dumped; the second replaces objects of the first by id.
// A pool that passes lists no errors, and every link it resolved leads to an
// object of the pool with the id it was named by.
#include "FuzzSupport.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"

#include <algorithm>

namespace {

void CheckLinks(const TCE_DeviceConfigurationDescription& pool)
{
    const TCE_DVCObject* device = pool.GetDeviceObject();
    if (device == nullptr || device->GetDeviceElement() == nullptr)
        fuzzsupport::Fail("a pool without its device passed the checks");
    if (pool.FindObject(device->GetDeviceElement()->GetObjectId()) != device->GetDeviceElement())
        fuzzsupport::Fail("the device element is not the pool's");
    for (TCE_DETObject* element : pool.GetElementList()) {
        if (pool.GetElementObject(element->GetObjectId()) != element ||
            pool.FindElementByNumber(element->GetElementNumber()) != element)
            fuzzsupport::Fail("an element list entry is not the pool's");
        if (pool.FindObject(element->GetParentObjectId()) != element->GetParentObject())
            fuzzsupport::Fail("a parent link is stale");
        for (const TCE_DeviceDescriptionObjectBase* child : element->GetChildObjects())
            if (pool.FindObject(child->GetObjectId()) != child)
                fuzzsupport::Fail("a child link is stale");
        for (const TCE_DETObject* child : element->GetChildElements())
            if (child->GetParentObject() != element)
                fuzzsupport::Fail("a child element names another parent");
    }
    for (const auto& [id, object] : pool.GetObjects()) {
        if (object->GetObjectType() != TCE_OBJECT_DPD && object->GetObjectType() != TCE_OBJECT_DPT)
            continue;
        const auto& data = static_cast<const TCE_PresentedObject&>(*object);
        if (data.GetPresentation() != nullptr &&
            pool.GetValuePresentationObject(data.GetPresentationObjectId()) != data.GetPresentation())
            fuzzsupport::Fail("a presentation link is stale");
    }
}

void Round(TCE_DeviceConfigurationDescription& pool, const std::uint8_t* data, std::size_t size, std::size_t step)
{
    if (size == 0)
        return;
    if (pool.AllocateTransferBuffer(static_cast<std::uint32_t>(size)) != 0)
        return;
    for (std::size_t at = 0; at < size; at += step) {
        const std::size_t n = std::min(step, size - at);
        if (pool.AppendTransferData(static_cast<std::uint32_t>(n), data + at) != 0)
            fuzzsupport::Fail("an announced transfer did not fit");
    }
    pool.Parse();
    TCE_CheckErrorList errors;
    const bool passed = pool.Validate(errors);
    if (passed != errors.empty())
        fuzzsupport::Fail("the check result and its error list disagree");
    if (passed)
        CheckLinks(pool);
    pool.Dump();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::Prepare();
        return true;
    }();
    (void)ready;
    if (size < 2)
        return 0;
    const std::size_t body = size - 2;
    const std::size_t step = data[0] == 0 ? std::max<std::size_t>(body, 1) : data[0];
    const std::size_t first = body * data[1] / 255;
    TCE_DeviceConfigurationDescription pool;
    Round(pool, data + 2, first, step);
    Round(pool, data + 2 + first, body - first, step);
    pool.Clear();
    if (!pool.IsEmpty() || !pool.GetElementList().empty())
        fuzzsupport::Fail("a cleared pool kept objects");
    return 0;
}
