#pragma once
// The framework's parameter implementation; see Parameter.h for the contract.

#include "Parameter.h"

#include <string>

namespace VL {

/// Parameter served by the framework's parameter pool. A new parameter has no value, no
/// default, an empty name, id -1 and tolerance 1e-6; giving it back to the pool (`cleanup`)
/// returns it to that state. Strings are held in `VL_MemAlloc<char>` buffers, owned
/// components are disposed through the application when their slot is cleared.
class VLBaseParameter : public Parameter {
public:
    VLBaseParameter();
    VLBaseParameter(const VLBaseParameter&) = delete;
    VLBaseParameter& operator=(const VLBaseParameter&) = delete;

    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    /// Null when the application gives no parameter or when value or default is unset.
    Parameter* clone() const override;
    VLE_ERROR_CODE cleanup() override;
    /// VLE_NOT_READY without a name (or for a component type without component),
    /// VLE_NOT_IMPLEMENTED without a value, VLE_ALLOC_ERROR when the text cannot be allocated; 0
    /// with a null text for an empty string. A real that is not finite is written as its
    /// default; VLE_BAD_ARGUMENT when that is not finite either.
    VLE_ERROR_CODE toString(char*& text) const override;
    /// Reads a text form into the current value's type. VLE_NOT_READY without a name;
    /// VLE_BAD_ARGUMENT for a missing " = ", another name, a field that does not convert or does
    /// not fit its type (a whole number written as a real beyond it, "1e308", included), type 15
    /// or no value; the value is then unchanged. A field that is not finite ("nan", "inf",
    /// "1e999") gives the value its default (VLE_BAD_ARGUMENT without a default of its type).
    VLE_ERROR_CODE fromString(const char* text) override;

    Parameter& copy(const Parameter& other) override;
    bool isCompatible(const Parameter& other) const override;
    bool isEqual(const Parameter& other) const override;
    const char* getName() const override;
    void setName(const char* name) override;
    void setId(int id) override;
    int getId() const override;
    VLE_PARAMETER_TYPE getType() const override;
    void resetToDefault() override;
    void setTolerance(double tolerance) override;

    void setValue(SysComponent* component, bool isDefault = false) override;
    void setValue(const TRgbQuad<double>& value, bool isDefault = false) override;
    void setValue(const TRgbQuad<unsigned int>& value, bool isDefault = false) override;
    void setValue(const VLS_RECT& value, bool isDefault = false) override;
    void setValue(const VLS_RPOINT& value, bool isDefault = false) override;
    void setValue(const VLS_POINT& value, bool isDefault = false) override;
    void setValue(const VLS_SIZE& value, bool isDefault = false) override;
    void setValue(const char* value, bool isDefault = false) override;
    void setValue(char* value, bool isDefault = false) override;
    void setValue(bool value, bool isDefault = false) override;
    void setValue(double value, bool isDefault = false) override;
    void setValue(float value, bool isDefault = false) override;
    void setValue(unsigned long long value, bool isDefault = false) override;
    void setValue(unsigned int value, bool isDefault = false) override;
    void setValue(long long value, bool isDefault = false) override;
    void setValue(int value, bool isDefault = false) override;

    void getValue(SysComponent*& value, bool isDefault = false) const override;
    void getValue(TRgbQuad<double>& value, bool isDefault = false) const override;
    void getValue(TRgbQuad<unsigned int>& value, bool isDefault = false) const override;
    void getValue(VLS_RECT& value, bool isDefault = false) const override;
    void getValue(VLS_RPOINT& value, bool isDefault = false) const override;
    void getValue(VLS_POINT& value, bool isDefault = false) const override;
    void getValue(VLS_SIZE& value, bool isDefault = false) const override;
    void getValue(const char*& value, bool isDefault = false) const override;
    void getValue(char*& value, bool isDefault = false) const override;
    void getValue(bool& value, bool isDefault = false) const override;
    void getValue(double& value, bool isDefault = false) const override;
    void getValue(float& value, bool isDefault = false) const override;
    void getValue(unsigned long long& value, bool isDefault = false) const override;
    void getValue(unsigned int& value, bool isDefault = false) const override;
    void getValue(long long& value, bool isDefault = false) const override;
    void getValue(int& value, bool isDefault = false) const override;

    virtual ~VLBaseParameter();

private:
    union Storage {
        unsigned char raw[sizeof(TRgbQuad<double>)]; ///< first, so that {} zeroes every byte
        int i32;
        long long i64;
        unsigned int u32;
        unsigned long long u64;
        float f32;
        double f64;
        bool b;
        char* text; ///< VL_MemAlloc<char> buffer, or null for an empty string
        VLS_SIZE size;
        VLS_POINT point;
        VLS_RPOINT rpoint;
        VLS_RECT rect;
        TRgbQuad<unsigned int> color;
        TRgbQuad<double> rcolor;
        SysComponent* component;
    };
    static_assert(sizeof(Storage) == sizeof(Storage::raw));

    /// One typed slot: the value or the default.
    struct Slot {
        VLE_PARAMETER_TYPE type = VLPT_NONE;
        Storage v {};
    };

    Slot& slot(bool isDefault) { return isDefault ? m_default : m_value; }
    const Slot& slot(bool isDefault) const { return isDefault ? m_default : m_value; }
    /// False when a real of the slot (a field of a real point or colour) is not finite.
    static bool isFinite(const Slot& s);
    /// Releases what the slot holds and zeroes it.
    static void clearSlot(Slot& s);
    /// Makes the chosen slot hold what `from` holds: strings copied, owned components cloned
    /// through the component setter, everything else taken over as it is.
    void takeSlot(bool isDefault, const Slot& from);
    /// Clears value, default and name; id and tolerance stay.
    void clearContent();
    template <typename V>
    void setPlain(bool isDefault, VLE_PARAMETER_TYPE type, V Storage::*member, const V& value);
    template <typename V>
    void getPlain(bool isDefault, VLE_PARAMETER_TYPE type, V Storage::*member, V& out) const;

    Slot m_value;
    Slot m_default;
    std::string m_name;
    int m_id = -1;
    double m_tolerance = 1e-6;
};

} // namespace VL
