#pragma once

#include <vector>

namespace VL {

/// A discrete distribution of n real entries addressed from index `origin`, kept both as
/// its probability function (pdf) and as its running sum (cdf). A value type.
class DistributionFn {
public:
    explicit DistributionFn(int n = 0, int origin = 0);
    /// Copies the source's arrays when it is valid; otherwise the copy is empty.
    DistributionFn(const DistributionFn& other);
    /// Takes the source's arrays when it is valid; otherwise the target stays as it was.
    DistributionFn& operator=(const DistributionFn& other);
    virtual ~DistributionFn();

    /// n entries of the pdf from index `origin`; the cdf is their running sum (not
    /// normalised). Nothing happens for n < 1 or null values.
    virtual void fromPdf(const double* values, int n, int origin);
    /// n entries of the cdf; the pdf is their differences. Nothing for n < 1 or null values.
    virtual void fromCdf(const double* values, int n, int origin);
    /// Both arrays exist and hold at least one entry.
    virtual bool valid() const;

    const double* pdf() const { return m_pdf; }
    const double* cdf() const { return m_cdf; }
    int size() const { return m_size; }
    int origin() const { return m_origin; }
    /// The entry at `index` (origin .. origin + size - 1); 0 outside.
    double pdfAt(int index) const;
    double cdfAt(int index) const;

protected:
    /// n entries from `origin`, all zero; the storage grows and never shrinks.
    void resize(int n, int origin);

private:
    void copyFrom(const DistributionFn& other);

    double* m_pdf = nullptr;
    double* m_cdf = nullptr;
    int m_size = 0;
    int m_origin = 0;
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
