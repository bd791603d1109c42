#include "provider_registry.h"

#include <QtGlobal>
#include <algorithm>

namespace {
ProviderRegistry *g_current = nullptr;
}

ProviderRegistry::ProviderRegistry()
    : m_previous(g_current) {
    g_current = this;
}

ProviderRegistry::~ProviderRegistry() {
    // Entries go in the reverse order of their creation, so that an entry never outlives the
    // entries it was built from.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        m_entries.erase(*it);
    if (g_current == this)
        g_current = m_previous;
}

ProviderRegistry &ProviderRegistry::current() {
    Q_ASSERT_X(g_current, "ProviderRegistry", "no registry is alive");
    return *g_current;
}

bool ProviderRegistry::hasCurrent() {
    return g_current != nullptr;
}

void ProviderRegistry::beginCreate(const void *key, const char *name) {
    if (std::find(m_creating.begin(), m_creating.end(), key) != m_creating.end())
        qFatal("ProviderRegistry: %s depends on itself", name);
    m_creating.push_back(key);
}

void ProviderRegistry::endCreate(const void *key) {
    m_creating.erase(std::remove(m_creating.begin(), m_creating.end(), key), m_creating.end());
}
