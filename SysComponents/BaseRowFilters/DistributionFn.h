#pragma once

#include <vector>

namespace VL {

/// A discrete distribution of n real entries addressed from index `origin`, kept both as
/// its probability function (pdf) and as its running sum (cdf). A value type.
class DistributionFn {
public:
    explicit DistributionFn(int n = 0, int origin = 0);
    DistributionFn(const DistributionFn& other) = default;
    /// Takes the source's arrays when it is valid; otherwise the target stays as it was.
    DistributionFn& operator=(const DistributionFn& other);
    virtual ~DistributionFn() = default;

    /// n entries of the pdf from index `origin`; the cdf is their running sum (not
    /// normalised). Nothing happens for n < 1 or null values.
    virtual void fromPdf(const double* values, int n, int origin);
    /// n entries of the cdf; the pdf is their differences. Nothing for n < 1 or null values.
    virtual void fromCdf(const double* values, int n, int origin);
    /// Both arrays exist and hold at least one entry.
    virtual bool valid() const;

    /// The n entries of each, or null before the first.
    const double* pdf() const { return m_size != 0 ? m_storage.data() : nullptr; }
    const double* cdf() const { return m_size != 0 ? m_storage.data() + m_size : nullptr; }
    int size() const { return m_size; }
    int origin() const { return m_origin; }
    /// The entry at `index` (origin .. origin + size - 1); 0 outside.
    double pdfAt(int index) const;
    double cdfAt(int index) const;

protected:
    /// n entries from `origin`, all zero; the storage grows and never shrinks.
    void resize(int n, int origin);

private:
    double* pdfEntries() { return m_storage.data(); }
    double* cdfEntries() { return m_storage.data() + m_size; }

    int m_size = 0;
    int m_origin = 0;
    /// The pdf, then the cdf; beyond 2 n entries, zeros.
    std::vector<double> m_storage;
};

/// A distribution that cannot be rebuilt from values: only copied.
class Distribution256 : public DistributionFn {
public:
    Distribution256() = default;
    Distribution256(const Distribution256& other) = default;
    Distribution256& operator=(const Distribution256& other) = default;
    ~Distribution256() override;

private:
    void fromPdf(const double* values, int n, int origin) override;
    void fromCdf(const double* values, int n, int origin) override;
};

} // namespace VL
