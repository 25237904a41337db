// A preset's thumbnail shows the values it was rendered from: clearing the preset, which
// reading it again and removing it both do, destroys the thumbnail with those values.

#include "GenericPreset.h"

#include "EG_Effect.h"
#include "EffectModel.h"
#include "PresetModelTestSupport.h"
#include "PresetTestSupport.h"
#include "VLDibDocument.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

namespace VL {
namespace preset_thumbnail_test {

    using VL::Test::addNamed;

    using PresetThumbnailTest = VL::Test::GalleryFolderTest;

    TEST_F(PresetThumbnailTest, ClearingAGalleryPresetDestroysItsThumbnail)
    {
        struct Case {
            const char* what;
            /// Changes the preset of row 0 and answers the preset as it is afterwards.
            std::function<GenericPreset*(GenericPresetModel&)> change;
            QString name;
        };
        const Case cases[] = {
            { "cleared",
                [](GenericPresetModel& presets) {
                    presets.preset(0)->clear();
                    return presets.preset(0);
                },
                QString() },
            { "read again from other values",
                [](GenericPresetModel& presets) {
                    GenericPreset* p = presets.preset(0);
                    EXPECT_TRUE(VL::Test::loadBytes(*p,
                        "<preset><name>dusk</name><settings><settings key=\"1\" enabled=\"true\">"
                        "<parameter key=\"2\">Scale = 2.5</parameter></settings></settings>"
                        "</preset>"));
                    return p;
                },
                QStringLiteral("dusk") },
            { "removed from its gallery",
                [](GenericPresetModel& presets) { return presets.removePreset(0); }, QString() },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EffectModel galleries(nullptr);
            GenericPreset* gallery = addGallery(galleries, QStringLiteral("Sky"));
            ASSERT_NE(gallery, nullptr);
            GenericPresetModel* presets = gallery->childModel();
            ASSERT_TRUE(addNamed(*presets, QStringLiteral("dawn")));
            QPointer<VLDibDocument> thumbnail = new VLDibDocument;
            presets->preset(0)->setPreview(thumbnail);

            GenericPreset* after = c.change(*presets);
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after->name(), c.name);
            EXPECT_EQ(after->preview(), nullptr);
            EXPECT_TRUE(thumbnail.isNull()) << "the old thumbnail is still alive";
            // A thumbnail rendered afterwards is the preset's again.
            QPointer<VLDibDocument> next = new VLDibDocument;
            after->setPreview(next);
            EXPECT_EQ(after->preview(), next.data());
        }
    }

} // namespace
} // namespace VL
