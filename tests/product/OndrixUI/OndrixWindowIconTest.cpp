// The product window's icon: the factory gives the window the four pictures the build draws,
// pictures that cannot be read are left out without a word (the program's QApplication fails
// a test on any Qt warning), and on an X server the shown window carries them as
// _NET_WM_ICON.

#include "OndrixUI_Qt.h"
#include "OndrixWindowTestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace VL::Test {
namespace ondrix_window_icon_test {

    const QList<QSize> kIconSizes { QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64) };

    QList<QSize> sortedSizes(QList<QSize> sizes)
    {
        std::sort(sizes.begin(), sizes.end(),
            [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
        return sizes;
    }

    /// The sides of the pictures an X window's _NET_WM_ICON holds (width, height, then the
    /// pixels of each), in order; empty without the property.
    std::vector<int> netWmIconSides(xcb_connection_t* connection, xcb_window_t window)
    {
        const char name[] = "_NET_WM_ICON";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
        if (atom == nullptr)
            return {};
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 16),
            nullptr);
        std::free(atom);
        std::vector<int> sides;
        if (reply != nullptr && reply->format == 32) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            const size_t count = size_t(xcb_get_property_value_length(reply)) / 4;
            for (size_t i = 0; i + 2 <= count;) {
                const size_t width = values[i], height = values[i + 1];
                sides.push_back(width == height ? int(width) : -1);
                i += 2 + width * height;
            }
        }
        std::free(reply);
        return sides;
    }

    class OndrixWindowIconTest : public OndrixWindowFixture { };

    TEST_F(OndrixWindowIconTest, TheWindowCarriesTheFourDrawnSizes)
    {
        OndrixMainWnd& window = make();
        const QIcon icon = window.windowIcon();
        EXPECT_EQ(sortedSizes(icon.availableSizes()), kIconSizes);
        for (const QSize& size : kIconSizes) {
            SCOPED_TRACE(size.width());
            const QImage picture = icon.pixmap(size).toImage();
            EXPECT_EQ(picture.size(), size);
            // Drawn, not blank: the tile's middle is opaque, its corners are clear.
            EXPECT_EQ(qAlpha(picture.pixel(size.width() / 2, size.height() / 2)), 255);
            EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        }
    }

    TEST(OndrixWindowIconPicturesTest, PicturesThatCannotBeReadAreLeftOut)
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QDir folder(dir.path());
        QImage good(16, 16, QImage::Format_ARGB32);
        good.fill(Qt::red);
        ASSERT_TRUE(good.save(folder.filePath(QStringLiteral("mixed@16.png"))));
        QFile damaged(folder.filePath(QStringLiteral("mixed@32.png")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("\x89PNG\r\n\x1a\n not a picture");
        damaged.close();
        ASSERT_TRUE(folder.mkpath(QStringLiteral("mixed@48.png"))); // a folder in its place
        // "@64" is missing.
        ASSERT_TRUE(QFile::copy(folder.filePath(QStringLiteral("mixed@32.png")),
            folder.filePath(QStringLiteral("broken@16.png"))));

        struct Case {
            const char* name;
            QString stem;
            QList<QSize> sizes;
        };
        const Case cases[] = {
            { "the product's pictures", QStringLiteral(":/images/ox_icon"), kIconSizes },
            { "a resource that is not there", QStringLiteral(":/images/no_such_icon"), {} },
            { "one readable picture among damaged and missing ones",
                folder.filePath(QStringLiteral("mixed")), { QSize(16, 16) } },
            { "nothing readable", folder.filePath(QStringLiteral("broken")), {} },
            { "an empty stem", QString(), {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QIcon icon = OndrixUI_Qt::windowIcon(c.stem);
            EXPECT_EQ(sortedSizes(icon.availableSizes()), c.sizes);
            EXPECT_EQ(icon.isNull(), c.sizes.isEmpty());
        }
    }

    TEST_F(OndrixWindowIconTest, OnAnXServerTheShownWindowCarriesNetWmIcon)
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr)
            GTEST_SKIP() << "needs Qt's xcb platform (registered again as OndrixUITest.xcb)";
        // Shown as made: the icon is the factory's, and the panels' previews need not render.
        OndrixMainWnd& window = make();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        xcb_connection_t* connection = x11->connection();
        const auto id = xcb_window_t(window.winId());
        std::vector<int> sides;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                sides = netWmIconSides(connection, id);
                return !sides.empty();
            },
            5000));
        std::sort(sides.begin(), sides.end());
        EXPECT_EQ(sides, std::vector<int>({ 16, 32, 48, 64 }));
    }

} // namespace
} // namespace VL::Test
