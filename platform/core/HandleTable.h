// A thread-safe table of objects behind validated handles: the slot index in the low half and
// the slot's generation in the high half, so a freed handle stays invalid after its slot is reused.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

template <class Object> class THandleTable {
public:
    // A new handle for the object; the table shares its ownership until Remove.
    uintptr_t Add(std::shared_ptr<Object> object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            index = static_cast<uint32_t>(m_slots.size());
            m_slots.emplace_back();
        }
        m_slots[index].object = std::move(object);
        return Make(index, m_slots[index].generation);
    }

    // The object behind the handle, or null for a stale or foreign one.
    std::shared_ptr<Object> Find(uintptr_t handle) const
    {
        uint32_t index = 0, generation = 0;
        if (!Split(handle, index, generation)) return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index >= m_slots.size() || m_slots[index].generation != generation) return nullptr;
        return m_slots[index].object;
    }

    // The object removed, or null when the handle was not valid.
    std::shared_ptr<Object> Remove(uintptr_t handle)
    {
        uint32_t index = 0, generation = 0;
        if (!Split(handle, index, generation)) return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index >= m_slots.size() || m_slots[index].generation != generation) return nullptr;
        Slot& slot = m_slots[index];
        std::shared_ptr<Object> object = std::move(slot.object);
        slot.object.reset();
        slot.generation = (slot.generation % 0x7FFFFFFFu) + 1;
        m_free.push_back(index);
        return object;
    }

    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_slots.size() - m_free.size();
    }

private:
    struct Slot {
        std::shared_ptr<Object> object;
        uint32_t generation = 1;
    };
    // Handles are multiples of 4, as on Windows, and never 0.
    static uintptr_t Make(uint32_t index, uint32_t generation)
    {
        return (static_cast<uintptr_t>(generation) << 32) | (static_cast<uintptr_t>(index + 1) << 2);
    }
    static bool Split(uintptr_t v, uint32_t& index, uint32_t& generation)
    {
        const uintptr_t i = (v >> 2) & 0x3FFFFFFF;
        if (i == 0) return false;
        index = static_cast<uint32_t>(i - 1);
        generation = static_cast<uint32_t>(v >> 32);
        return Make(index, generation) == v;
    }

    mutable std::mutex m_mutex;
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
};
