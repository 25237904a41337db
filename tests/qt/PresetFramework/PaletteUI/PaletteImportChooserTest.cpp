// The palette import's file chooser as Qt reads its filter: each entry offers the palette
// files of a folder, whatever the letter case of their extensions, and the file chosen is read
// or refused with a message naming it.

#include "PaletteOptions.h"

#include "PaletteUITestSupport.h"

#include "PaletteTestSupport.h"
#include "PaletteToolbar.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QToolButton>

namespace VL {
namespace palette_import_chooser_test {

    using VL::Test::PanelHost;
    using VL::Test::ScriptedAsker;

    /// The files of `folder` that Qt's own file dialog lists under each entry of `filter`.
    QList<QStringList> listedPerEntry(const QString& filter, const QString& folder)
    {
        // The dialog is never shown; it only serves to run Qt's own filter parsing and file
        // listing. The native dialog has to be turned off before the lookup below, because only
        // Qt's own one is built on a QFileSystemModel child.
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(filter);
        dialog.setDirectory(folder);
        auto* files = dialog.findChild<QFileSystemModel*>();
        EXPECT_NE(files, nullptr);
        QList<QStringList> listed;
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and the empty list is returned. The caller checks for that before using the first
        // entry.
        if (!files)
            return listed;
        // Reads the files the model holds for the folder at this moment. The root index is looked
        // up afresh on each call because the model fills in the background, and folders are
        // skipped because name filters do not hide them.
        const auto visible = [&] {
            QStringList names;
            const QModelIndex root = files->index(folder);
            for (int row = 0; row < files->rowCount(root); ++row) {
                const QModelIndex entry = files->index(row, 0, root);
                if (!files->isDir(entry))
                    names << files->fileName(entry);
            }
            // Sorted by character code to match QDir::Name below: "OWN2.PLT" comes before
            // "Own.plt", as 'W' (87) is less than 'w' (119).
            names.sort();
            return names;
        };
        // nameFilters() is the filter split at each ";;". Selecting an entry also puts its
        // patterns into the model, which is where the expected list takes them from.
        for (const QString& entry : dialog.nameFilters()) {
            dialog.selectNameFilter(entry);
            // The same patterns through QDir, whose matching ignores case as the dialog's does.
            const QStringList expected
                = QDir(folder).entryList(files->nameFilters(), QDir::Files, QDir::Name);
            // The dialog gathers the folder on a thread of its own.
            (void)QTest::qWaitFor([&] { return visible() == expected; }); // checked below
            // Compared as joined text, so a failure prints both lists of names in full.
            EXPECT_EQ(visible().join(u' ').toStdString(), expected.join(u' ').toStdString())
                << entry.toStdString();
            listed << expected;
        }
        return listed;
    }

    // Gives each test a folder with eleven files: nine with a palette extension in mixed letter
    // case and two that no entry may list.
    class PaletteImportChooserTest : public VL::Test::PaletteFixture {
    protected:
        void SetUp() override
        {
            // Leftovers go first, since QFile::copy refuses to overwrite an existing file and the
            // ASSERT on it would then fail.
            QDir(m_folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(m_folder));
            const QDir samples(VL::Test::samplesFolder());
            const QDir folder(m_folder);
            // Each sample is copied once under its own name and once with an upper-case extension
            // or under a new upper-case name. The contents are the same, so a difference in
            // reading can only come from the name.
            for (const auto& [sample, copy] : { std::pair { "Named.aco", "Named.aco" },
                     { "Named.aco", "SWATCH.ACO" }, { "Fjord.gpl", "Fjord.gpl" },
                     { "Fjord.gpl", "Gimp.GPL" }, { "Unix.PspPalette", "Unix.PspPalette" },
                     { "Windows.PspPalette", "WINDOWS.PSPPALETTE" } })
                ASSERT_TRUE(QFile::copy(
                    samples.filePath(QLatin1String(sample)), folder.filePath(QLatin1String(copy))));
            const QByteArray own = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<palette>"
                                   "<name>Own</name><color><name>Red</name>"
                                   "<value>rgb = (255,0,0,255)</value></color></palette>";
            VL::Test::writeAll(folder.filePath(QStringLiteral("Own.plt")), own);
            VL::Test::writeAll(folder.filePath(QStringLiteral("OWN2.PLT")), own);
            // A matching extension over contents that are no swatch file: offered by the chooser,
            // refused by the import.
            VL::Test::writeAll(folder.filePath(QStringLiteral("Broken.ACO")), "not a swatch file");
            // The next two must not be listed: one merely mentions the extensions in its text, the
            // other has ".gpl" in its name but not at the end.
            VL::Test::writeAll(folder.filePath(QStringLiteral("notes.txt")), "plt aco gpl");
            VL::Test::writeAll(folder.filePath(QStringLiteral("Fjord.gpl.bak")), "old");
        }

        /// Clicks the panel's import button with `path` as the chooser's answer; the filter
        /// the chooser was given.
        QString importThroughPanel(PanelHost& host, ScriptedAsker& asker, const QString& path)
        {
            // The answer is queued before the click, because the click runs the whole import,
            // chooser included, before it returns.
            asker.answerFile(path);
            host.panel->toolbar()->importButton()->click();
            return asker.fileQuestions.isEmpty() ? QString() : asker.fileQuestions.last().filter;
        }

        QString path(const char* name) const
        {
            return QDir(m_folder).filePath(QLatin1String(name));
        }

        QString m_folder = QDir(VL::Test::testHome()).filePath(QStringLiteral("palette files"));
    };

    TEST_F(PaletteImportChooserTest, UpperCaseExtensionsAreOfferedAndReadOrNamedInAMessage)
    {
        PanelHost host(&palettes, false);
        ASSERT_TRUE(host.start());
        QString filter;
        {
            // An empty path stands for a cancelled chooser: only the filter is wanted here. The
            // block ends this asker before the loop below makes its own.
            ScriptedAsker asker;
            filter = importThroughPanel(host, asker, QString());
        }
        ASSERT_FALSE(filter.isEmpty());
        const QList<QStringList> listed = listedPerEntry(filter, m_folder);
        QStringList entries;
        for (const QStringList& names : listed)
            entries << names.join(u' ');
        // One line per filter entry. The first holds nine names, and the other four share them out
        // without overlap: 2 + 3 + 2 + 2 = 9. "notes.txt" and "Fjord.gpl.bak" appear nowhere.
        EXPECT_EQ(entries.join(u'\n').toStdString(),
            "Broken.ACO Fjord.gpl Gimp.GPL Named.aco OWN2.PLT Own.plt SWATCH.ACO Unix.PspPalette "
            "WINDOWS.PSPPALETTE\n"
            "OWN2.PLT Own.plt\n"
            "Broken.ACO Named.aco SWATCH.ACO\n"
            "Unix.PspPalette WINDOWS.PSPPALETTE\n"
            "Fjord.gpl Gimp.GPL");

        // What the first entry offers is read, or refused with a message that names it.
        struct Case {
            const char* file;
            // Whether the import takes the file; if not, one message naming it is expected.
            bool read;
        };
        const Case cases[] = {
            { "SWATCH.ACO", true },
            { "Gimp.GPL", true },
            { "WINDOWS.PSPPALETTE", true },
            { "OWN2.PLT", true },
            { "Broken.ACO", false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            ASSERT_FALSE(listed.isEmpty());
            EXPECT_TRUE(listed.first().contains(QLatin1String(c.file))) << "not offered";
            // Emptied for each case, so the row count below is exactly what this import added: 1
            // or 0.
            palettes.clear();
            ScriptedAsker asker;
            // An answer is queued only where a message is due; a file that is read must ask
            // nothing.
            if (!c.read)
                asker.answer(QMessageBox::Ok);
            importThroughPanel(host, asker, path(c.file));
            // Must stop on failure, since the next lines take the preset at row 0.
            ASSERT_EQ(palettes.rowCount(), c.read ? 1 : 0);
            if (c.read) {
                auto* palette = static_cast<PalettePreset*>(palettes.preset(0));
                EXPECT_TRUE(palette->isValid());
                EXPECT_GT(palette->colorModel()->rowCount(), 0);
                EXPECT_TRUE(asker.questions.isEmpty());
                continue;
            }
            ASSERT_EQ(asker.questions.size(), 1);
            EXPECT_EQ(asker.questions[0].title, QStringLiteral("Palette import error"));
            EXPECT_TRUE(asker.questions[0].text.contains(QLatin1String(c.file)))
                << asker.questions[0].text.toStdString();
            // Refusing a file must not alter it on disk.
            EXPECT_EQ(VL::Test::readAll(path(c.file)), QByteArray("not a swatch file"))
                << "the refused file is left as it is";
        }
    }

} // namespace
} // namespace VL
