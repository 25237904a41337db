#pragma once
// A compiled-in resource tree (rcc's binary form) registered for as long as its holder lives.
// Held in a function-local static, it is registered on first use and unregistered when the
// module that holds the data goes: at exit, or when a host unloads the plug-in. A tree left
// registered after unloading points Qt's resource lookups into unmapped memory.

#include <QResource>

namespace VL {

class EmbeddedResourceTree {
public:
    explicit EmbeddedResourceTree(const unsigned char* data)
        : m_data(data)
    {
        QResource::registerResource(m_data);
    }
    ~EmbeddedResourceTree() { QResource::unregisterResource(m_data); }
    EmbeddedResourceTree(const EmbeddedResourceTree&) = delete;
    EmbeddedResourceTree& operator=(const EmbeddedResourceTree&) = delete;

private:
    const unsigned char* m_data;
};

} // namespace VL
