#pragma once
// The parameter component: one named value of one of sixteen types, kept beside a default.
//
// Value and default are two independent slots, each with its own type code. The typed setters
// and getters take a trailing `isDefault`: false addresses the value, true the default; the
// other slot is never touched. A getter writes its out-argument only when the slot holds
// exactly that getter's type and leaves it untouched otherwise (types are never converted), so
// callers preset it with their fallback.
//
// Text form, used by preset files and therefore kept byte-exact: the name, " = " and the value
// in the format of its type ("Scale = 2", "Curve color = (255,179,2,255)"). Names compare
// ignoring ASCII case when text is read. Reals always use a decimal point, whatever locale
// the process runs in.
//
// A parameter has no lock: callers serialise access.

#include "SysComponent.h"
#include "VLColorTypes.h"
#include "VLGeometry.h"

#include <cstdint>

namespace VL {

/// Type codes of a parameter slot; the text formats are those of `Parameter::toString`.
enum VLE_PARAMETER_TYPE : int32_t {
    VLPT_NONE = -1,
    VLPT_INT = 0, ///< "%d"
    VLPT_INT64 = 1, ///< "%lld"
    VLPT_UINT = 2, ///< "%u"
    VLPT_UINT64 = 3, ///< "%llu"
    VLPT_FLOAT = 4, ///< "%g"
    VLPT_DOUBLE = 5, ///< "%g"
    VLPT_BOOL = 6, ///< "%d", 0 or 1
    VLPT_STRING = 7, ///< the text itself
    VLPT_SIZE = 8, ///< "(%d,%d)" cx, cy
    VLPT_POINT = 9, ///< "(%d,%d)" x, y
    VLPT_RPOINT = 10, ///< "(%g,%g)" x, y
    VLPT_RECT = 11, ///< "(%d,%d,%d,%d)" left, top, right, bottom
    VLPT_COLOR = 12, ///< "(%u,%u,%u,%u)" r, g, b, a
    VLPT_RCOLOR = 13, ///< "(%g,%g,%g,%g)" r, g, b, a
    VLPT_COMPONENT = 14, ///< an owned clone of a component; its own text form
    VLPT_COMPONENT_REF = 15, ///< a component the caller owns; its own text form, not readable
};

/// Parameter component (kind 15), made from a `CCParams_Parameter`. A settings node that
/// adopts a parameter owns it and gives it back through the application.
class Parameter : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_PARAMETER; }
    /// A new parameter with the same name, tolerance, default and value, or null.
    Parameter* clone() const override = 0;

    /// Takes name, tolerance, value and default of another parameter (strings copied, owned
    /// components cloned); the id stays. Returns this parameter.
    virtual Parameter& copy(const Parameter& other) = 0;
    /// Same value type and the same name (case-sensitive).
    virtual bool isCompatible(const Parameter& other) const = 0;
    /// Same value type, same name and equal values: reals within this parameter's tolerance,
    /// colours on r, g, b only, strings ignoring case; owned components never compare equal.
    virtual bool isEqual(const Parameter& other) const = 0;
    /// Never null; "" when unnamed.
    virtual const char* getName() const = 0;
    /// Null is ignored; a name that differs only in ASCII case keeps the current spelling.
    virtual void setName(const char* name) = 0;
    virtual void setId(int id) = 0;
    virtual int getId() const = 0;
    /// The type of the value slot.
    virtual VLE_PARAMETER_TYPE getType() const = 0;
    /// The value takes the default when both slots hold the same type.
    virtual void resetToDefault() = 0;
    /// Quantum of real comparisons; 1e-6 for a new parameter.
    virtual void setTolerance(double tolerance) = 0;

    /// Stores a clone (type 14) or, when the component yields none, the component itself
    /// (type 15, not owned). Null clears the slot.
    virtual void setValue(SysComponent* component, bool isDefault = false) = 0;
    virtual void setValue(const TRgbQuad<double>& value, bool isDefault = false) = 0;
    virtual void setValue(const TRgbQuad<unsigned int>& value, bool isDefault = false) = 0;
    virtual void setValue(const VLS_RECT& value, bool isDefault = false) = 0;
    virtual void setValue(const VLS_RPOINT& value, bool isDefault = false) = 0;
    virtual void setValue(const VLS_POINT& value, bool isDefault = false) = 0;
    virtual void setValue(const VLS_SIZE& value, bool isDefault = false) = 0;
    /// Copies the text; null or "" stores an empty string (type 7 without a buffer).
    virtual void setValue(const char* value, bool isDefault = false) = 0;
    /// Adopts a buffer from `VL_MemAlloc<char>`, which the parameter frees with `VL_MemFree`.
    virtual void setValue(char* value, bool isDefault = false) = 0;
    virtual void setValue(bool value, bool isDefault = false) = 0;
    virtual void setValue(double value, bool isDefault = false) = 0;
    virtual void setValue(float value, bool isDefault = false) = 0;
    virtual void setValue(unsigned long long value, bool isDefault = false) = 0;
    virtual void setValue(unsigned int value, bool isDefault = false) = 0;
    virtual void setValue(long long value, bool isDefault = false) = 0;
    virtual void setValue(int value, bool isDefault = false) = 0;

    /// Accepts types 14 and 15; the component stays the parameter's (or its owner's).
    virtual void getValue(SysComponent*& value, bool isDefault = false) const = 0;
    virtual void getValue(TRgbQuad<double>& value, bool isDefault = false) const = 0;
    virtual void getValue(TRgbQuad<unsigned int>& value, bool isDefault = false) const = 0;
    virtual void getValue(VLS_RECT& value, bool isDefault = false) const = 0;
    virtual void getValue(VLS_RPOINT& value, bool isDefault = false) const = 0;
    virtual void getValue(VLS_POINT& value, bool isDefault = false) const = 0;
    virtual void getValue(VLS_SIZE& value, bool isDefault = false) const = 0;
    /// The stored pointer, null for an empty string; valid until the slot changes.
    virtual void getValue(const char*& value, bool isDefault = false) const = 0;
    /// A copy made with new[] that the caller releases with delete[]; null for an empty string.
    virtual void getValue(char*& value, bool isDefault = false) const = 0;
    virtual void getValue(bool& value, bool isDefault = false) const = 0;
    virtual void getValue(double& value, bool isDefault = false) const = 0;
    virtual void getValue(float& value, bool isDefault = false) const = 0;
    virtual void getValue(unsigned long long& value, bool isDefault = false) const = 0;
    virtual void getValue(unsigned int& value, bool isDefault = false) const = 0;
    virtual void getValue(long long& value, bool isDefault = false) const = 0;
    virtual void getValue(int& value, bool isDefault = false) const = 0;

protected:
    Parameter() = default;
    Parameter(const Parameter&) = default;
    Parameter& operator=(const Parameter&) = default;
    ~Parameter() = default;
};

/// A new unnamed parameter from the application with the given default and value; null when
/// the application gives none. Made for int, double, bool, TRgba<unsigned int>,
/// TRgbQuad<double> and VLS_RPOINT.
template <typename T> Parameter* VL_MakeParameter(T value, T defaultValue);
/// The same with the value as default.
template <typename T> Parameter* VL_MakeParameter(T value)
{
    return VL_MakeParameter(value, value);
}

extern template Parameter* VL_MakeParameter<int>(int, int);
extern template Parameter* VL_MakeParameter<double>(double, double);
extern template Parameter* VL_MakeParameter<bool>(bool, bool);
extern template Parameter* VL_MakeParameter<TRgba<unsigned int>>(
    TRgba<unsigned int>, TRgba<unsigned int>);
extern template Parameter* VL_MakeParameter<TRgbQuad<double>>(TRgbQuad<double>, TRgbQuad<double>);
extern template Parameter* VL_MakeParameter<VLS_RPOINT>(VLS_RPOINT, VLS_RPOINT);

} // namespace VL
