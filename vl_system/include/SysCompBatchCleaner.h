#pragma once

#include <cstddef>
#include <vector>

namespace VL {

class SysComponent;

/// A bag of components given back together through the application, in the order they were
/// added, when it is cleared with `dispose` true or destroyed. Copying copies the list of
/// pointers, so a copy of a cleaner that holds components would give them two owners: copy
/// only empty cleaners. Not locked: one thread at a time.
class SysCompBatchCleaner {
public:
    SysCompBatchCleaner() = default;
    SysCompBatchCleaner(const SysCompBatchCleaner&) = default;
    SysCompBatchCleaner& operator=(const SysCompBatchCleaner&) = default;
    ~SysCompBatchCleaner();

    /// Null is ignored.
    void addComponent(SysComponent* component);
    /// Empties the list; disposes the components first when `dispose` is true.
    void clear(bool dispose);
    size_t count() const { return m_components.size(); }

private:
    std::vector<SysComponent*> m_components;
};

} // namespace VL
