#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

/// A growable array whose element access checks its bounds: an index outside the array throws
/// std::out_of_range ("invalid vector<T> subscript"), which is a programming error. Derived named
/// vectors (MidiValueVector, BankVector, ...) add behaviour; a vector of pointers owns nothing.
template <typename T> class Vector
{
  public:
    Vector() = default;
    Vector(std::initializer_list<T> items) : m_items(items) {}
    virtual ~Vector() = default;
    Vector(const Vector &) = default;
    Vector &operator=(const Vector &) = default;
    Vector(Vector &&) noexcept = default;
    Vector &operator=(Vector &&) noexcept = default;

    T &operator[](std::size_t index) { return At(index); }
    const T &operator[](std::size_t index) const { return At(index); }
    T &At(std::size_t index)
    {
        if (index >= m_items.size()) {
            throw std::out_of_range("invalid vector<T> subscript");
        }
        return m_items[index];
    }
    const T &At(std::size_t index) const
    {
        if (index >= m_items.size()) {
            throw std::out_of_range("invalid vector<T> subscript");
        }
        return m_items[index];
    }

    std::size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    void Add(T item) { m_items.push_back(std::move(item)); }
    void RemoveAll() { m_items.clear(); }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    std::vector<T> &Items() { return m_items; }
    const std::vector<T> &Items() const { return m_items; }

  private:
    std::vector<T> m_items;
};

/// Ordered map from a text key, compared byte by byte ("10" sorts before "2").
template <typename V> using Map = std::map<std::string, V>;

/// Ordered text-keyed map that owns its values. Clearing takes the map's lock, deletes every value
/// and empties the map; removing a key deletes its value; destruction clears.
template <typename V> class PointerMap
{
  public:
    PointerMap() = default;
    virtual ~PointerMap() { Clear(); }
    PointerMap(const PointerMap &) = delete;
    PointerMap &operator=(const PointerMap &) = delete;

    /// Deletes the value of key. Returns 1 when the key was present, else 0.
    virtual int Remove(const std::string &key) { return m_items.erase(key) > 0 ? 1 : 0; }

    void Clear()
    {
        std::lock_guard lock(m_clearLock);
        m_items.clear();
    }

    /// The value of key, or nullptr when absent. The map keeps ownership.
    V *Find(const std::string &key) const
    {
        auto it = m_items.find(key);
        return it == m_items.end() ? nullptr : it->second.get();
    }

    /// Stores value under key, deleting any value that was there. Returns the stored value.
    V *Set(const std::string &key, std::unique_ptr<V> value)
    {
        auto &slot = m_items[key];
        slot = std::move(value);
        return slot.get();
    }

    std::size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

  private:
    std::map<std::string, std::unique_ptr<V>> m_items;
    std::mutex m_clearLock;
};

/// Hash map from a 16-bit bank key (high * 256 + low) to a value.
template <typename V> class BankKeyMap
{
  public:
    void Set(int bankKey, V value) { m_items[bankKey] = std::move(value); }
    /// Copies the value of bankKey into out and returns true; leaves out untouched when absent.
    bool Lookup(int bankKey, V &out) const
    {
        auto it = m_items.find(bankKey);
        if (it == m_items.end()) {
            return false;
        }
        out = it->second;
        return true;
    }
    bool Contains(int bankKey) const { return m_items.count(bankKey) != 0; }
    std::size_t Size() const { return m_items.size(); }
    void Clear() { m_items.clear(); }

  private:
    std::unordered_map<int, V> m_items;
};
