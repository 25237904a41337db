/*
 * Holds a distribution's pdf and cdf back to back in one vector and derives whichever was not
 * supplied, by running sum or by differences. `resize` comes first in each load and copy, because
 * the size it sets decides where the cdf half begins.
 */
#include "DistributionFn.h"

#include <algorithm>

namespace VL {

DistributionFn::DistributionFn(int n, int origin)
{
    if (n > 0)
        resize(n, origin);
}

DistributionFn& DistributionFn::operator=(const DistributionFn& other)
{
    if (this == &other || !other.valid())
        return *this;
    resize(other.m_size, other.m_origin);
    std::copy(other.pdf(), other.pdf() + m_size, pdfEntries());
    std::copy(other.cdf(), other.cdf() + m_size, cdfEntries());
    return *this;
}

void DistributionFn::resize(int n, int origin)
{
    m_size = n;
    m_origin = origin;
    // Going from 10 entries to 4 keeps 20 slots, but the cdf then starts at slot 4.
    if (m_storage.size() < size_t(2) * n)
        m_storage.resize(size_t(2) * n);
    std::fill(m_storage.begin(), m_storage.end(), 0.0);
}

void DistributionFn::fromPdf(const double* values, int n, int origin)
{
    if (values == nullptr || n < 1)
        return;
    // This zeroes the storage before the copy, so `values` must not point into this object's own
    // arrays.
    resize(n, origin);
    double* pdf = pdfEntries();
    double* cdf = cdfEntries();
    std::copy(values, values + n, pdf);
    cdf[0] = pdf[0];
    // For example, 0.2, 0.3, 0.5 gives 0.2, 0.5, 1.0.
    for (int i = 1; i < n; ++i)
        cdf[i] = cdf[i - 1] + pdf[i];
}

void DistributionFn::fromCdf(const double* values, int n, int origin)
{
    if (values == nullptr || n < 1)
        return;
    resize(n, origin);
    double* pdf = pdfEntries();
    double* cdf = cdfEntries();
    std::copy(values, values + n, cdf);
    pdf[0] = cdf[0];
    for (int i = 1; i < n; ++i)
        pdf[i] = cdf[i] - cdf[i - 1];
}

bool DistributionFn::valid() const { return m_size != 0; }

double DistributionFn::pdfAt(int index) const
{
    // Widened so that the subtraction cannot overflow int; with origin -2, index 0 reads slot 2.
    const long long i = (long long)index - m_origin;
    return valid() && i >= 0 && i < m_size ? m_storage[size_t(i)] : 0.0;
}

double DistributionFn::cdfAt(int index) const
{
    const long long i = (long long)index - m_origin;
    return valid() && i >= 0 && i < m_size ? m_storage[size_t(m_size + i)] : 0.0;
}

Distribution256::~Distribution256() = default;

void Distribution256::fromPdf(const double*, int, int) { }

void Distribution256::fromCdf(const double*, int, int) { }

} // namespace VL
