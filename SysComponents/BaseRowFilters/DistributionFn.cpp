#include "DistributionFn.h"

#include <algorithm>

namespace VL {

DistributionFn::DistributionFn(int n, int origin)
{
    if (n > 0)
        resize(n, origin);
}

DistributionFn::DistributionFn(const DistributionFn& other) { copyFrom(other); }

DistributionFn& DistributionFn::operator=(const DistributionFn& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

DistributionFn::~DistributionFn()
{
    m_pdf = nullptr;
    m_cdf = nullptr;
    m_size = 0;
    m_origin = 0;
}

void DistributionFn::copyFrom(const DistributionFn& other)
{
    if (!other.valid())
        return;
    resize(other.m_size, other.m_origin);
    std::copy(other.m_pdf, other.m_pdf + m_size, m_pdf);
    std::copy(other.m_cdf, other.m_cdf + m_size, m_cdf);
}

void DistributionFn::resize(int n, int origin)
{
    m_size = n;
    m_origin = origin;
    if (m_storage.size() < size_t(2) * n)
        m_storage.resize(size_t(2) * n);
    std::fill(m_storage.begin(), m_storage.end(), 0.0);
    m_pdf = m_storage.data();
    m_cdf = m_storage.data() + n;
}

void DistributionFn::fromPdf(const double* values, int n, int origin)
{
    if (values == nullptr || n < 1)
        return;
    resize(n, origin);
    std::copy(values, values + n, m_pdf);
    m_cdf[0] = m_pdf[0];
    for (int i = 1; i < n; ++i)
        m_cdf[i] = m_cdf[i - 1] + m_pdf[i];
}

void DistributionFn::fromCdf(const double* values, int n, int origin)
{
    if (values == nullptr || n < 1)
        return;
    resize(n, origin);
    std::copy(values, values + n, m_cdf);
    m_pdf[0] = m_cdf[0];
    for (int i = 1; i < n; ++i)
        m_pdf[i] = m_cdf[i] - m_cdf[i - 1];
}

bool DistributionFn::valid() const { return m_pdf != nullptr && m_cdf != nullptr && m_size != 0; }

double DistributionFn::pdfAt(int index) const
{
    const long long i = (long long)index - m_origin;
    return valid() && i >= 0 && i < m_size ? m_pdf[i] : 0.0;
}

double DistributionFn::cdfAt(int index) const
{
    const long long i = (long long)index - m_origin;
    return valid() && i >= 0 && i < m_size ? m_cdf[i] : 0.0;
}

Distribution256::~Distribution256() = default;

void Distribution256::fromPdf(const double*, int, int) { }

void Distribution256::fromCdf(const double*, int, int) { }

} // namespace VL
