#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ProviderRegistry;

// A named entry of the registry of app-wide service objects. `create` builds the object on first
// use; it may read other entries, which are then created first and shared.
template <typename T>
struct Provider {
    const char *name;
    std::function<std::shared_ptr<T>(ProviderRegistry &)> create;
};

// Wraps an object that lives elsewhere (a process-wide instance) so the registry never deletes it.
template <typename T>
std::shared_ptr<T> borrowed(T *instance) {
    return std::shared_ptr<T>(instance, [](T *) {});
}

// The registry of app-wide service objects: each entry is created lazily on its first read and
// lives as long as the registry. `main` owns the root registry for the whole run; tests build
// their own and may override entries before the first read.
class ProviderRegistry {
public:
    ProviderRegistry();
    ~ProviderRegistry();
    ProviderRegistry(const ProviderRegistry &) = delete;
    ProviderRegistry &operator=(const ProviderRegistry &) = delete;

    // The registry that screens and state holders read from: the most recently created one
    // still alive.
    static ProviderRegistry &current();
    static bool hasCurrent();

    template <typename T>
    T *read(const Provider<T> &provider) {
        const void *key = &provider;
        if (auto it = m_entries.find(key); it != m_entries.end())
            return static_cast<T *>(it->second.get());
        beginCreate(key, provider.name);
        std::shared_ptr<T> made;
        try {
            made = provider.create(*this);
        } catch (...) {
            endCreate(key);
            throw;
        }
        endCreate(key);
        T *raw = made.get();
        m_entries.emplace(key, std::move(made));
        m_order.push_back(key);
        return raw;
    }

    // Replaces an entry before it is first read (tests only).
    template <typename T>
    void overrideWith(const Provider<T> &provider, std::shared_ptr<T> instance) {
        m_entries[&provider] = std::move(instance);
        m_order.push_back(&provider);
    }

    template <typename T>
    bool isCreated(const Provider<T> &provider) const {
        return m_entries.count(&provider) != 0;
    }

private:
    void beginCreate(const void *key, const char *name);
    void endCreate(const void *key);

    std::map<const void *, std::shared_ptr<void>> m_entries;
    std::vector<const void *> m_order;
    std::vector<const void *> m_creating;
    ProviderRegistry *m_previous = nullptr;
};
