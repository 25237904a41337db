#include "UIKitStatics.h"

#include <QCoreApplication>
#include <QResource>
#include <QTimer>

#include <cassert>

// The kit's resource tree as rcc's binary form, embedded by the build.
extern const unsigned char vl_uikit_rcc[];

namespace VL {

namespace {

    UIKitStatics* g_instance = nullptr;

} // namespace

/// The registration of the kit's resource tree, undone when it goes. Qt does not count
/// registrations of one buffer: a second one would survive the first unregistration and
/// leave the tree pointing into an unloaded module, so it is registered once.
struct UIKitStatics::Resources {
    bool registered = false;

    Resources() { registerTree(); }
    ~Resources()
    {
        if (registered)
            QResource::unregisterResource(vl_uikit_rcc);
    }
    void registerTree()
    {
        if (!registered)
            registered = QResource::registerResource(vl_uikit_rcc);
    }
};

UIKitStatics::UIKitStatics()
    : spinBoxStyleSheet(QStringLiteral("QAbstractSpinBox::up-button { width: 11px; "
                                       "border-radius: 0; }QAbstractSpinBox::down-button { "
                                       "width: 11px; border-radius: 0; }"))
    , green(64, 250, 64)
    , translucentBlack(0, 0, 0, 128)
    , translucentGrey(192, 192, 192, 128)
    , twoBlanks(QStringLiteral("  "))
    , translucentWhites { QColor(255, 255, 255, 85), QColor(255, 255, 255, 105),
        QColor(255, 255, 255, 70) }
    , webColors(VL_MakeWebColorTable())
    , m_resources(std::make_unique<Resources>())
{
    assert(g_instance == nullptr);
    g_instance = this;
}

UIKitStatics::~UIKitStatics()
{
    // The resource tree goes first, as it came last.
    m_resources.reset();
    qRemovePostRoutine(&UIKitStatics::releaseGridTimer);
    m_gridTimer.reset();
    if (g_instance == this)
        g_instance = nullptr;
}

UIKitStatics* UIKitStatics::instance() { return g_instance; }

QTimer* UIKitStatics::gridTimer()
{
    if (!m_gridTimer && QCoreApplication::instance()) {
        m_gridTimer = std::make_unique<QTimer>();
        qAddPostRoutine(&UIKitStatics::releaseGridTimer);
    }
    return m_gridTimer.get();
}

void UIKitStatics::releaseGridTimer()
{
    if (g_instance)
        g_instance->m_gridTimer.reset();
}

void VL_KitStartup()
{
    // Destroyed at exit before the application object, which was built before it.
    static UIKitStatics statics;
    (void)statics;
}

void VL_RegisterKitResources()
{
    if (g_instance)
        g_instance->m_resources->registerTree();
}

} // namespace VL
