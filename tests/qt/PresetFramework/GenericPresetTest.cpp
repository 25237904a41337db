// The preset base: the modified flag and its propagation, file path and rename, copying,
// clearing, versions and the kind's extension.

#include "GenericPreset.h"

#include "EG_Effect.h"
#include "EG_Preset.h"
#include "EffectModel.h"
#include "PresetModel.h"
#include "PresetTestSupport.h"
#include "SettingsPreset.h"
#include "VLDibDocument.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace generic_preset_test {

    /// A gallery in a gallery model with one preset "p" in its list, neither modified.
    struct Gallery {
        // The members are initialized before this body runs, so `model` can already be handed to
        // the gallery. The checks are EXPECT because ASSERT returns a value-less `return`, which
        // GoogleTest does not support in constructors.
        Gallery()
        {
            gallery = new EG_Effect(&model);
            gallery->setName(QStringLiteral("g"));
            EXPECT_TRUE(model.addPreset(gallery, false));
            auto* p = new EG_Preset(nullptr, gallery->childModel());
            p->setName(QStringLiteral("p"));
            EXPECT_TRUE(gallery->childModel()->addPreset(p, false));
            preset = p;
            // This has to come last, since `setName` marks a preset modified and the tests need a
            // start without changes.
            preset->setModified(false); // also clears the gallery's own flag
        }
        EffectModel model { nullptr };
        EG_Effect* gallery;
        GenericPreset* preset;
    };

    // Name, author and description mark the preset on each call without comparing, so setting "n"
    // over "n" counts as a change. The number is compared first: 3 over 3 leaves the flag alone
    // and 4 over 3 sets it.
    TEST(GenericPresetTest, SettersMarkThePresetModified)
    {
        struct Case {
            const char* label;
            void (*change)(GenericPreset&);
            bool modified;
        };
        const Case cases[] = {
            { "same name", [](GenericPreset& p) { p.setName(QStringLiteral("n")); }, true },
            { "author", [](GenericPreset& p) { p.setAuthor(QStringLiteral("a")); }, true },
            { "description", [](GenericPreset& p) { p.setDescription(QString()); }, true },
            { "same number", [](GenericPreset& p) { p.setNumber(3); }, false },
            { "other number", [](GenericPreset& p) { p.setNumber(4); }, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            GenericPreset preset(nullptr);
            preset.setName(QStringLiteral("n"));
            preset.setNumber(3);
            // The setup above has itself marked the preset, so the flag is cleared to leave only
            // the effect of `change`.
            preset.setModified(false);
            c.change(preset);
            EXPECT_EQ(preset.isModified(), c.modified);
        }
    }

    // A gallery reports changes from two sources: its own flag, which a preset's setters can set,
    // and the flags of the presets in its list.
    TEST(GenericPresetTest, ChangesInsideAGalleryMarkTheGallery)
    {
        Gallery g;
        ASSERT_FALSE(g.gallery->isModified());
        g.preset->setAuthor(QStringLiteral("someone"));
        EXPECT_TRUE(g.gallery->isModified());

        // Clearing the preset's flag clears the gallery's own flag too.
        g.preset->setModified(false);
        EXPECT_FALSE(g.gallery->isModified());

        // A preset modified without passing it on still makes the gallery report changes.
        g.preset->setNumber(9);
        // Clearing the gallery does not reach down into its list. The preset's flag, set by the
        // new number, keeps the gallery modified until the preset itself is cleared.
        g.gallery->setModified(false);
        EXPECT_TRUE(g.gallery->isModified());
    }

    TEST(GenericPresetTest, ReadElementLeavesThePresetUnmodified)
    {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QStringLiteral("<preset><name>x</name></preset>")));
        EG_Preset preset(nullptr, nullptr);
        // The old values show what reading does with missing data: the number 5 is reset to -1,
        // not kept. `setName` also leaves the preset modified, so the last check proves that
        // reading clears the flag.
        preset.setName(QStringLiteral("old"));
        preset.setNumber(5);
        preset.readElement(document.documentElement());
        EXPECT_EQ(preset.name(), QStringLiteral("x"));
        EXPECT_EQ(preset.number(), -1); // the element has no number
        EXPECT_FALSE(preset.isModified());
    }

    // What `setFilePath` does depends on the path already held. With none it just takes the new
    // one, within the same folder it renames the file on disk, and across folders it leaves the
    // disk alone.
    TEST(GenericPresetTest, FilePathRenamesWithinItsFolder)
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString a = dir.filePath(QStringLiteral("a.ffx"));
        const QString b = dir.filePath(QStringLiteral("b.ffx"));
        const QString c = dir.filePath(QStringLiteral("c.ffx"));
        VL::Test::writeAll(a, "A");
        VL::Test::writeAll(c, "C");
        GenericPreset preset(nullptr);
        // There is no earlier path, so nothing is renamed and "a.ffx" stays where it is.
        ASSERT_TRUE(preset.setFilePath(a));

        // A taken name: false, both files and the path unchanged.
        EXPECT_FALSE(preset.setFilePath(c));
        EXPECT_EQ(preset.filePath(), a);
        EXPECT_EQ(VL::Test::readAll(a), QByteArray("A"));
        EXPECT_EQ(VL::Test::readAll(c), QByteArray("C"));

        // A free name in the same folder: the file moves.
        EXPECT_TRUE(preset.setFilePath(b));
        EXPECT_EQ(preset.filePath(), b);
        EXPECT_FALSE(QFileInfo::exists(a));
        EXPECT_EQ(VL::Test::readAll(b), QByteArray("A"));

        // Another folder: only the member changes.
        const QString d = elsewhere.filePath(QStringLiteral("d.ffx"));
        // The path may therefore name a file that does not exist yet, while the old file stays
        // behind under its old name.
        EXPECT_TRUE(preset.setFilePath(d));
        EXPECT_EQ(preset.filePath(), d);
        EXPECT_TRUE(QFileInfo::exists(b));
        EXPECT_FALSE(QFileInfo::exists(d));
    }

    TEST(GenericPresetTest, RemoveFileDeletesTheFileAndClears)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.stt"));
        VL::Test::writeAll(path, "x");
        GenericPreset preset(nullptr);
        preset.setName(QStringLiteral("x"));
        preset.setNumber(2);
        ASSERT_TRUE(preset.setFilePath(path));
        // An empty string means the file was deleted. The preset object lives on with its texts
        // cleared.
        EXPECT_EQ(preset.removeFile(), QString());
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(preset.name().isEmpty());
        EXPECT_EQ(preset.number(), 2); // clearing keeps number and path
        EXPECT_EQ(preset.filePath(), path);
    }

    TEST(GenericPresetTest, AssignCopiesTheDescriptionNotTheNumber)
    {
        GenericPreset source(nullptr);
        source.setName(QStringLiteral("n"));
        source.setAuthor(QStringLiteral("a"));
        source.setDescription(QStringLiteral("d"));
        source.setNumber(7);
        // Nothing exists at this path, which does no harm because a first path is taken without
        // touching the disk.
        ASSERT_TRUE(source.setFilePath(QStringLiteral("/x/n.stt")));
        GenericPreset copy(nullptr);
        // The copy ends with neither its own 3 nor the source's 7. Assigning resets the number to
        // -1, so a copy has to be given one by whoever places it.
        copy.setNumber(3);
        copy.assign(source);
        EXPECT_EQ(copy.name(), QStringLiteral("n"));
        EXPECT_EQ(copy.author(), QStringLiteral("a"));
        EXPECT_EQ(copy.description(), QStringLiteral("d"));
        EXPECT_EQ(copy.filePath(), QStringLiteral("/x/n.stt"));
        EXPECT_EQ(copy.number(), -1);
        // The content has changed, but an assigned preset counts as unmodified. A caller that
        // wants the change noticed has to set the flag.
        EXPECT_FALSE(copy.isModified());
        // Clearing the target before copying would lose the name here, because source and target
        // are the same object.
        copy.assign(copy); // harmless
        EXPECT_EQ(copy.name(), QStringLiteral("n"));
    }

    TEST(GenericPresetTest, AssigningAGalleryChangesNothing)
    {
        Gallery g;
        EG_Effect other(nullptr);
        other.setName(QStringLiteral("other"));
        // The other gallery gets a copy, so `g.preset` stays in the list of its own gallery and
        // can be compared by address below.
        ASSERT_TRUE(other.childModel()->addCopy(g.preset, false));
        // For a gallery `assign` takes neither the name nor the list, even though both differ:
        // "other" does not replace "g".
        g.gallery->assign(other);
        EXPECT_EQ(g.gallery->name(), QStringLiteral("g"));
        ASSERT_EQ(g.gallery->childModel()->rowCount(), 1);
        // Comparing pointers shows that the same object is still there, not an equal one made in
        // its place.
        EXPECT_EQ(g.gallery->childModel()->preset(0), g.preset);
    }

    TEST(GenericPresetTest, ClearEmptiesTheChildListAndKeepsItsOwner)
    {
        Gallery g;
        // The list is emptied but the child model stays in use, still pointing back to this
        // gallery. Clearing also counts as a change, as the gallery was unmodified before.
        g.gallery->clear();
        EXPECT_EQ(g.gallery->childModel()->rowCount(), 0);
        EXPECT_EQ(g.gallery->childModel()->ownerPreset(), g.gallery);
        EXPECT_TRUE(g.gallery->name().isEmpty());
        EXPECT_TRUE(g.gallery->isModified());
    }

    TEST(GenericPresetTest, VersionStringKeepsOneDecimal)
    {
        // Overriding `version()` lets the test feed chosen numbers to `versionString()`. In the
        // initializer the outer `v` is the member and the inner one the parameter.
        struct Versioned : GenericPreset {
            explicit Versioned(double v)
                : GenericPreset(nullptr)
                , v(v)
            {
            }
            double version() const override { return v; }
            double v;
        };
        // One decimal is the minimum, not a rounding: 2 gives "2.0", while 1.25 keeps both of its
        // decimals.
        EXPECT_EQ(GenericPreset(nullptr).versionString(), QStringLiteral("1.0"));
        EXPECT_EQ(Versioned(1.5).versionString(), QStringLiteral("1.5"));
        EXPECT_EQ(Versioned(2).versionString(), QStringLiteral("2.0"));
        EXPECT_EQ(Versioned(1.25).versionString(), QStringLiteral("1.25"));
    }

    // The preset owns its thumbnail: a new one replaces and deletes the old, handing over the
    // same document again keeps it, and the preset's end takes the last one with it.
    TEST(GenericPresetTest, PreviewIsOwnedAndReplaced)
    {
        // A `QPointer` turns null when its object is deleted, so the test can see a deletion
        // without touching freed memory.
        QPointer<VLDibDocument> first = new VLDibDocument;
        QPointer<VLDibDocument> second = new VLDibDocument;
        {
            GenericPreset preset(nullptr);
            EXPECT_EQ(preset.preview(), nullptr);
            preset.setPreview(first);
            // Deleting the old document before comparing would destroy the one just handed over,
            // and the preset would hold a dangling pointer.
            preset.setPreview(first);
            ASSERT_FALSE(first.isNull());
            EXPECT_EQ(preset.preview(), first.data());
            preset.setPreview(second);
            EXPECT_TRUE(first.isNull());
            EXPECT_EQ(preset.preview(), second.data());
            preset.setPreview(nullptr);
            EXPECT_TRUE(second.isNull());
            // The earlier document was deleted by setting null, so a new one is needed to watch
            // the preset's own end, which comes when this block closes.
            second = new VLDibDocument;
            preset.setPreview(second);
        }
        EXPECT_TRUE(second.isNull());
    }

    TEST(GenericPresetTest, KindExtensionComesFromTheOwnerModel)
    {
        Gallery g;
        struct Case {
            const char* path;
            bool gallery;
        };
        // Only the last suffix decides, in either case of letters. "Animals.ffx.stt" ends in "stt"
        // and so is not a gallery file, although "ffx" occurs in its name.
        const Case cases[] = {
            { "/x/Animals.ffx", true },
            { "/x/Animals.FFX", true },
            { "/x/Animals.ffx.stt", false },
            { "/x/Animals", false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            EXPECT_EQ(g.gallery->hasKindExtension(QString::fromLatin1(c.path)), c.gallery);
            // Presets of a gallery have no file of their own.
            EXPECT_FALSE(g.preset->hasKindExtension(QString::fromLatin1(c.path)));
        }
        QFile file(QStringLiteral("/x/Animals.ffx"));
        // The overload that takes a file goes by its name. The file is neither open nor present.
        EXPECT_TRUE(g.gallery->hasKindExtension(&file));
        // A preset without an owner model has no kind, so even a gallery's extension does not
        // match.
        EXPECT_FALSE(GenericPreset(nullptr).hasKindExtension(QStringLiteral("/x/Animals.ffx")));
    }

    TEST(GenericPresetTest, UpdateMarksOnlyRealChanges)
    {
        // `controls` plays the live settings that the preset was built from. `update()` compares
        // them with the preset's own tree, copies what differs and returns whether anything did.
        VL::Test::TreePtr controls = VL::Test::makeProductTree();
        EG_Preset preset(controls.get(), nullptr);
        preset.setName(QStringLiteral("p"));
        preset.setModified(false);
        // The preset starts out equal to its controls, so there is nothing to take over and the
        // flag stays clear.
        EXPECT_FALSE(preset.update());
        EXPECT_FALSE(preset.isModified());

        VL::Test::setDouble(*VL::Test::group(*controls, 2), "Edge fuzziness", 0.3);
        EXPECT_TRUE(preset.update());
        EXPECT_TRUE(preset.isModified());
        EXPECT_EQ(
            VL::Test::valueOf(*VL::Test::group(*preset.settings(), 2), "Edge fuzziness"), 0.3);
        // The update above has already brought both trees level, so a further capture finds no
        // difference.
        EXPECT_FALSE(preset.captureSettings()); // equal again
    }

    /// Appends `count` nested elements `tag` to `parent`; the innermost one (or `parent`).
    QDomNode appendNested(QDomDocument& document, QDomNode parent, const QString& tag, int count)
    {
        // `appendChild` returns the node just added, so each pass goes one level deeper. A count
        // of zero or less adds nothing and gives back `parent` itself.
        for (int i = 0; i < count; ++i)
            parent = parent.appendChild(document.createElement(tag));
        return parent;
    }

    // Each walker builds a document whose only telling value lies at `level`, reads it from the
    // root and reports whether the value arrived. Every builder takes its own fixed elements off
    // the count, so that a level means the same depth in all three.
    TEST(GenericPresetTest, DocumentWalkersReadNoDeeperThanTheLimitWhateverBuiltTheDocument)
    {
        // Documents built in memory, not parsed (a parse refuses them): each walker stops by
        // itself at the limit. `level` is that of the deepest content, the root being 1.
        struct Walker {
            const char* label;
            /// Whether the content at `level` was read.
            bool (*readsAt)(int level);
        };
        const Walker walkers[] = {
            { "settings tree",
                [](int level) {
                    // Keyless groups go on reading onto the same node: the curve's skew.
                    QDomDocument document;
                    QDomElement root = document.createElement(QStringLiteral("settings"));
                    document.appendChild(root);
                    QDomNode node = root;
                    // Two groups with key 0 lead to the node that holds the skew: the first
                    // selects the generator and the second a group within it.
                    for (int i = 0; i < 2; ++i) {
                        QDomElement group = document.createElement(QStringLiteral("settings"));
                        group.setAttribute(QStringLiteral("key"), 0);
                        node = node.appendChild(group);
                    }
                    // The root and the two keyed groups take levels 1 to 3, and the skew itself
                    // takes the last. For level 8 that leaves four keyless groups, at levels 4 to
                    // 7, with the skew at 8.
                    node = appendNested(document, node, QStringLiteral("settings"), level - 4);
                    QDomElement skew = GenericPreset::textElement(
                        document, QStringLiteral("parameter"), QStringLiteral("Skew = 0.5"));
                    skew.setAttribute(QStringLiteral("key"), 4);
                    node.appendChild(skew);
                    VL::Test::TreePtr tree = VL::Test::makeProductTree();
                    GenericPreset::readSettingsXml(root, tree.get());
                    Settings* generator = VL::Test::group(*tree, 0);
                    // When the walk stops early the tree keeps its starting value, which must
                    // differ from 0.5 for the test to tell the two apart. The exact comparison is
                    // sound because 0.5 has an exact binary form.
                    return VL::Test::valueOf(*VL::Test::group(*generator, 0, 0), "Skew") == 0.5;
                } },
            { "panel preset",
                [](int level) {
                    // Each preset read in place of its parent.
                    QDomDocument document(QStringLiteral("VANTOREL_PRESET"));
                    // The document node is not counted as a level. For level 8 there are seven
                    // nested presets, at levels 1 to 7, and the name element sits at 8.
                    QDomNode inner
                        = appendNested(document, document, QStringLiteral("preset"), level - 1);
                    inner.appendChild(GenericPreset::textElement(
                        document, QStringLiteral("name"), QStringLiteral("deep")));
                    SettingsPreset preset(nullptr, nullptr);
                    preset.readElement(document.documentElement());
                    return preset.name() == u"deep";
                } },
            { "gallery",
                [](int level) {
                    QDomDocument document(QStringLiteral("VANTOREL_PRESET"));
                    QDomNode inner = appendNested(document, document, QStringLiteral("gallery"), 1);
                    // The gallery is level 1, so level 8 needs six `a` elements, at levels 2 to 7,
                    // to bring the name to 8.
                    appendNested(document, inner, QStringLiteral("a"), level - 2)
                        .appendChild(GenericPreset::textElement(
                            document, QStringLiteral("name"), QStringLiteral("deep")));
                    EffectModel model(nullptr);
                    EG_Effect gallery(&model);
                    gallery.readElement(document.documentElement());
                    return gallery.name() == u"deep";
                } },
        };
        struct Depth {
            int level;
            bool read;
        };
        // Five thousand levels would not overflow the stack unguarded, but their content
        // would be read.
        const Depth depths[] = { { 8, true }, { 64, true }, { 65, false }, { 5000, false } };
        for (const Walker& walker : walkers) {
            SCOPED_TRACE(walker.label);
            for (const Depth& depth : depths) {
                SCOPED_TRACE(depth.level);
                EXPECT_EQ(walker.readsAt(depth.level), depth.read);
            }
        }
    }

} // namespace
} // namespace VL
