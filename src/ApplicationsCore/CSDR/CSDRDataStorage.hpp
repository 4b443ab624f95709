#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "BDC/BDC_ERID.hpp"
#include "CSDR/CSDRDataItem.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// printf-style trace of every access. The delivered program prints nothing
// (DebugPrintfOff); a test passes a function that keeps the lines.
using CSDRTraceFunction = const char* (*)(const char* format, ...);

// The current selections by target number, each with the owner that set it
// last. A write by an owner of lower priority than the current owner is
// refused; equal priority takes over. Used by one thread, the task's, and
// therefore takes no lock.
class CSDRDataStorage {
public:
    explicit CSDRDataStorage(CSDRTraceFunction trace = nullptr);
    virtual ~CSDRDataStorage();
    CSDRDataStorage(const CSDRDataStorage&) = delete;
    CSDRDataStorage& operator=(const CSDRDataStorage&) = delete;

    // The kinds a target can hold; MachineType_E and ImplementType_E are
    // both 32-bit values.
    template <typename T>
    static constexpr bool IsKind =
        std::is_same_v<T, BDC_ERID> || std::is_same_v<T, VariableNumber> || std::is_same_v<T, DefinedTypeValue> ||
        std::is_same_v<T, std::uint32_t> || std::is_same_v<T, bool> || std::is_same_v<T, std::string>;

    // Once per target, on an empty entry; false outside 1 to 65.
    template <typename T>
    bool CreateDataItem(std::uint32_t target, const T& initial, std::uint32_t owner, std::uint32_t lockMask)
    {
        static_assert(IsKind<T>, "not a kind of the current setup data");
        if (!IsValidTarget(target))
            return false;
        m_items[target] = std::make_unique<CSDRDataItem<T>>(initial, owner, lockMask);
        return true;
    }
    bool CreateDataItem(std::uint32_t target, const char* initial, std::uint32_t owner, std::uint32_t lockMask)
    {
        return CreateDataItem(target, std::string(initial), owner, lockMask);
    }

    // Copies the value out; false, leaving out as it was, for an invalid or
    // missing target and for a target of another kind.
    template <typename T>
    bool GetValue(std::uint32_t target, T& out) const
    {
        static_assert(IsKind<T>, "not a kind of the current setup data");
        const CSDRData* data = Find(target, "  DataStorage::GetValue() - Target %d is not valid in data array\n",
                                    "  DataStorage::GetValue() - Target %d has not been created\n");
        const auto* item = dynamic_cast<const CSDRDataItem<T>*>(data);
        if (item == nullptr)
            return false;
        CopyValue(item->GetValue(), out);
        return true;
    }

    // Stores the value and makes owner the item's owner; false when the
    // target is invalid or missing, its owner has a higher priority, or it
    // holds another kind. An equal value is stored too.
    template <typename T>
    bool SetValue(std::uint32_t target, const T& value, std::uint32_t owner)
    {
        static_assert(IsKind<T>, "not a kind of the current setup data");
        CSDRData* data = Writable(target, owner);
        if (data == nullptr)
            return false;
        auto* item = dynamic_cast<CSDRDataItem<T>*>(data);
        if (item == nullptr) {
            Trace("  DataStorage::SetValue() - Dynamic cast on target %d unsuccessful\n", target);
            return false;
        }
        T stored = item->GetValue();
        CopyValue(value, stored);
        item->SetValue(stored);
        item->SetOwner(owner);
        Trace("  DataStorage::SetValue() - Owner %d successfully set data %d\n", owner, target);
        return true;
    }
    bool SetValue(std::uint32_t target, const char* value, std::uint32_t owner)
    {
        return SetValue(target, std::string(value != nullptr ? value : ""), owner);
    }

    std::uint32_t GetOwner(std::uint32_t target) const;
    bool RelinquishDataOwner(std::uint32_t target, std::uint32_t owner);
    // Accepted and without effect: locks never block a write.
    bool LockData(std::uint32_t target, std::uint32_t owner);
    bool UnlockData(std::uint32_t target, std::uint32_t owner);
    bool IsLocked(std::uint32_t target) const;
    std::uint32_t GetLockMask(std::uint32_t target) const;
    static std::uint32_t GetOwnerPriority(std::uint32_t owner);

    static bool IsValidTarget(std::uint32_t target) { return target >= CSDR_FIRST_TARGET && target <= CSDR_LAST_TARGET; }

private:
    template <typename T>
    static void CopyValue(const T& from, T& to)
    {
        if constexpr (std::is_same_v<T, BDC_ERID>)
            to.SetID(from.GetID());
        else
            to = from;
    }

    // The item of a valid, created target, or null after tracing why.
    const CSDRData* Find(std::uint32_t target, const char* invalidLine, const char* missingLine) const;
    // The item when owner may write it, or null after tracing why.
    CSDRData* Writable(std::uint32_t target, std::uint32_t owner);
    template <typename... Args>
    void Trace(const char* format, Args... args) const
    {
        if (m_trace != nullptr)
            m_trace(format, args...);
    }
    // A line that goes to the history and to the trace.
    void LogAndTrace(const char* format, std::uint32_t a, std::uint32_t b = 0) const;

    std::array<std::unique_ptr<CSDRData>, CSDR_LAST_TARGET + 1> m_items;
    CSDRTraceFunction m_trace;
};
