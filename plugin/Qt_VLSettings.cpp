#include "Qt_VLSettings.h"

#include "AutoQSettings.h"
#include "Parameter.h"
#include "TsanQMutex_p.h"
#include "VLBaseApp.h"
#include "VLColorTypes.h"
#include "VLCreate.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace VL {

namespace {

    const char kEnabledKey[] = "Enabled";
    const char kUnknownKey[] = "Unknown settings";

    QString text(const char* utf8) { return QString::fromUtf8(utf8 != nullptr ? utf8 : ""); }

    QString childKey(const Settings& child)
    {
        const char* key = child.getKey();
        return key != nullptr && *key != '\0' ? QString::fromUtf8(key) : QString(kUnknownKey);
    }

    /// The value (or, with `isDefault`, the default) of a parameter whose value is a T; a
    /// default of another type falls back to the value.
    template <class T> T valueOf(const Parameter& parameter, bool isDefault)
    {
        T value {};
        parameter.getValue(value, false);
        if (isDefault)
            parameter.getValue(value, true);
        return value;
    }

    unsigned int to8Bits(unsigned int v) { return std::min(v, 255u); }

    /// The real of the parameter's value (or default); a value that is not finite gives the
    /// default's, and nothing when that is not finite either: a store never holds "nan".
    template <class T> std::optional<T> finiteReal(const Parameter& parameter, bool isDefault)
    {
        const T value = valueOf<T>(parameter, isDefault);
        if (std::isfinite(value))
            return value;
        const T fallback = valueOf<T>(parameter, true);
        return std::isfinite(fallback) ? std::optional<T>(fallback) : std::nullopt;
    }

    /// A stored real; nothing for text that is no number and for "nan" or an infinity.
    std::optional<double> storedReal(const QVariant& value)
    {
        bool ok = false;
        const double x = value.toDouble(&ok);
        return ok && std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
    }

    /// How a stored value was taken.
    enum class Taken {
        AsStored,
        /// A number beyond its type, held at the nearer end of it.
        Held,
        /// No number, "nan" or an infinity: the default was taken.
        Defaulted,
    };

    /// A stored whole number of type T. One beyond T's range is held at the nearer end instead
    /// of wrapping ("99999999999999" as a 32-bit colour is 0xFFFFFFFF, not 276447231), and
    /// `held` is set; a real is cut toward zero. Nothing for text that is no number and for a
    /// real that is not finite.
    template <class T> std::optional<T> storedWhole(const QVariant& value, bool& held)
    {
        using Limits = std::numeric_limits<T>;
        const auto hold = [&held](T end) {
            held = true;
            return end;
        };
        bool ok = false;
        if constexpr (std::is_signed_v<T>) {
            const qlonglong x = value.toLongLong(&ok);
            if (ok) {
                if (x < qlonglong(Limits::min()))
                    return hold(Limits::min());
                return x > qlonglong(Limits::max()) ? hold(Limits::max()) : T(x);
            }
        } else {
            const qulonglong x = value.toULongLong(&ok);
            if (ok)
                return x > qulonglong(Limits::max()) ? hold(Limits::max()) : T(x);
        }
        // Beyond 64 bits, negative for an unsigned type, or written as a real.
        const std::optional<double> real = storedReal(value);
        if (!real)
            return std::nullopt;
        if (*real < double(Limits::min()))
            return hold(Limits::min());
        if (*real > double(Limits::max()))
            return hold(Limits::max());
        return *real >= double(Limits::max()) ? Limits::max() : T(*real);
    }

    /// The stored form of a plain value; invalid for held components and unknown types.
    QVariant storedForm(const Parameter& parameter, bool isDefault)
    {
        switch (parameter.getType()) {
        case VLPT_INT:
            return QVariant(valueOf<int>(parameter, isDefault));
        case VLPT_INT64:
            return QVariant(qlonglong(valueOf<long long>(parameter, isDefault)));
        case VLPT_UINT:
            return QVariant(uint(valueOf<unsigned int>(parameter, isDefault)));
        case VLPT_UINT64:
            return QVariant(qulonglong(valueOf<unsigned long long>(parameter, isDefault)));
        case VLPT_FLOAT:
            if (const std::optional<float> v = finiteReal<float>(parameter, isDefault))
                return QVariant(*v);
            return QVariant();
        case VLPT_DOUBLE:
            if (const std::optional<double> v = finiteReal<double>(parameter, isDefault))
                return QVariant(*v);
            return QVariant();
        case VLPT_BOOL:
            return QVariant(valueOf<bool>(parameter, isDefault));
        case VLPT_STRING:
            return QVariant(text(valueOf<const char*>(parameter, isDefault)));
        case VLPT_SIZE: {
            const VLS_SIZE s = valueOf<VLS_SIZE>(parameter, isDefault);
            return QVariant(QSize(s.cx, s.cy));
        }
        case VLPT_POINT: {
            const VLS_POINT p = valueOf<VLS_POINT>(parameter, isDefault);
            return QVariant(QPoint(p.x, p.y));
        }
        case VLPT_RPOINT: {
            const VLS_RPOINT p = valueOf<VLS_RPOINT>(parameter, isDefault);
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return QVariant();
            return QVariant(QPointF(p.x, p.y));
        }
        case VLPT_RECT: {
            // Right and bottom are exclusive here, inclusive in QRect.
            const VLS_RECT r = valueOf<VLS_RECT>(parameter, isDefault);
            return QVariant(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
        }
        case VLPT_COLOR: {
            const auto c = valueOf<TRgbQuad<unsigned int>>(parameter, isDefault);
            return QVariant(uint(
                qRgba(int(to8Bits(c.r)), int(to8Bits(c.g)), int(to8Bits(c.b)), int(to8Bits(c.a)))));
        }
        case VLPT_RCOLOR: {
            const auto real = valueOf<TRgbQuad<double>>(parameter, isDefault);
            TRgbQuad<unsigned int> c {};
            VL_CastRgbaRealtoFF(real, c);
            return QVariant(QColor(int(c.r), int(c.g), int(c.b), int(c.a)));
        }
        default:
            return QVariant();
        }
    }

    /// The number as the parameter's value, or its default when there is none.
    template <class T>
    Taken takeOrDefault(Parameter& parameter, const std::optional<T>& number, bool held = false)
    {
        if (!number) {
            parameter.resetToDefault();
            return Taken::Defaulted;
        }
        parameter.setValue(*number);
        return held ? Taken::Held : Taken::AsStored;
    }

    /// `storedWhole` taken as the parameter's value.
    template <class T> Taken takeWhole(Parameter& parameter, const QVariant& value)
    {
        bool held = false;
        const std::optional<T> number = storedWhole<T>(value, held);
        return takeOrDefault(parameter, number, held);
    }

    /// Stores a value read from the store as the parameter's current value, by the
    /// parameter's type. A number that is no number, "nan" or an infinity gives the default
    /// (as a missing one does); a whole number beyond its type is held at the nearer end, an
    /// 8-bit colour's ARGB value too. A real colour that does not convert leaves the
    /// parameter as it was. Says how a number was taken; any other value counts as stored.
    Taken takeStored(Parameter& parameter, const QVariant& value)
    {
        switch (parameter.getType()) {
        case VLPT_INT:
            return takeWhole<int>(parameter, value);
        case VLPT_INT64:
            return takeWhole<long long>(parameter, value);
        case VLPT_UINT:
            return takeWhole<unsigned int>(parameter, value);
        case VLPT_UINT64:
            return takeWhole<unsigned long long>(parameter, value);
        case VLPT_FLOAT: {
            const std::optional<double> x = storedReal(value);
            constexpr double kMax = double(std::numeric_limits<float>::max());
            return takeOrDefault(parameter,
                x ? std::optional<float>(float(std::clamp(*x, -kMax, kMax))) : std::nullopt,
                x && std::abs(*x) > kMax);
        }
        case VLPT_DOUBLE:
            return takeOrDefault(parameter, storedReal(value));
        case VLPT_BOOL:
            parameter.setValue(value.toBool());
            break;
        case VLPT_STRING:
            parameter.setValue(value.toString().toUtf8().constData());
            break;
        case VLPT_SIZE: {
            const QSize s = value.toSize();
            parameter.setValue(VLS_SIZE { s.width(), s.height() });
            break;
        }
        case VLPT_POINT: {
            const QPoint p = value.toPoint();
            parameter.setValue(VLS_POINT { p.x(), p.y() });
            break;
        }
        case VLPT_RPOINT: {
            const QPointF p = value.toPointF();
            if (std::isfinite(p.x()) && std::isfinite(p.y()))
                parameter.setValue(VLS_RPOINT { p.x(), p.y() });
            else
                parameter.resetToDefault();
            break;
        }
        case VLPT_RECT: {
            const QRect r = value.toRect();
            parameter.setValue(VLS_RECT { r.left(), r.top(), r.right() + 1, r.bottom() + 1 });
            break;
        }
        case VLPT_COLOR: {
            bool held = false;
            const std::optional<unsigned int> stored = storedWhole<unsigned int>(value, held);
            if (!stored) {
                parameter.resetToDefault();
                return Taken::Defaulted;
            }
            const QRgb argb = *stored;
            parameter.setValue(TRgbQuad<unsigned int> { unsigned(qRed(argb)),
                unsigned(qGreen(argb)), unsigned(qBlue(argb)), unsigned(qAlpha(argb)) });
            return held ? Taken::Held : Taken::AsStored;
        }
        case VLPT_RCOLOR: {
            const QColor c = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
            // 8-bit parts over 255 exactly: QColor's float accessors would round to float.
            if (c.isValid())
                parameter.setValue(TRgbQuad<double> {
                    c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0 });
            break;
        }
        default:
            break;
        }
        return Taken::AsStored;
    }

    std::vector<Parameter*> parametersOf(Settings& node)
    {
        std::vector<Parameter*> parameters;
        for (Parameter* p = node.getNextParameter(nullptr); p != nullptr;
             p = node.getNextParameter(p))
            parameters.push_back(p);
        return parameters;
    }

    std::vector<Settings*> childrenOf(Settings& node)
    {
        std::vector<Settings*> children;
        for (Settings* c = node.getNextChild(nullptr); c != nullptr; c = node.getNextChild(c))
            children.push_back(c);
        return children;
    }

} // namespace

/// Enters the version group and the root group of a read or write, and leaves them again.
class Qt_VLSettings::StoreGroups {
public:
    StoreGroups(QSettings& store, const QString& version, const QString& root)
        : m_store(store)
    {
        for (const QString& group : { version, root }) {
            if (!group.isEmpty()) {
                m_store.beginGroup(group);
                ++m_depth;
            }
        }
    }
    ~StoreGroups()
    {
        while (m_depth-- > 0)
            m_store.endGroup();
    }
    StoreGroups(const StoreGroups&) = delete;
    StoreGroups& operator=(const StoreGroups&) = delete;

private:
    QSettings& m_store;
    int m_depth = 0;
};

Qt_VLSettings::Qt_VLSettings() = default;

VLE_ERROR_CODE Qt_VLSettings::create(const ComponentCreationParams& params)
{
    VL_TsanMutexCreated(m_storeLock);
    return VLBaseSettings::create(params);
}

VLE_ERROR_CODE Qt_VLSettings::cleanup()
{
    const VLE_ERROR_CODE result = VLBaseSettings::cleanup();
    VL_TsanMutexDestroyed(m_storeLock);
    return result;
}

Qt_VLSettings::~Qt_VLSettings() = default;

bool Qt_VLSettings::openStore(bool user)
{
    VLBaseApp* app = appInstance();
    const QString organization = text(app->getOrganizationName());
    const QString application = text(app->getApplicationName());
    // Qt's process-wide identity, which other stores of the plug-in open with.
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setOrganizationDomain(text(app->getHomePage()));
    QCoreApplication::setApplicationName(application);
    QCoreApplication::setApplicationVersion(text(app->getVersion(false)));
    m_store.reset();
    const QSettings::Scope scope = user ? QSettings::UserScope : QSettings::SystemScope;
    // QSettings opens its files itself, with an open that waits for a pipe's writer, and
    // replaces a link's device by a file when it writes: such a store is neither read nor
    // written, and the tree keeps what it holds (the defaults, on a first read). A file that
    // does not read as settings is set aside first, and the store starts empty.
    QString refusal;
    try {
        refusal = AutoQSettings::prepareStore(scope, organization, application, m_store);
    } catch (const std::bad_alloc&) {
        m_store.reset();
        return false;
    }
    if (!refusal.isEmpty()) {
        static std::once_flag told;
        std::call_once(told, [&] {
            qWarning("The settings store is not used, nothing is read from it or saved to it: %s",
                qUtf8Printable(refusal));
        });
        return false;
    }
    return m_store != nullptr;
}

VLE_ERROR_CODE Qt_VLSettings::read(bool user)
{
    QMutexLocker lock(&m_storeLock);
    if (!openStore(user))
        return VLE_NOT_READY;
    StoreGroups groups(*m_store, text(appInstance()->getVersion(false)), text(getKey()));
    return readNode(*this, *m_store);
}

VLE_ERROR_CODE Qt_VLSettings::readOver(bool user)
{
    QMutexLocker lock(&m_storeLock);
    if (!openStore(user))
        return VLE_NOT_READY;
    StoreGroups groups(*m_store, text(appInstance()->getVersion(false)), text(getKey()));
    m_keepMissing = true;
    const VLE_ERROR_CODE result = readNode(*this, *m_store);
    m_keepMissing = false;
    return result;
}

VLE_ERROR_CODE Qt_VLSettings::write(bool user)
{
    QMutexLocker lock(&m_storeLock);
    if (!openStore(user))
        return VLE_NOT_READY;
    VLE_ERROR_CODE result = VLE_SUCCESS;
    {
        StoreGroups groups(*m_store, text(appInstance()->getVersion(false)), text(getKey()));
        result = writeNode(*this, *m_store);
    }
    // A store that could not be written must not look saved; its file keeps what it held, and
    // the user is told once.
    const QString failed = AutoQSettings::saveStore(*m_store);
    if (result == VLE_SUCCESS && (!failed.isEmpty() || m_store->status() != QSettings::NoError))
        result = VLE_NOT_READY;
    return result;
}

// ---- writing -------------------------------------------------------------------------------

VLE_ERROR_CODE Qt_VLSettings::writeNode(Settings& node, QSettings& store)
{
    if (store.status() != QSettings::NoError)
        return VLE_NOT_READY;
    store.setValue(kEnabledKey, node.isEnabled(false));
    for (Parameter* parameter : parametersOf(node))
        writeParameter(*parameter, store);
    writeChildren(node, store);
    return VLE_SUCCESS;
}

void Qt_VLSettings::writeParameter(const Parameter& parameter, QSettings& store)
{
    QString key;
    QVariant value;
    withTreeLock([&] {
        key = text(parameter.getName());
        const VLE_PARAMETER_TYPE type = parameter.getType();
        if (type != VLPT_COMPONENT && type != VLPT_COMPONENT_REF) {
            value = storedForm(parameter, false);
            return;
        }
        SysComponent* component = nullptr;
        parameter.getValue(component, false);
        char* form = nullptr;
        if (component != nullptr && component->toString(form) == VLE_SUCCESS) {
            value = text(form);
            delete[] form;
        }
    });
    // A value without name cannot be addressed in the store.
    if (!key.isEmpty() && value.isValid())
        store.setValue(key, value);
}

void Qt_VLSettings::writeChildren(Settings& node, QSettings& store)
{
    // Children grouped by key text, keys in the order of their first child.
    std::vector<std::pair<QString, std::vector<Settings*>>> keys;
    for (Settings* child : childrenOf(node)) {
        const QString key = childKey(*child);
        auto it = std::find_if(
            keys.begin(), keys.end(), [&](const auto& entry) { return entry.first == key; });
        if (it == keys.end())
            keys.emplace_back(key, std::vector<Settings*> { child });
        else
            it->second.push_back(child);
    }
    for (const auto& [key, children] : keys) {
        // What the key held before (a group or a longer array) goes first, so that no stale
        // entry outlives the children it stood for.
        store.remove(key);
        if (children.size() == 1) {
            store.beginGroup(key);
            VL_CannotFail(writeNode(*children.front(), store),
                "nested nodes share the store checked at the top");
            store.endGroup();
            continue;
        }
        store.beginWriteArray(key, int(children.size()));
        for (size_t i = 0; i < children.size(); ++i) {
            store.setArrayIndex(int(i));
            VL_CannotFail(
                writeNode(*children[i], store), "nested nodes share the store checked at the top");
        }
        store.endArray();
    }
}

// ---- reading -------------------------------------------------------------------------------

VLE_ERROR_CODE Qt_VLSettings::readNode(Settings& node, QSettings& store)
{
    if (store.status() != QSettings::NoError)
        return VLE_NOT_READY;
    if (!m_keepMissing || store.contains(kEnabledKey))
        node.setEnabled(store.value(kEnabledKey, node.isEnabled(true)).toBool());
    for (Parameter* parameter : parametersOf(node))
        readParameter(*parameter, store);
    readChildren(node, store);
    return VLE_SUCCESS;
}

void Qt_VLSettings::readParameter(Parameter& parameter, QSettings& store)
{
    QString key;
    QVariant fallback;
    VLE_PARAMETER_TYPE type = VLPT_NONE;
    withTreeLock([&] {
        key = text(parameter.getName());
        type = parameter.getType();
        fallback = storedForm(parameter, true);
    });
    if (key.isEmpty() || (m_keepMissing && !store.contains(key)))
        return;
    if (type == VLPT_COMPONENT) {
        const QByteArray form = store.value(key, QStringLiteral("0")).toString().toUtf8();
        withTreeLock([&] {
            SysComponent* component = nullptr;
            parameter.getValue(component, false);
            if (parameter.getType() == VLPT_COMPONENT && component != nullptr)
                VL_IgnoreError(component->fromString(form.constData()),
                    "a stored form that does not parse leaves the component as it was");
        });
        return;
    }
    // Held components the parameter does not own are written only.
    if (!fallback.isValid())
        return;
    const QVariant value = store.value(key, fallback);
    Taken taken = Taken::AsStored;
    withTreeLock([&] {
        if (parameter.getType() == type)
            taken = takeStored(parameter, value);
    });
    // The user hears of a number the store holds that was not taken as it stands, as of one
    // in a gallery; the next save writes what was taken.
    if (taken == Taken::AsStored)
        return;
    const QString stored = value.toString();
    const QString note = taken == Taken::Held
        ? QCoreApplication::translate("VL::Qt_VLSettings",
            "the value \u00ab%1\u00bb of \u00ab%2\u00bb is beyond what it can hold; it is "
            "held at the nearest value it can")
        : QCoreApplication::translate("VL::Qt_VLSettings",
            "the value \u00ab%1\u00bb of \u00ab%2\u00bb is no finite number; it takes its "
            "default");
    AutoQSettings::noteProblem(
        QStringLiteral("\u00ab%1\u00bb: %2")
            .arg(QDir::toNativeSeparators(store.fileName()), note.arg(stored.left(64), key)));
}

void Qt_VLSettings::readChildren(Settings& node, QSettings& store)
{
    // The first child of each id is the template of that id's children.
    std::vector<Settings*> templates;
    for (Settings* child : childrenOf(node))
        if (templates.empty() || templates.back()->getId() != child->getId())
            templates.push_back(child);

    const QStringList groups = store.childGroups();
    for (Settings* templ : templates) {
        const int id = templ->getId();
        const QString key = childKey(*templ);
        // A stored list never grows the tree past the children it was built with: a damaged or
        // hand-edited size (100000 curves) would otherwise clone and read that many nodes.
        const int present = node.getChildCount(id);
        const int stored = std::min(store.beginReadArray(key), present);
        store.endArray();
        if (stored <= 0 && !groups.contains(key))
            continue;

        const int keep = std::max(stored, 1);
        for (int count = present; count > keep; --count)
            VL_CannotFail(node.removeChild(id, count - 1), "the index is within the child count");

        if (stored <= 0) {
            store.beginGroup(key);
            VL_CannotFail(
                readNode(*templ, store), "nested nodes share the store checked at the top");
            store.endGroup();
            continue;
        }
        store.beginReadArray(key);
        for (int i = 0; i < stored; ++i) {
            store.setArrayIndex(i);
            Settings* child = node.getChild(id, i);
            if (child == nullptr)
                break;
            VL_CannotFail(
                readNode(*child, store), "nested nodes share the store checked at the top");
        }
        store.endArray();
    }
}

} // namespace VL
