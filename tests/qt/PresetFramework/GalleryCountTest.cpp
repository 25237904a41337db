// The count in a gallery's display text as a list of galleries shows it: a view reads a row's
// text when the row arrives and again only when the model says it changed, so every change of
// a gallery's presets must reach the gallery model as a change of that row.

#include "EffectModel.h"

#include "EG_Effect.h"
#include "PresetInfoAnswers.h"
#include "PresetModelTestSupport.h"
#include "PresetTestSupport.h"
#include "ScriptedAsker.h"

#include <QAbstractItemModelTester>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace VL {
namespace gallery_count_test {

    using VL::Test::addNamed;
    using VL::Test::ScriptedAsker;

    /// The display texts of a model's rows as a view keeps them: read when rows arrive or the
    /// model is reset, read again only for rows the model reports changed.
    class ShownTexts : public QObject {
    public:
        // The model is not owned and has to outlive the reader's use of it. The texts are read
        // once here, and after that just the signals bring updates.
        explicit ShownTexts(QAbstractItemModel* model)
            : m_model(model)
        {
            readAll();
            connect(model, &QAbstractItemModel::modelReset, this, &ShownTexts::readAll);
            connect(model, &QAbstractItemModel::layoutChanged, this, &ShownTexts::readAll);
            connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) {
                    // Rows are inserted in ascending order, so each text lands at its final place.
                    // For rows 2 to 3, row 2 goes in first and then row 3 behind it.
                    for (int row = first; row <= last; ++row)
                        m_texts.insert(row, textOf(row));
                });
            connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    m_texts.remove(first, last - first + 1);
                });
            connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                    // The texts are carried along and not read again, as a view would do. A count
                    // that was out of date before the move stays visible as an error.
                    const QStringList moved = m_texts.mid(first, last - first + 1);
                    m_texts.remove(first, moved.size());
                    // Qt gives the destination in the numbering from before the move. Moving row 0
                    // down by one reports 2, and with one row taken out the place is 2 - 1 = 1. A
                    // move upwards needs no correction.
                    const int at = to > last ? to - int(moved.size()) : to;
                    for (qsizetype i = 0; i < moved.size(); ++i)
                        m_texts.insert(at + i, moved.at(i));
                });
            connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles) {
                    // In Qt an empty role list means that all roles may have changed, so it must
                    // not be skipped.
                    if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole))
                        return;
                    for (int row = top.row(); row <= bottom.row(); ++row)
                        m_texts[row] = textOf(row);
                });
        }

        const QStringList& texts() const { return m_texts; }

    private:
        QString textOf(int row) const
        {
            return m_model->data(m_model->index(row, 0), Qt::DisplayRole).toString();
        }
        void readAll()
        {
            m_texts.clear();
            for (int row = 0; row < m_model->rowCount(); ++row)
                m_texts << textOf(row);
        }

        // A plain pointer to the model under test, kept for reading texts when signals arrive.
        QAbstractItemModel* m_model;
        QStringList m_texts;
    };

    class GalleryCountTest : public VL::Test::GalleryFolderTest {
    protected:
        /// Watches the gallery model and the lists of its galleries, also those added later.
        void watch(EffectModel& galleries)
        {
            // The testers check the model's signals and indexes while it changes. In this mode
            // they report problems as warnings and do not abort the program.
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                &galleries, QAbstractItemModelTester::FailureReportingMode::Warning));
            const auto watchList = [this](GenericPreset* gallery) {
                m_testers.push_back(
                    std::make_unique<QAbstractItemModelTester>(gallery->childModel(),
                        QAbstractItemModelTester::FailureReportingMode::Warning));
            };
            for (int row = 0; row < galleries.rowCount(); ++row)
                watchList(galleries.preset(row));
            // The model is also the context object, so the connection ends with it. Without this,
            // the lists of galleries created or imported during a case would go unchecked.
            QObject::connect(&galleries, &GenericPresetModel::presetAdded, &galleries, watchList);
        }

        /// A gallery holding the named presets.
        static GenericPreset* galleryWith(EffectModel& galleries, const QString& name, int count)
        {
            GenericPreset* gallery = addGallery(galleries, name);
            EXPECT_NE(gallery, nullptr);
            // Counting from 1 gives names such as "Animals1" and "Animals2". A null gallery skips
            // the loop, since a function that returns a value cannot use the fatal assertions.
            for (int i = 1; gallery && i <= count; ++i)
                EXPECT_TRUE(addNamed(*gallery->childModel(), name + QString::number(i)));
            return gallery;
        }

        // Kept in the fixture so that they last through a case. The test empties the list itself
        // before the case's models are destroyed.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    };

    TEST_F(GalleryCountTest, TheShownCountFollowsEveryChangeOfAGallerysPresets)
    {
        // A gallery file to import: its presets come with it.
        const QString importFolder = QDir(VL::Test::testHome()).filePath(QStringLiteral("in"));
        ASSERT_TRUE(QDir().mkpath(importFolder));
        const QString imported = QDir(importFolder).filePath(QStringLiteral("Fish.ffx"));
        // The file holds two presets, so the gallery should read "Fish (2)" after the import and
        // "Fish (3)" once "pike" is added.
        VL::Test::writeAll(imported,
            "<gallery><name>Fish</name><preset><name>cod</name></preset>"
            "<preset><name>eel</name></preset></gallery>");

        // `change` gets a fresh model with "Animals (2)" and "Birds (1)". If an ASSERT fails
        // inside it, it returns early and the comparison of the texts still runs.
        struct Case {
            const char* what;
            std::function<void(EffectModel&, ScriptedAsker&)> change;
            /// The texts shown afterwards, one line each.
            const char* shown;
        };
        // These two go by row at the time of the call, so they fit just while "Animals" is row 0
        // and "Birds" row 1. The reordering case therefore fetches its gallery by its new row.
        const auto animals = [](EffectModel& m) { return m.preset(0)->childModel(); };
        const auto birds = [](EffectModel& m) { return m.preset(1)->childModel(); };
        const Case cases[] = {
            { "a preset added",
                [&](EffectModel& m, ScriptedAsker&) {
                    ASSERT_TRUE(addNamed(*animals(m), QStringLiteral("lynx")));
                },
                "Animals (3)\nBirds (1)" },
            { "a preset removed",
                [&](EffectModel& m, ScriptedAsker&) {
                    ASSERT_NE(animals(m)->removePreset(0), nullptr);
                },
                "Animals (1)\nBirds (1)" },
            { "a preset moved to another gallery, as a drop moves it",
                [&](EffectModel& m, ScriptedAsker&) {
                    // The copy goes in before the original is taken out, so both galleries change
                    // and both rows must be reported: 1 becomes 2, and 2 becomes 1.
                    ASSERT_TRUE(birds(m)->addCopy(animals(m)->preset(1), true));
                    ASSERT_NE(animals(m)->removePreset(1), nullptr);
                },
                "Animals (1)\nBirds (2)" },
            { "a preset moved inside its gallery",
                [&](EffectModel& m, ScriptedAsker&) { animals(m)->moveDown(0, 1); },
                "Animals (2)\nBirds (1)" },
            { "the galleries reordered, then one changed",
                [&](EffectModel& m, ScriptedAsker&) {
                    m.moveDown(0, 1);
                    // "Animals" is now row 1. A change reported for the row it had before the move
                    // would refresh "Birds" and leave "Animals (2)" on show.
                    ASSERT_TRUE(addNamed(*m.preset(1)->childModel(), QStringLiteral("lynx")));
                },
                "Birds (1)\nAnimals (3)" },
            { "a gallery's list emptied",
                [&](EffectModel& m, ScriptedAsker&) { birds(m)->clear(); },
                "Animals (2)\nBirds (0)" },
            { "a gallery read again",
                [&](EffectModel& m, ScriptedAsker&) {
                    // Reading replaces the old preset instead of adding to it, so the count goes
                    // from 1 to 3 and not to 4.
                    ASSERT_TRUE(VL::Test::loadBytes(*m.preset(1),
                        "<gallery><name>Birds</name><preset><name>owl</name></preset>"
                        "<preset><name>jay</name></preset><preset><name>tit</name></preset>"
                        "</gallery>"));
                },
                "Animals (2)\nBirds (3)" },
            { "a new gallery given one preset",
                [&](EffectModel& m, ScriptedAsker& asker) {
                    // The answer is queued first, because createWithDialog() waits for its dialog
                    // before it returns.
                    asker.answerDialog(VL::Test::typeInto(QStringLiteral("Wild")));
                    GenericPreset* wild
                        = m.createWithDialog(QStringLiteral("Add gallery"), true, nullptr);
                    ASSERT_NE(wild, nullptr);
                    // A gallery that arrived after the texts were first read must be followed too,
                    // from "Wild (0)" to "Wild (1)".
                    ASSERT_TRUE(addNamed(*wild->childModel(), QStringLiteral("boar")));
                },
                "Animals (2)\nBirds (1)\nWild (1)" },
            { "a gallery imported, then given a preset",
                [&](EffectModel& m, ScriptedAsker& asker) {
                    asker.answerFile(imported);
                    ASSERT_TRUE(m.importPreset(
                        QStringLiteral("Import gallery"), QStringLiteral("(*.ffx)"), nullptr));
                    // The imported gallery comes after the two existing ones, at row 2.
                    ASSERT_TRUE(addNamed(*m.preset(2)->childModel(), QStringLiteral("pike")));
                },
                "Animals (2)\nBirds (1)\nFish (3)" },
            { "a removed gallery's presets cleared with it",
                [&](EffectModel& m, ScriptedAsker&) { ASSERT_NE(m.removePreset(0), nullptr); },
                "Birds (1)" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case begins with an empty folder and a new model, so galleries from the
            // previous case cannot appear in the list.
            emptyFolder();
            EffectModel galleries(nullptr);
            galleryWith(galleries, QStringLiteral("Animals"), 2);
            galleryWith(galleries, QStringLiteral("Birds"), 1);
            watch(galleries);
            ShownTexts shown(&galleries);
            // Fatal, because the expected texts of the cases make sense only from this starting
            // point.
            ASSERT_EQ(shown.texts().join(u'\n').toStdString(), "Animals (2)\nBirds (1)");
            {
                // The asker lives just as long as the change, so an answer left unused cannot
                // reach the next case.
                ScriptedAsker asker;
                c.change(galleries, asker);
            }
            // This fails if the model did not report a change, even when its data is right.
            EXPECT_EQ(shown.texts().join(u'\n').toStdString(), c.shown);
            // What the model answers now is what was shown.
            EXPECT_EQ(ShownTexts(&galleries).texts().join(u'\n').toStdString(), c.shown);
            // The testers are dropped here while `galleries` still exists, because the fixture
            // would otherwise keep them into the next case.
            m_testers.clear();
        }
    }

} // namespace
} // namespace VL
