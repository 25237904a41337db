#include "ZoomHandler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace VL {

namespace {

    constexpr double kTolerance = 1e-6;
    constexpr double kLowestZoom = 0.01;
    constexpr double kHighestZoom = 100.0;

    /// The steps within a decade; the last one starts the next decade.
    constexpr std::array<double, 9> kFactors { 1.2, 1.5, 2, 3, 4, 5, 6, 8, 10 };

    double roundToHundredths(double v) { return int(100 * v + 0.5) / 100.0; }

} // namespace

ZoomHandler::ZoomHandler(double zoom, QObject* parent)
    : QObject(parent)
    , m_zoom(zoom)
{
    buildLevels();
}

ZoomHandler::ZoomHandler(const ZoomHandler& other)
    : QObject(other.parent())
    , m_zoom(other.m_zoom)
    , m_maxZoom(other.m_maxZoom)
    , m_minZoom(other.m_minZoom)
{
    buildLevels();
}

void ZoomHandler::buildLevels()
{
    m_levels.clear();
    // Upwards from 1.0: 1, 1.2, 1.5 ... 8, 10, then the same steps times 10, and so on.
    double v = 1.0;
    double base = 1.0;
    std::size_t i = 0;
    while (v <= m_maxZoom) {
        m_levels.push_back(roundToHundredths(v));
        v = base * kFactors[i];
        if (i == kFactors.size() - 1)
            base = v;
        i = (i + 1) % kFactors.size();
    }
    // A maximum below 1.0 still leaves 1.0 on the ladder: the slider's halves meet there.
    if (m_levels.empty())
        m_levels.push_back(1.0);
    // Downwards from 1.0: 0.8, 0.6 ... 0.12, 0.1, 0.08 ...; values that round onto the level
    // already in front (0.015 and 0.012 at the default minimum) are skipped.
    std::vector<double> below;
    v = 1.0;
    std::size_t d = 8;
    double f = 0.1;
    double first = m_levels.front();
    while (v >= m_minZoom) {
        const double r = roundToHundredths(v);
        if (r != first) {
            below.push_back(r);
            first = r;
        }
        v = f * kFactors[d - 1];
        if (d == 1) {
            d = 9;
            f /= 10;
        } else {
            --d;
        }
    }
    m_indexOfOne = int(below.size());
    m_levels.insert(m_levels.begin(), below.rbegin(), below.rend());
}

void ZoomHandler::setZoom(double value)
{
    if (std::abs(m_zoom - value) < kTolerance)
        return;
    m_zoom = value;
    emit zoomUpdated(value);
}

void ZoomHandler::setZoomLevel(double level) { setZoom(zoomOfLevel(level)); }

double ZoomHandler::nextLevel() const
{
    const auto it = std::upper_bound(m_levels.begin(), m_levels.end(), m_zoom + kTolerance);
    return it == m_levels.end() ? m_maxZoom : *it;
}

double ZoomHandler::previousLevel() const
{
    const auto it = std::lower_bound(m_levels.begin(), m_levels.end(), m_zoom - kTolerance);
    return it == m_levels.begin() ? m_minZoom : *std::prev(it);
}

void ZoomHandler::setMaxZoom(double value)
{
    m_maxZoom = std::clamp(value, kLowestZoom, kHighestZoom);
    buildLevels();
}

void ZoomHandler::setMinZoom(double value)
{
    m_minZoom = std::clamp(value, kLowestZoom, kHighestZoom);
    buildLevels();
}

double ZoomHandler::zoomLevel() const
{
    const int n = int(m_levels.size());
    const int k = m_indexOfOne;
    const auto it = std::upper_bound(m_levels.begin(), m_levels.end(), m_zoom);
    const int j = it == m_levels.end() ? n - 1 : int(it - m_levels.begin());
    if (j <= 0)
        return 0.0;
    const double t = (m_zoom - m_levels[j - 1]) / (m_levels[j] - m_levels[j - 1]);
    if (m_zoom < 1.0)
        return (t + j - 1) / k * 0.5;
    // A ladder that ends at 1.0 has no upper half to move in.
    if (n - 1 - k <= 0)
        return 0.5;
    return (t + j - k - 1) / (n - 1 - k) * 0.5 + 0.5;
}

double ZoomHandler::zoomOfLevel(double level) const
{
    const int n = int(m_levels.size());
    const int k = m_indexOfOne;
    level = std::clamp(level, 0.0, 1.0);
    double t = 0;
    int c = 0;
    if (level < 0.5) {
        t = level * k * 2;
        c = int(t);
    } else {
        t = (level - 0.5) * 2 * (n - k - 1);
        c = k + int(t);
    }
    // A one-level ladder (both limits at 1.0) has no neighbour to blend with.
    c = std::min(c, n - 1);
    const int next = std::min(c + 1, n - 1);
    const double fraction = t - int(t);
    return fraction * m_levels[next] + (1 - fraction) * m_levels[c];
}

} // namespace VL
