/*
 * Holds one colour in integer channels whose scale follows the stored depth. Casts to and from
 * reals are picked by that depth, so channels and depth have to change together. Assignment and
 * comparison through the base interface first cast the source to this class; for another kind of
 * source, assignment does nothing and comparison answers false.
 */
#include "VLSolidColor.h"

#include "VLNumeric.h"

namespace VL {

uint64_t VLSolidColor::staticClassId()
{
    static const uint64_t id = VL_NextClassId();
    return id;
}

VLSolidColor::VLSolidColor(int bitDepth)
    : m_bitDepth(bitDepth == 16 ? 16 : 8)
{
}

VLSolidColor& VLSolidColor::operator=(const VLSolidColor& other)
{
    // The base operator is named because a plain assignment would call this operator again.
    TRgba<unsigned int>::operator=(static_cast<const TRgbQuad<unsigned int>&>(other));
    m_bitDepth = other.m_bitDepth;
    return *this;
}

uint64_t VLSolidColor::classId() const { return staticClassId(); }

void VLSolidColor::getColor(TRgbQuad<unsigned int>& out) const { out = *this; }

TRgbQuad<unsigned int> VLSolidColor::color() const { return *this; }

void VLSolidColor::setOpacity(double opacity)
{
    const double x = VL_RealClamp(opacity, 0.0, 1.0);
    // At depth 8 an opacity of 0.5 gives 127.5, cut to 127, so `opacity` then answers about 0.498;
    // at depth 16 it gives exactly 16384.
    a = m_bitDepth == 16 ? VL_CastRealto8000(x) : VL_CastRealtoFF(x);
}

double VLSolidColor::opacity() const
{
    return m_bitDepth == 16 ? VL_Cast8000toReal(a) : VL_CastFFtoReal(a);
}

VLSolidColor& VLSolidColor::operator=(const RgbPattern_u32& source)
{
    if (const VLSolidColor* other = VL_SourceCast<VLSolidColor>(&source))
        *this = *other;
    return *this;
}

bool VLSolidColor::isEqual(const RgbPattern_u32& source) const
{
    const VLSolidColor* other = VL_SourceCast<VLSolidColor>(&source);
    // Equal numbers at different depths are different colours: 255 is full at depth 8 but under 1
    // percent at depth 16.
    return other && TRgba<unsigned int>::operator==(*other) && m_bitDepth == other->m_bitDepth;
}

VLSolidColor* VLSolidColor::clone() const { return new VLSolidColor(*this); }

void VLSolidColor::setBitDepth(int depth)
{
    if (depth == m_bitDepth || (depth != 8 && depth != 16))
        return;
    if (depth == 16)
        VL_CastRgbaFFto8000(*this, *this);
    else
        VL_CastRgba8000toFF(*this, *this);
    m_bitDepth = depth;
}

RgbQuad_f64 VLSolidColor::colorReal() const
{
    const auto toReal = m_bitDepth == 16 ? VL_Cast8000toReal : VL_CastFFtoReal;
    return RgbQuad_f64 { toReal(r), toReal(g), toReal(b), toReal(a) };
}

void VLSolidColor::setColor(const RgbQuad_f64& color)
{
    if (m_bitDepth == 16)
        VL_CastRgbaRealto8000(color, *this);
    else
        VL_CastRgbaRealtoFF(color, *this);
}

} // namespace VL
