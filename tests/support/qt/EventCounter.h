#pragma once
// Counts the events of one type that reach the objects it is installed on, per object; it
// never filters one out. Header only.

#include <QEvent>
#include <QObject>

#include <map>

namespace VL::Test {

class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type)
        : m_type(type)
    {
    }

    /// Per watched object that received at least one.
    std::map<QObject*, int> counts;

    int of(QObject* watched) const
    {
        const auto it = counts.find(watched);
        return it != counts.end() ? it->second : 0;
    }
    int total() const
    {
        int n = 0;
        for (const auto& [watched, count] : counts)
            n += count;
        return n;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type)
            ++counts[watched];
        return false;
    }

private:
    QEvent::Type m_type;
};

} // namespace VL::Test
