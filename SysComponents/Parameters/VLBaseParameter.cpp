#include "VLBaseParameter.h"

#include "VLApplication.h"
#include "VLAsciiText.h"
#include "VLCreate.h"
#include "VLMemAlloc.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>
#include <new>

namespace VL {

namespace {

    /// A `VL_MemAlloc<char>` copy of the text; null for null or "" and when no memory can
    /// be had (the memory manager has already recorded why).
    char* copyText(const char* text)
    {
        if (!text || !*text)
            return nullptr;
        const std::size_t length = std::strlen(text);
        char* copy = nullptr;
        try {
            copy = VL_MemAlloc<char>(length + 1);
        } catch (const VLSysException&) {
            return nullptr;
        }
        if (copy)
            std::memcpy(copy, text, length + 1);
        return copy;
    }

    /// Puts the calling thread in the C locale while it lives. Preset files are shared
    /// between machines, so reals are written and read with a decimal point whatever
    /// locale the host (or a Qt application object) has set for the process: otherwise a
    /// host in a decimal-comma locale writes "0,76" and reads "0.76" as 0.
    class CNumericLocale {
    public:
        CNumericLocale()
            : m_previous(uselocale(cLocale()))
        {
        }
        CNumericLocale(const CNumericLocale&) = delete;
        CNumericLocale& operator=(const CNumericLocale&) = delete;
        ~CNumericLocale()
        {
            if (m_previous != locale_t(0))
                uselocale(m_previous);
        }

    private:
        /// Made once and kept for the life of the process; uselocale with a null locale
        /// only asks, so a locale that cannot be made leaves the thread as it was.
        static locale_t cLocale()
        {
            static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
            return c;
        }

        locale_t m_previous;
    };

    enum class FormatResult { Ok, NoMemory, Failed };

    /// Formats into a new[] array sized to fit, so that no name or value is ever cut short.
    [[gnu::format(printf, 2, 3)]] FormatResult newFormatted(char*& out, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        const int length = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        FormatResult result = FormatResult::Failed;
        if (length >= 0) {
            char* buffer = new (std::nothrow) char[std::size_t(length) + 1];
            if (!buffer) {
                result = FormatResult::NoMemory;
            } else if (std::vsnprintf(buffer, std::size_t(length) + 1, format, again) != length) {
                delete[] buffer;
            } else {
                out = buffer;
                result = FormatResult::Ok;
            }
        }
        va_end(again);
        return result;
    }

    /// sscanf that converted `count` fields, none of them beyond the range of its type. The
    /// C library narrows a 32-bit field without a word ("99999999999" read with %d gives
    /// 1215752191), so 32-bit fields are read 64 bits wide and checked by the caller
    /// (`fitsInt32`, `fitsUInt32`); the 64-bit conversions report overflow through errno.
    /// The accepted text is the same as with the 32-bit conversions.
    [[gnu::format(scanf, 3, 4)]] bool scanFields(
        int count, const char* text, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        errno = 0;
        const int converted = std::vsscanf(text, format, args);
        const bool overflow = errno == ERANGE;
        va_end(args);
        return converted == count && !overflow;
    }

    template <typename... V> bool fitsInt32(V... v)
    {
        return ((v >= INT32_MIN && v <= INT32_MAX) && ...);
    }

    /// Also false for negative text, which the unsigned conversion turns into a huge value.
    template <typename... V> bool fitsUInt32(V... v) { return ((v <= UINT32_MAX) && ...); }

    /// Whether the first field of the text is negative, which the unsigned conversions
    /// would take for a huge value.
    bool negativeText(const char* text)
    {
        while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
            ++text;
        return *text == '-';
    }

    /// How many numbers the text form of a type holds; 0 for text and components.
    int numberFields(VLE_PARAMETER_TYPE type)
    {
        switch (type) {
        case VLPT_INT:
        case VLPT_INT64:
        case VLPT_UINT:
        case VLPT_UINT64:
        case VLPT_FLOAT:
        case VLPT_DOUBLE:
        case VLPT_BOOL:
            return 1;
        case VLPT_SIZE:
        case VLPT_POINT:
        case VLPT_RPOINT:
            return 2;
        case VLPT_RECT:
        case VLPT_COLOR:
        case VLPT_RCOLOR:
            return 4;
        default:
            return 0;
        }
    }

    /// Whether the text holds a real that is not finite where a number is expected: "nan",
    /// "inf", "-infinity", or a real beyond the double range ("1e999"), in any of its
    /// `fields` fields ("(%lg,%lg)" forms included). Such a value is no value at all.
    bool nonFiniteField(const char* text, int fields)
    {
        if (*text == '(')
            ++text;
        for (int i = 0; i < fields && *text; ++i) {
            char* end = nullptr;
            const double x = std::strtod(text, &end);
            if (end != text && !std::isfinite(x))
                return true;
            if (end == text)
                return false;
            text = end;
            if (*text == ',')
                ++text;
        }
        return false;
    }

    /// Whether the first field, read as a real, lies outside the range of the whole-number
    /// type; false for other types.
    bool realBeyondWhole(const char* text, VLE_PARAMETER_TYPE type)
    {
        if (type != VLPT_INT && type != VLPT_UINT && type != VLPT_INT64 && type != VLPT_UINT64)
            return false;
        char* end = nullptr;
        const double x = std::strtod(text, &end);
        char* wholeEnd = nullptr;
        const int savedErrno = errno;
        static_cast<void>(std::strtoll(text, &wholeEnd, 10));
        errno = savedErrno;
        // A plain whole number is checked by its own conversion.
        if (end == text || end <= wholeEnd)
            return false;
        switch (type) {
        case VLPT_INT:
            return x < double(INT32_MIN) || x > double(INT32_MAX);
        case VLPT_UINT:
            return x < 0.0 || x > double(UINT32_MAX);
        case VLPT_INT64:
            return x < -9.2233720368547758e18 || x >= 9.2233720368547758e18;
        case VLPT_UINT64:
            return x < 0.0 || x >= 1.8446744073709552e19;
        default:
            return false;
        }
    }

    /// A real read from text into a float: beyond the float range it is held at the largest
    /// float of its sign instead of becoming an infinity.
    float toFloat(double x)
    {
        constexpr double kMax = double(std::numeric_limits<float>::max());
        return float(x > kMax ? kMax : (x < -kMax ? -kMax : x));
    }

    /// v / tolerance rounded half away from zero. The whole number stays a double: within
    /// the 64-bit range this is the same as converting it to a 64-bit integer, and beyond
    /// it nothing wraps around or saturates, so large reals never compare equal to others
    /// by accident.
    double quantise(double v, double tolerance)
    {
        const double q = v / tolerance;
        return std::trunc(q >= 0.0 ? q + 0.5 : q - 0.5);
    }

    bool realEqual(double a, double b, double tolerance)
    {
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        if (!(tolerance > 0.0))
            return a == b;
        return quantise(a, tolerance) == quantise(b, tolerance);
    }

    /// Sets one slot of `target` from `from` with the setter of its type: strings are
    /// copied, components go through the component setter (cloned when they can be).
    template <typename Slot> void applySlot(Parameter& target, const Slot& from, bool isDefault)
    {
        const auto& v = from.v;
        switch (from.type) {
        case VLPT_INT:
            target.setValue(v.i32, isDefault);
            break;
        case VLPT_INT64:
            target.setValue(v.i64, isDefault);
            break;
        case VLPT_UINT:
            target.setValue(v.u32, isDefault);
            break;
        case VLPT_UINT64:
            target.setValue(v.u64, isDefault);
            break;
        case VLPT_FLOAT:
            target.setValue(v.f32, isDefault);
            break;
        case VLPT_DOUBLE:
            target.setValue(v.f64, isDefault);
            break;
        case VLPT_BOOL:
            target.setValue(v.b, isDefault);
            break;
        case VLPT_STRING:
            target.setValue(static_cast<const char*>(v.text), isDefault);
            break;
        case VLPT_SIZE:
            target.setValue(v.size, isDefault);
            break;
        case VLPT_POINT:
            target.setValue(v.point, isDefault);
            break;
        case VLPT_RPOINT:
            target.setValue(v.rpoint, isDefault);
            break;
        case VLPT_RECT:
            target.setValue(v.rect, isDefault);
            break;
        case VLPT_COLOR:
            target.setValue(v.color, isDefault);
            break;
        case VLPT_RCOLOR:
            target.setValue(v.rcolor, isDefault);
            break;
        case VLPT_COMPONENT:
        case VLPT_COMPONENT_REF:
            target.setValue(v.component, isDefault);
            break;
        case VLPT_NONE:
            break;
        }
    }

} // namespace

VLBaseParameter::VLBaseParameter() = default;

VLBaseParameter::~VLBaseParameter() { clearContent(); }

void VLBaseParameter::clearSlot(Slot& s)
{
    if (s.type == VLPT_STRING)
        VL_MemFree(s.v.text);
    else if (s.type == VLPT_COMPONENT && s.v.component)
        VL_IgnoreError(VL_GetApplication()->dispose(s.v.component),
            "a stopped application has nothing left to give back to");
    s.type = VLPT_NONE;
    s.v = Storage {};
}

void VLBaseParameter::clearContent()
{
    clearSlot(m_value);
    clearSlot(m_default);
    m_name.clear();
}

VLE_ERROR_CODE VLBaseParameter::create(const ComponentCreationParams&) { return VLE_SUCCESS; }

VLE_ERROR_CODE VLBaseParameter::cleanup()
{
    clearContent();
    // A pooled parameter comes back as a new one: a stale tolerance would silently change how
    // its next user's values compare.
    m_id = -1;
    m_tolerance = 1e-6;
    return VLE_SUCCESS;
}

Parameter* VLBaseParameter::clone() const
{
    if (m_default.type == VLPT_NONE || m_value.type == VLPT_NONE)
        return nullptr;
    Parameter* p = VL_CreateParameter();
    if (!p)
        return nullptr;
    p->setName(m_name.c_str());
    p->setTolerance(m_tolerance);
    applySlot(*p, m_default, true);
    applySlot(*p, m_value, false);
    return p;
}

void VLBaseParameter::takeSlot(bool isDefault, const Slot& from)
{
    if (from.type == VLPT_STRING || from.type == VLPT_COMPONENT) {
        applySlot(*this, from, isDefault);
    } else {
        Slot& to = slot(isDefault);
        clearSlot(to);
        to = from;
    }
}

Parameter& VLBaseParameter::copy(const Parameter& other)
{
    const auto* source = dynamic_cast<const VLBaseParameter*>(&other);
    if (!source || source == this)
        return *this;
    clearContent();
    m_name = source->m_name;
    m_tolerance = source->m_tolerance;
    takeSlot(false, source->m_value);
    takeSlot(true, source->m_default);
    return *this;
}

void VLBaseParameter::resetToDefault()
{
    if (m_default.type == VLPT_NONE || m_default.type != m_value.type)
        return;
    takeSlot(false, m_default);
}

bool VLBaseParameter::isCompatible(const Parameter& other) const
{
    return other.getType() == m_value.type && m_name == other.getName();
}

bool VLBaseParameter::isEqual(const Parameter& other) const
{
    if (!isCompatible(other))
        return false;
    const Storage& v = m_value.v;
    switch (m_value.type) {
    case VLPT_FLOAT: {
        float o = 0.0f;
        other.getValue(o);
        return realEqual(v.f32, o, m_tolerance);
    }
    case VLPT_DOUBLE: {
        double o = 0.0;
        other.getValue(o);
        return realEqual(v.f64, o, m_tolerance);
    }
    case VLPT_RCOLOR: {
        TRgbQuad<double> o {};
        other.getValue(o);
        return realEqual(v.rcolor.r, o.r, m_tolerance) && realEqual(v.rcolor.g, o.g, m_tolerance)
            && realEqual(v.rcolor.b, o.b, m_tolerance);
    }
    case VLPT_COLOR: {
        TRgbQuad<unsigned int> o {};
        other.getValue(o);
        return v.color.r == o.r && v.color.g == o.g && v.color.b == o.b;
    }
    case VLPT_STRING: {
        const char* o = nullptr;
        other.getValue(o);
        if (!v.text || !o)
            return !v.text && !o;
        return asciiEqualNoCase(v.text, o);
    }
    case VLPT_COMPONENT:
        return false;
    case VLPT_COMPONENT_REF: {
        SysComponent* o = nullptr;
        other.getValue(o);
        return v.component == o;
    }
    case VLPT_INT: {
        int o = 0;
        other.getValue(o);
        return v.i32 == o;
    }
    case VLPT_INT64: {
        long long o = 0;
        other.getValue(o);
        return v.i64 == o;
    }
    case VLPT_UINT: {
        unsigned int o = 0;
        other.getValue(o);
        return v.u32 == o;
    }
    case VLPT_UINT64: {
        unsigned long long o = 0;
        other.getValue(o);
        return v.u64 == o;
    }
    case VLPT_BOOL: {
        bool o = false;
        other.getValue(o);
        return v.b == o;
    }
    case VLPT_SIZE: {
        VLS_SIZE o {};
        other.getValue(o);
        return std::memcmp(&v.size, &o, sizeof o) == 0;
    }
    case VLPT_POINT: {
        VLS_POINT o {};
        other.getValue(o);
        return std::memcmp(&v.point, &o, sizeof o) == 0;
    }
    case VLPT_RPOINT: {
        VLS_RPOINT o {};
        other.getValue(o);
        return std::memcmp(&v.rpoint, &o, sizeof o) == 0;
    }
    case VLPT_RECT: {
        VLS_RECT o {};
        other.getValue(o);
        return std::memcmp(&v.rect, &o, sizeof o) == 0;
    }
    case VLPT_NONE:
        return true;
    }
    return false;
}

const char* VLBaseParameter::getName() const { return m_name.c_str(); }

void VLBaseParameter::setName(const char* name)
{
    if (!name || asciiEqualNoCase(name, m_name))
        return;
    m_name = name;
}

void VLBaseParameter::setId(int id) { m_id = id; }

int VLBaseParameter::getId() const { return m_id; }

VLE_PARAMETER_TYPE VLBaseParameter::getType() const { return m_value.type; }

void VLBaseParameter::setTolerance(double tolerance) { m_tolerance = tolerance; }

bool VLBaseParameter::isFinite(const Slot& s)
{
    switch (s.type) {
    case VLPT_FLOAT:
        return std::isfinite(s.v.f32);
    case VLPT_DOUBLE:
        return std::isfinite(s.v.f64);
    case VLPT_RPOINT:
        return std::isfinite(s.v.rpoint.x) && std::isfinite(s.v.rpoint.y);
    case VLPT_RCOLOR:
        return std::isfinite(s.v.rcolor.r) && std::isfinite(s.v.rcolor.g)
            && std::isfinite(s.v.rcolor.b) && std::isfinite(s.v.rcolor.a);
    default:
        return true;
    }
}

// ---- text form -------------------------------------------------------------------------

VLE_ERROR_CODE VLBaseParameter::toString(char*& text) const
{
    if (m_name.empty())
        return VLE_NOT_READY;
    text = nullptr;
    const CNumericLocale cLocale;
    const char* name = m_name.c_str();
    // A stored text never holds "nan" or "inf": such a value is written as its default.
    const bool finite = isFinite(m_value);
    if (!finite && (m_default.type != m_value.type || !isFinite(m_default)))
        return VLE_BAD_ARGUMENT;
    const Storage& v = finite ? m_value.v : m_default.v;
    FormatResult result = FormatResult::Failed;
    switch (m_value.type) {
    case VLPT_NONE:
        return VLE_NOT_IMPLEMENTED;
    case VLPT_INT:
        result = newFormatted(text, "%s = %d", name, v.i32);
        break;
    case VLPT_INT64:
        result = newFormatted(text, "%s = %lld", name, v.i64);
        break;
    case VLPT_UINT:
        result = newFormatted(text, "%s = %u", name, v.u32);
        break;
    case VLPT_UINT64:
        result = newFormatted(text, "%s = %llu", name, v.u64);
        break;
    case VLPT_FLOAT:
        result = newFormatted(text, "%s = %g", name, double(v.f32));
        break;
    case VLPT_DOUBLE:
        result = newFormatted(text, "%s = %g", name, v.f64);
        break;
    case VLPT_BOOL:
        result = newFormatted(text, "%s = %d", name, int(v.b));
        break;
    case VLPT_STRING:
        if (!v.text)
            return VLE_SUCCESS;
        result = newFormatted(text, "%s = %s", name, v.text);
        break;
    case VLPT_SIZE:
        result = newFormatted(text, "%s = (%d,%d)", name, v.size.cx, v.size.cy);
        break;
    case VLPT_POINT:
        result = newFormatted(text, "%s = (%d,%d)", name, v.point.x, v.point.y);
        break;
    case VLPT_RPOINT:
        result = newFormatted(text, "%s = (%g,%g)", name, v.rpoint.x, v.rpoint.y);
        break;
    case VLPT_RECT:
        result = newFormatted(
            text, "%s = (%d,%d,%d,%d)", name, v.rect.left, v.rect.top, v.rect.right, v.rect.bottom);
        break;
    case VLPT_COLOR:
        result = newFormatted(
            text, "%s = (%u,%u,%u,%u)", name, v.color.r, v.color.g, v.color.b, v.color.a);
        break;
    case VLPT_RCOLOR:
        result = newFormatted(
            text, "%s = (%g,%g,%g,%g)", name, v.rcolor.r, v.rcolor.g, v.rcolor.b, v.rcolor.a);
        break;
    case VLPT_COMPONENT:
    case VLPT_COMPONENT_REF: {
        if (!v.component)
            return VLE_NOT_READY;
        char* own = nullptr;
        const VLE_ERROR_CODE rc = v.component->toString(own);
        if (rc != VLE_SUCCESS)
            return rc;
        if (!own)
            return VLE_SUCCESS; // nothing to write, as for an empty string
        result = newFormatted(text, "%s = %s", name, own);
        delete[] own;
        // The components report their own allocation failures.
        return result == FormatResult::Ok ? VLE_SUCCESS : VLE_ALLOC_ERROR;
    }
    }
    if (result == FormatResult::Ok)
        return VLE_SUCCESS;
    if (result == FormatResult::NoMemory)
        VL_GetApplication()->setLastError(VLE_ALLOC_ERROR, this);
    return VLE_ALLOC_ERROR;
}

VLE_ERROR_CODE VLBaseParameter::fromString(const char* text)
{
    if (m_name.empty())
        return VLE_NOT_READY;
    if (!text || !*text)
        return VLE_BAD_ARGUMENT;
    const char* separator = std::strstr(text, " = ");
    if (!separator)
        return VLE_BAD_ARGUMENT;
    if (!asciiEqualNoCase(std::string_view(text, std::size_t(separator - text)), m_name))
        return VLE_BAD_ARGUMENT;
    const char* rest = separator + 3;
    const CNumericLocale cLocale;

    // A stored "nan" or infinity (a damaged preset, a value written by a faulty version) gives
    // the parameter its default: the value must never hold it, nor be written back with it.
    const int fields = numberFields(m_value.type);
    if (fields > 0 && nonFiniteField(rest + std::strspn(rest, " \t"), fields)) {
        if (m_default.type != m_value.type)
            return VLE_BAD_ARGUMENT;
        resetToDefault();
        return VLE_SUCCESS;
    }
    // A whole-number field written as a real ("1e308") is read up to its exponent by the
    // integer conversion: beyond the field's range it is refused, as "99999999999" is.
    if (realBeyondWhole(rest, m_value.type))
        return VLE_BAD_ARGUMENT;

    // Every field is read into a temporary and stored only when all of them converted, so
    // a damaged line leaves the value as it was. Reals are read in double precision: a
    // value written by toString reads back as the same double.
    Storage& v = m_value.v;
    bool ok = false;
    switch (m_value.type) {
    case VLPT_INT: {
        long long x;
        if ((ok = scanFields(1, rest, "%lld", &x) && fitsInt32(x)))
            v.i32 = int(x);
        break;
    }
    case VLPT_INT64: {
        long long x;
        if ((ok = scanFields(1, rest, "%lld", &x)))
            v.i64 = x;
        break;
    }
    case VLPT_UINT: {
        unsigned long long x;
        if ((ok = scanFields(1, rest, "%llu", &x) && fitsUInt32(x)))
            v.u32 = unsigned(x);
        break;
    }
    case VLPT_UINT64: {
        unsigned long long x;
        if ((ok = scanFields(1, rest, "%llu", &x) && !negativeText(rest)))
            v.u64 = x;
        break;
    }
    case VLPT_FLOAT: {
        double x;
        if ((ok = std::sscanf(rest, "%lg", &x) == 1))
            v.f32 = toFloat(x);
        break;
    }
    case VLPT_DOUBLE: {
        double x;
        if ((ok = std::sscanf(rest, "%lg", &x) == 1))
            v.f64 = x;
        break;
    }
    case VLPT_BOOL: {
        long long x;
        if ((ok = scanFields(1, rest, "%lld", &x) && fitsInt32(x)))
            v.b = x != 0;
        break;
    }
    case VLPT_STRING: {
        char* copy = copyText(rest);
        if (*rest && !copy)
            return VLE_ALLOC_ERROR;
        clearSlot(m_value);
        m_value.type = VLPT_STRING;
        m_value.v.text = copy;
        return VLE_SUCCESS;
    }
    case VLPT_SIZE: {
        long long cx, cy;
        if ((ok = scanFields(2, rest, "(%lld,%lld)", &cx, &cy) && fitsInt32(cx, cy)))
            v.size = VLS_SIZE { int32_t(cx), int32_t(cy) };
        break;
    }
    case VLPT_POINT: {
        long long x, y;
        if ((ok = scanFields(2, rest, "(%lld,%lld)", &x, &y) && fitsInt32(x, y)))
            v.point = VLS_POINT { int32_t(x), int32_t(y) };
        break;
    }
    case VLPT_RPOINT: {
        VLS_RPOINT x;
        if ((ok = std::sscanf(rest, "(%lg,%lg)", &x.x, &x.y) == 2))
            v.rpoint = x;
        break;
    }
    case VLPT_RECT: {
        long long l, t, r, b;
        if ((ok = scanFields(4, rest, "(%lld,%lld,%lld,%lld)", &l, &t, &r, &b)
                    && fitsInt32(l, t, r, b)))
            v.rect = VLS_RECT { int32_t(l), int32_t(t), int32_t(r), int32_t(b) };
        break;
    }
    case VLPT_COLOR: {
        unsigned long long r, g, b, a;
        if ((ok = scanFields(4, rest, "(%llu,%llu,%llu,%llu)", &r, &g, &b, &a)
                    && fitsUInt32(r, g, b, a)))
            v.color = TRgbQuad<unsigned int> { unsigned(r), unsigned(g), unsigned(b), unsigned(a) };
        break;
    }
    case VLPT_RCOLOR: {
        TRgbQuad<double> x;
        if ((ok = std::sscanf(rest, "(%lg,%lg,%lg,%lg)", &x.r, &x.g, &x.b, &x.a) == 4))
            v.rcolor = x;
        break;
    }
    case VLPT_COMPONENT:
        if (!v.component)
            return VLE_NOT_READY;
        return v.component->fromString(rest);
    case VLPT_COMPONENT_REF:
    case VLPT_NONE:
        return VLE_BAD_ARGUMENT;
    }
    return ok ? VLE_SUCCESS : VLE_BAD_ARGUMENT;
}

// ---- typed setters ---------------------------------------------------------------------

void VLBaseParameter::setValue(SysComponent* component, bool isDefault)
{
    // Clone before clearing: the component may be the one this slot holds.
    SysComponent* owned = component ? component->clone() : nullptr;
    Slot& s = slot(isDefault);
    clearSlot(s);
    if (!component)
        return;
    s.type = owned ? VLPT_COMPONENT : VLPT_COMPONENT_REF;
    s.v.component = owned ? owned : component;
}

void VLBaseParameter::setValue(const char* value, bool isDefault)
{
    // Copy before clearing: the text may be this slot's own buffer.
    const bool empty = !value || !*value;
    char* copy = copyText(value);
    Slot& s = slot(isDefault);
    clearSlot(s);
    if (!empty && !copy)
        return; // no memory: the slot stays unset
    s.type = VLPT_STRING;
    s.v.text = copy;
}

void VLBaseParameter::setValue(char* value, bool isDefault)
{
    Slot& s = slot(isDefault);
    if (s.type == VLPT_STRING && value && s.v.text == value)
        return; // already held; clearing first would free the adopted buffer
    clearSlot(s);
    s.type = VLPT_STRING;
    if (value && !*value) {
        // An empty string is held without a buffer, as the copying setter holds it: it then
        // writes no text and compares equal to every other empty string.
        VL_MemFree(value);
        value = nullptr;
    }
    s.v.text = value;
}

template <typename V>
void VLBaseParameter::setPlain(
    bool isDefault, VLE_PARAMETER_TYPE type, V Storage::*member, const V& value)
{
    Slot& s = slot(isDefault);
    clearSlot(s);
    s.type = type;
    s.v.*member = value;
}

void VLBaseParameter::setValue(const TRgbQuad<double>& value, bool isDefault)
{
    setPlain(isDefault, VLPT_RCOLOR, &Storage::rcolor, value);
}

void VLBaseParameter::setValue(const TRgbQuad<unsigned int>& value, bool isDefault)
{
    setPlain(isDefault, VLPT_COLOR, &Storage::color, value);
}

void VLBaseParameter::setValue(const VLS_RECT& value, bool isDefault)
{
    setPlain(isDefault, VLPT_RECT, &Storage::rect, value);
}

void VLBaseParameter::setValue(const VLS_RPOINT& value, bool isDefault)
{
    setPlain(isDefault, VLPT_RPOINT, &Storage::rpoint, value);
}

void VLBaseParameter::setValue(const VLS_POINT& value, bool isDefault)
{
    setPlain(isDefault, VLPT_POINT, &Storage::point, value);
}

void VLBaseParameter::setValue(const VLS_SIZE& value, bool isDefault)
{
    setPlain(isDefault, VLPT_SIZE, &Storage::size, value);
}

void VLBaseParameter::setValue(bool value, bool isDefault)
{
    setPlain(isDefault, VLPT_BOOL, &Storage::b, value);
}

void VLBaseParameter::setValue(double value, bool isDefault)
{
    setPlain(isDefault, VLPT_DOUBLE, &Storage::f64, value);
}

void VLBaseParameter::setValue(float value, bool isDefault)
{
    setPlain(isDefault, VLPT_FLOAT, &Storage::f32, value);
}

void VLBaseParameter::setValue(unsigned long long value, bool isDefault)
{
    setPlain(isDefault, VLPT_UINT64, &Storage::u64, value);
}

void VLBaseParameter::setValue(unsigned int value, bool isDefault)
{
    setPlain(isDefault, VLPT_UINT, &Storage::u32, value);
}

void VLBaseParameter::setValue(long long value, bool isDefault)
{
    setPlain(isDefault, VLPT_INT64, &Storage::i64, value);
}

void VLBaseParameter::setValue(int value, bool isDefault)
{
    setPlain(isDefault, VLPT_INT, &Storage::i32, value);
}

// ---- typed getters ---------------------------------------------------------------------

void VLBaseParameter::getValue(SysComponent*& value, bool isDefault) const
{
    const Slot& s = slot(isDefault);
    if (s.type == VLPT_COMPONENT || s.type == VLPT_COMPONENT_REF)
        value = s.v.component;
}

void VLBaseParameter::getValue(char*& value, bool isDefault) const
{
    const Slot& s = slot(isDefault);
    if (s.type != VLPT_STRING)
        return;
    value = nullptr;
    if (!s.v.text)
        return;
    const std::size_t size = std::strlen(s.v.text) + 1;
    value = new (std::nothrow) char[size];
    if (value)
        std::memcpy(value, s.v.text, size);
}

template <typename V>
void VLBaseParameter::getPlain(
    bool isDefault, VLE_PARAMETER_TYPE type, V Storage::*member, V& out) const
{
    const Slot& s = slot(isDefault);
    if (s.type == type)
        out = s.v.*member;
}

void VLBaseParameter::getValue(TRgbQuad<double>& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_RCOLOR, &Storage::rcolor, value);
}

void VLBaseParameter::getValue(TRgbQuad<unsigned int>& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_COLOR, &Storage::color, value);
}

void VLBaseParameter::getValue(VLS_RECT& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_RECT, &Storage::rect, value);
}

void VLBaseParameter::getValue(VLS_RPOINT& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_RPOINT, &Storage::rpoint, value);
}

void VLBaseParameter::getValue(VLS_POINT& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_POINT, &Storage::point, value);
}

void VLBaseParameter::getValue(VLS_SIZE& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_SIZE, &Storage::size, value);
}

void VLBaseParameter::getValue(bool& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_BOOL, &Storage::b, value);
}

void VLBaseParameter::getValue(double& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_DOUBLE, &Storage::f64, value);
}

void VLBaseParameter::getValue(float& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_FLOAT, &Storage::f32, value);
}

void VLBaseParameter::getValue(unsigned long long& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_UINT64, &Storage::u64, value);
}

void VLBaseParameter::getValue(unsigned int& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_UINT, &Storage::u32, value);
}

void VLBaseParameter::getValue(long long& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_INT64, &Storage::i64, value);
}

void VLBaseParameter::getValue(int& value, bool isDefault) const
{
    getPlain(isDefault, VLPT_INT, &Storage::i32, value);
}

void VLBaseParameter::getValue(const char*& value, bool isDefault) const
{
    const Slot& s = slot(isDefault);
    if (s.type == VLPT_STRING)
        value = s.v.text;
}

// ---- VL_MakeParameter ------------------------------------------------------------------

template <typename T> Parameter* VL_MakeParameter(T value, T defaultValue)
{
    Parameter* p = VL_CreateParameter();
    if (!p)
        return nullptr;
    p->setValue(defaultValue, true);
    p->setValue(value, false);
    return p;
}

template Parameter* VL_MakeParameter<int>(int, int);
template Parameter* VL_MakeParameter<double>(double, double);
template Parameter* VL_MakeParameter<bool>(bool, bool);
template Parameter* VL_MakeParameter<TRgba<unsigned int>>(TRgba<unsigned int>, TRgba<unsigned int>);
template Parameter* VL_MakeParameter<TRgbQuad<double>>(TRgbQuad<double>, TRgbQuad<double>);
template Parameter* VL_MakeParameter<VLS_RPOINT>(VLS_RPOINT, VLS_RPOINT);

} // namespace VL
