// A gradient preset's thumbnail after the preset is cleared or read again: gone with the
// gradient, or painted anew from the values just read.

#include "GradientPreset.h"

#include "PresetTestSupport.h"
#include "SharedResource.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"

#include <QImage>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

namespace VL {
namespace gradient_thumbnail_test {

    /// A gradient of one colour ("r,g,b" as reals) from end to end.
    QByteArray plainGradient(const char* name, const char* color)
    {
        const QString stop = QStringLiteral(
            "<stop><color>%1</color><opacity>1</opacity><position>%2</position></stop>");
        return (QStringLiteral("<gradient><name>%1</name><stops>").arg(QLatin1String(name))
            + stop.arg(QLatin1String(color), QStringLiteral("0"))
            + stop.arg(QLatin1String(color), QStringLiteral("1"))
            + QStringLiteral("</stops></gradient>"))
            .toUtf8();
    }

    /// The colour in the middle of the thumbnail; invalid without one.
    QColor thumbnailMiddle(const GradientPreset& preset)
    {
        const VLDibDocument* document = preset.preview();
        const VLDibLayer* layer = document ? document->activeLayer() : nullptr;
        const QImage* image = layer ? layer->getImage() : nullptr;
        if (!image || image->isNull())
            return QColor();
        return image->pixelColor(image->width() / 2, image->height() / 2);
    }

    class GradientThumbnailTest : public testing::Test {
    protected:
        void TearDown() override { SharedResource::clearDetachedRegistry(); }
    };

    TEST_F(GradientThumbnailTest, AThumbnailNeverOutlivesTheValuesItShows)
    {
        struct Case {
            const char* what;
            std::function<void(GradientPreset&)> change;
            QColor shown; ///< invalid: no thumbnail
        };
        const Case cases[] = {
            { "cleared", [](GradientPreset& p) { p.clear(); }, QColor() },
            { "read again from other values",
                [](GradientPreset& p) {
                    ASSERT_TRUE(VL::Test::loadBytes(p, plainGradient("Sea", "0,0,1")));
                    EXPECT_EQ(p.name(), QStringLiteral("Sea"));
                },
                QColor(0, 0, 255) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            GradientPreset preset(nullptr);
            ASSERT_TRUE(VL::Test::loadBytes(preset, plainGradient("Fire", "1,0,0")));
            QPointer<VLDibDocument> before = preset.preview();
            ASSERT_FALSE(before.isNull());
            ASSERT_EQ(thumbnailMiddle(preset), QColor(255, 0, 0));

            c.change(preset);
            EXPECT_TRUE(before.isNull()) << "the old thumbnail is still alive";
            EXPECT_EQ(thumbnailMiddle(preset), c.shown);
            EXPECT_EQ(preset.preview() != nullptr, c.shown.isValid());
        }
    }

} // namespace
} // namespace VL
