#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The documentation side of one implement function: its own id, the
// implement it belongs to and three id lists its derived class fills.
class FDSRFunction {
public:
    using IdList = std::vector<std::uint32_t>;

    explicit FDSRFunction(std::int32_t implementId);
    FDSRFunction(const std::string& name, std::int32_t productForm, std::int32_t implementId, std::uint8_t flag);
    FDSRFunction(const FDSRFunction& other) = default;
    FDSRFunction& operator=(const FDSRFunction& other) = default;
    ~FDSRFunction() = default;

    const std::string& GetName() const { return m_name; }
    std::int32_t GetProductForm() const { return m_productForm; }
    void SetProductForm(std::int32_t productForm) { m_productForm = productForm; }
    std::int32_t GetImplementId() const { return m_implementId; }
    std::uint32_t GetFunctionId() const { return m_functionId; }
    std::uint8_t GetFlag() const { return m_flag; }
    void SetFlag(std::uint8_t flag) { m_flag = flag; }
    std::int32_t GetReserved(std::uint32_t index) const { return index < 2 ? m_reserved[index] : 0; }
    void SetReserved(std::uint32_t index, std::int32_t value)
    {
        if (index < 2)
            m_reserved[index] = value;
    }
    std::uint8_t GetByteFlag(std::uint32_t index) const { return index < 2 ? m_byteFlags[index] : 0; }
    void SetByteFlag(std::uint32_t index, std::uint8_t value)
    {
        if (index < 2)
            m_byteFlags[index] = value;
    }

    // Lists 0 to 2; a value is kept at most once.
    const IdList& GetList(std::uint32_t list) const;
    void AddToList(std::uint32_t list, std::uint32_t value);
    void RemoveFromList(std::uint32_t list, std::uint32_t value);
    void ClearList(std::uint32_t list);

private:
    IdList* ListAt(std::uint32_t list);

    std::string m_name;
    std::int32_t m_productForm = 0;
    std::int32_t m_implementId;
    std::uint32_t m_functionId;
    std::uint8_t m_flag = 0;
    std::int32_t m_reserved[2] = {0, 0};
    IdList m_lists[3];
    std::uint8_t m_byteFlags[2] = {0, 0};
};
