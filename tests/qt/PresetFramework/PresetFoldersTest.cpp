// Preset folders: loading the gallery folder, installing the built-ins, saving by row,
// deleting removed files, renamed files and importing one file; the built-ins shown read-only
// in place of a folder that cannot be used, damaged files named and left alone, nothing
// renamed or rewritten unasked, and names too long for a file refused where they are typed.

#include "GenericPresetModel.h"

#include "EffectModel.h"
#include "PresetInfoAnswers.h"
#include "PresetModel.h"
#include "PresetModelTestSupport.h"
#include "PresetTestSupport.h"
#include "ScriptedAsker.h"
#include "SmallDisk.h"
#include "SpecialFiles.h"
#include "TestPaths.h"
#include "VLPresetManager.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QResource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>

#include <unistd.h>

namespace VL {
namespace preset_folders_test {

    using VL::Test::namesOf;
    using VL::Test::readAll;
    using VL::Test::ScriptedAsker;
    using VL::Test::typeInto;
    using VL::Test::writeAll;

    /// The program's built-in galleries in their stored order.
    const QStringList kBuiltInNames { "Abstractions", "Lines&Stripes", "Cubism", "Fire&Smoke",
        "Close-up", "Wallpapers&Patterns", "Miscellaneous", "Animals", "Flowers&Plants", "Items",
        "Outlined sketches", "Logos&Emblems", "Aliens" };

    /// Every entry below the folder, hidden ones included, with the bytes of each file
    /// (folders map to "<folder>"), so that any rename or rewrite shows.
    std::map<QString, QByteArray> snapshot(const QString& folder)
    {
        // Entries are keyed by file name in a sorted map, so two snapshots compare with one ==,
        // whatever order the disk lists them in. The listing does not descend: a nested folder is
        // recorded by its name and the "<folder>" marker, and what lies inside it is not compared.
        std::map<QString, QByteArray> entries;
        const QDir dir(folder);
        for (const QFileInfo& info :
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            entries[info.fileName()]
                = info.isDir() ? QByteArray("<folder>") : readAll(info.absoluteFilePath());
        }
        return entries;
    }

    /// Permissions do not stop root: cases that rely on them are skipped when root runs them.
    bool runsAsRoot() { return geteuid() == 0; }

    /// A gallery document; `number` -1 writes none.
    QByteArray galleryFile(const QString& name, int number, const QStringList& presets = {})
    {
        // The document is put together as plain text without XML escaping, so a name or preset
        // with "&" or "<" would give a file that does not parse. Callers pass names free of these
        // characters.
        QByteArray bytes
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE VANTOREL_PRESET>\n"
              "<gallery version=\"1.0\"";
        // Zero is a real position, the first one, so the attribute is left out only for negative
        // numbers.
        if (number >= 0)
            bytes += " number=\"" + QByteArray::number(number) + '"';
        bytes += "><name>" + name.toUtf8() + "</name><author/><description/>";
        // The presets carry no number of their own here, so their order in the file is what a
        // reader has to go by.
        for (const QString& preset : presets)
            bytes += "<preset><name>" + preset.toUtf8() + "</name></preset>";
        return bytes + "</gallery>\n";
    }

    /// The root's "number" of a preset file; -1 without one, -2 without a readable file.
    int storedNumber(const QString& path)
    {
        // The file is parsed directly instead of through a model, so the result shows what was
        // stored and not what a load makes of it. Text in the attribute that is no number would
        // read as 0, as toInt() gives 0 when it fails.
        QDomDocument document;
        if (!document.setContent(readAll(path)))
            return -2;
        const QDomElement root = document.documentElement();
        return root.hasAttribute(QStringLiteral("number"))
            ? root.attribute(QStringLiteral("number")).toInt()
            : -1;
    }

    /// The galleries the program carries, as its resource folder lists them.
    QStringList programBuiltIns()
    {
        // The list comes sorted by file name, not by gallery number. The tests compare it with the
        // folder's files; the stored order is checked against kBuiltInNames or a list written out.
        return QDir(VLPresetManager::resourceFolder(1))
            .entryList({ QStringLiteral("*.ffx") }, QDir::Files, QDir::Name);
    }

    /// Three test galleries under ":/presets/galleries/" for as long as it lives.
    class TestBuiltIns {
    public:
        // The constructor can only EXPECT: googletest's ASSERT macros return from the function,
        // which a constructor does not allow. The result is kept in m_registered for the
        // destructor.
        TestBuiltIns()
        {
            m_registered = QResource::registerResource(QStringLiteral(VL_TEST_BUILTINS_RCC));
            EXPECT_TRUE(m_registered) << VL_TEST_BUILTINS_RCC;
        }
        // Unregistering takes the three galleries out of the resource folder again. Left in, they
        // would be counted among the built-ins by later tests in the same program, such as the one
        // that expects exactly thirteen. In the tests the object is declared before the model, so
        // it also outlives the model that reads from it.
        ~TestBuiltIns()
        {
            if (m_registered)
                QResource::unregisterResource(QStringLiteral(VL_TEST_BUILTINS_RCC));
        }
        // A copy would unregister the same resource a second time when it is destroyed, so copying
        // is ruled out.
        TestBuiltIns(const TestBuiltIns&) = delete;
        TestBuiltIns& operator=(const TestBuiltIns&) = delete;

        /// In the order of their numbers.
        static QStringList names() { return { "Test Harbour", "Test Dunes", "Test Meadow" }; }

    private:
        // Stays false when registering failed, and the destructor then leaves the resource system
        // alone.
        bool m_registered = false;
    };

    using PresetFoldersTest = VL::Test::GalleryFolderTest;

    // The expected files are read from the program's resources at run time and only their count
    // and order are written out here, so a built-in whose content changes needs no edit, while one
    // added or renamed does.
    TEST_F(PresetFoldersTest, AnEmptyFolderReceivesTheProgramsGalleriesByteForByte)
    {
        const QStringList builtIns = programBuiltIns();
        EffectModel model(nullptr);
        QStringList listed;
        model.builtInFileNames(listed);
        // programBuiltIns() is sorted by name, so the model's own list is brought into the same
        // order; only the set of names is compared here.
        listed.sort();
        EXPECT_EQ(listed, builtIns);

        // The tester is attached before load(), so it follows the signals of the load and of the
        // later clear(). In Warning mode it reports a broken model contract through qWarning
        // instead of ending the program.
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.load();
        EXPECT_EQ(filesInFolder(), builtIns);
        for (const QString& name : builtIns) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(readAll(file(name)), readAll(VLPresetManager::resourceFolder(1) + name));
        }
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("default"))));
        // The thirteen galleries the program carries, listed in their stored order.
        EXPECT_EQ(builtIns.size(), 13);
        // By name "Aliens" would stand second, right after "Abstractions"; it is expected last, so
        // this list can only come from the numbers stored in the files.
        EXPECT_EQ(namesOf(model),
            QStringList({ "Abstractions", "Lines&Stripes", "Cubism", "Fire&Smoke", "Close-up",
                "Wallpapers&Patterns", "Miscellaneous", "Animals", "Flowers&Plants", "Items",
                "Outlined sketches", "Logos&Emblems", "Aliens" }));
        // Filling an empty folder does not count as a change by the user, so nothing waits to be
        // saved afterwards.
        EXPECT_FALSE(model.isModified());
        model.clear();
        EXPECT_EQ(model.rowCount(), 0);
    }

    // The three test galleries are installed together with the program's own, so the checks pick
    // them out by their "Test " prefix. Their expected order, Harbour, Dunes, Meadow, is not
    // alphabetical and so has to come from their numbers.
    TEST_F(PresetFoldersTest, BuiltInsAreListedByTheirNumbers)
    {
        TestBuiltIns builtIns;
        EffectModel model(nullptr);
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.load();
        // Collected in row order, so comparing this list with names() checks the order of the
        // three among themselves, wherever the program's galleries fall between them.
        QStringList ours;
        for (const QString& name : namesOf(model)) {
            if (name.startsWith(QLatin1String("Test ")))
                ours << name;
        }
        EXPECT_EQ(ours, TestBuiltIns::names());
        for (const QString& name : TestBuiltIns::names()) {
            SCOPED_TRACE(name.toStdString());
            const QString fileName = name + QStringLiteral(".ffx");
            EXPECT_EQ(
                readAll(file(fileName)), readAll(VLPresetManager::resourceFolder(1) + fileName));
        }
        // The "(2)" belongs to the display text alone: indexOfName() finds the row by the bare
        // name, and namesOf() above gave the name without it.
        const int harbour = model.indexOfName(QStringLiteral("Test Harbour"));
        EXPECT_EQ(model.data(model.index(harbour, 0), Qt::DisplayRole).toString(),
            QStringLiteral("Test Harbour (2)"));
        EXPECT_FALSE(model.isModified());
    }

    // One gallery of the user's is enough for the folder not to count as a first run. The file is
    // written before load(), since the load is what decides whether built-ins are copied.
    TEST_F(PresetFoldersTest, AUserGalleryAloneGetsNoBuiltIns)
    {
        TestBuiltIns builtIns;
        writeAll(file(QStringLiteral("Mine.ffx")), galleryFile(QStringLiteral("Mine"), 0));
        EffectModel model(nullptr);
        model.load();
        EXPECT_EQ(namesOf(model), QStringList({ "Mine" }));
        EXPECT_EQ(filesInFolder(), QStringList({ "Mine.ffx" }));
    }

    TEST_F(PresetFoldersTest, BuiltInsAFirstRunCouldNotCopyArriveOnALaterRun)
    {
        // A first run copies two built-ins and no more (folders stand where the others belong,
        // as a full disk refuses them); the user then removes one of the two.
        const QStringList builtIns = programBuiltIns();
        // Two built-ins are copied at first and the others refused. With more than three in all,
        // at least two are refused, so the later run really has several to catch up on.
        ASSERT_GT(builtIns.size(), 3);
        const QStringList copiedFirst = builtIns.mid(0, 2);
        const QStringList refusedFirst = builtIns.mid(2);
        // A folder named like the built-in's file makes writing that file fail, and the folder
        // does not show among the files that filesInFolder() returns. With thirteen built-ins,
        // eleven such folders stand in the way.
        for (const QString& name : refusedFirst)
            ASSERT_TRUE(QDir().mkpath(file(name)));
        // One start of the program: what happens before it, the files expected after its load, and
        // whether that load must report that built-ins could not be copied.
        struct Run {
            const char* name;
            std::function<void()> before;
            QStringList files;
            bool reportsTheFolder;
        };
        // Everything except the built-in the user removes: twelve of thirteen. Its absence from
        // the last two runs is what tells a built-in still owed from one the user does not want.
        QStringList kept = builtIns;
        kept.removeOne(copiedFirst.at(0));
        // The rows depend on their order. The folder is not emptied between them, so each run
        // starts from the files, blocking folders and pending list the one before it left.
        const Run runs[] = {
            { "the first run copies what fits and says so", [] {}, copiedFirst, true },
            { "a run with the disk still full copies nothing more and says so again",
                [&] {
                    // This is a session of its own: it loads, removes and saves, and its model is
                    // gone before the loop loads again. The ASSERT in here leaves only the lambda,
                    // not the test.
                    EffectModel model(nullptr);
                    model.load();
                    // removeCurrent() acts on the current row, so the gallery is made current
                    // first. The list shows the file name without its ".ffx", hence
                    // completeBaseName().
                    model.setCurrent(
                        model.indexOfName(QFileInfo(copiedFirst.at(0)).completeBaseName()), false);
                    ASSERT_NE(model.removeCurrent(), nullptr);
                    // Removing only marks the gallery; its file is deleted by this save. Without
                    // it the next load would list the gallery again.
                    model.save();
                },
                copiedFirst.mid(1), true },
            { "a run with room copies the rest, not the one removed",
                [&] {
                    // Taking the folders away plays the part of a disk that has room again. The
                    // file the user removed had no folder in its place, so nothing on disk but the
                    // program's own record keeps it from being copied now.
                    for (const QString& name : refusedFirst)
                        ASSERT_TRUE(QDir(file(name)).removeRecursively());
                },
                kept, false },
            { "the next run has nothing to copy", [] {}, kept, false },
        };
        for (const Run& run : runs) {
            SCOPED_TRACE(run.name);
            run.before();
            EffectModel model(nullptr);
            model.load();
            // Sorted on a copy, so that the expected list has the name order in which
            // filesInFolder() is compared.
            QStringList files = run.files;
            files.sort();
            EXPECT_EQ(filesInFolder(), files);
            EXPECT_EQ(model.rowCount(), files.size());
            EXPECT_FALSE(model.isReadOnly());
            const GenericPresetModel::LoadReport report = model.takeLoadReport();
            // Comparing the match with the flag checks both directions: the message has to be
            // there on the first two runs and must not be on the last two.
            EXPECT_EQ(report.folderProblem.startsWith(
                          QLatin1String("the built-in presets cannot be copied into it")),
                run.reportsTheFolder)
                << report.folderProblem.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral(".builtins-pending"))))
            << "the list goes once every built-in is there";
    }

    /// The names the folder's pending list holds.
    QStringList pendingNames(const QString& path)
    {
        // The list is UTF-8 text with one file name per line. Skipping empty parts drops the piece
        // after a closing line break, so "A.ffx\nB.ffx\n" gives two names and not three.
        return QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The first model works on the small disk inside its own block and is destroyed before the
    // disk grows; a second model then stands for the later run. A built-in must at each point be
    // either whole under its name or absent and recorded as owed.
    TEST_F(PresetFoldersTest, ANearlyFullDiskNeverGetsATruncatedBuiltInAndALaterRunCopiesTheRest)
    {
        // 48 KB take the pending list and a built-in or two of the thirteen (about 22 KB
        // each): the copy the disk cuts short must not reach its name.
        const QStringList builtIns = programBuiltIns();
        const QString resources = VLPresetManager::resourceFolder(1);
        const QString pending = file(QStringLiteral(".builtins-pending"));
        // The small disk takes the place of the galleries folder itself, so the model's ordinary
        // load runs into its limit. Where such a disk cannot be set up, the test is skipped with
        // the reason instead of passing on a roomy one.
        VL::Test::SmallDisk disk(m_folder, 48 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        {
            EffectModel model(nullptr);
            model.load();
            // The pending list does not appear here: its name starts with a dot, and
            // filesInFolder() leaves hidden files out.
            const QStringList files = filesInFolder();
            // Were every built-in copied, the checks below would have nothing missing to look for
            // and would pass without testing anything.
            ASSERT_LT(files.size(), builtIns.size()) << "the disk took every built-in";
            for (const QString& name : files) {
                SCOPED_TRACE(name.toStdString());
                EXPECT_EQ(readAll(file(name)), readAll(resources + name)) << "a copy is whole";
            }
            EXPECT_EQ(model.rowCount(), files.size());
            const GenericPresetModel::LoadReport report = model.takeLoadReport();
            EXPECT_TRUE(
                report.folderProblem.contains(QLatin1String("There is no space left on the disk.")))
                << report.folderProblem.toStdString();
            const QStringList listed = pendingNames(pending);
            // Built-ins that arrived were compared byte for byte above, so the remaining ones are
            // checked here. Each must be named twice: in the message for the user and in the list
            // the next run works from.
            for (const QString& name : builtIns) {
                if (files.contains(name))
                    continue;
                SCOPED_TRACE(name.toStdString());
                EXPECT_TRUE(
                    report.folderProblem.contains(QStringLiteral("\u00ab%1\u00bb").arg(name)))
                    << "the report names every built-in still missing";
                EXPECT_TRUE(listed.contains(name)) << "the list keeps every one still missing";
            }
        }
        // Thirteen files of about 22 KB come to some 290 KB, so 4 MB leaves ample room. The disk
        // is enlarged, not replaced, so the first run's copies and pending list are still on it.
        ASSERT_TRUE(disk.resize(4 * 1024 * 1024));
        EffectModel model(nullptr);
        model.load();
        EXPECT_EQ(filesInFolder(), builtIns);
        // All thirteen are compared again, so a copy from the first run that the second run
        // damaged would show as well.
        for (const QString& name : builtIns) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(readAll(file(name)), readAll(resources + name));
        }
        EXPECT_EQ(namesOf(model), kBuiltInNames);
        EXPECT_TRUE(model.takeLoadReport().folderProblem.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(pending)) << "the list goes once every built-in is there";
    }

    // The disk is filled after the load and the edits, so the save is the only step that meets it
    // full. Afterwards three things must hold: the old files are unchanged, the changes are still
    // held by the model, and the reason stands on each gallery.
    TEST_F(PresetFoldersTest, ASaveOnAFullDiskKeepsTheGalleryAndSaysWhichAndWhy)
    {
        // A one-preset gallery (a few kilobytes, which a buffered write would only try at its
        // close) and a large one, each given a preset when the disk takes no more byte.
        VL::Test::SmallDisk disk(m_folder, 1024 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        QStringList many;
        // 300 presets at about 40 bytes each make this test file roughly 12 KB, against a few
        // hundred bytes for the small one.
        for (int i = 0; i < 300; ++i)
            many << QStringLiteral("Preset %1").arg(i);
        const QByteArray small = galleryFile(QStringLiteral("Small"), 0, { "Only" });
        const QByteArray large = galleryFile(QStringLiteral("Large"), 1, many);
        writeAll(file(QStringLiteral("Small.ffx")), small);
        writeAll(file(QStringLiteral("Large.ffx")), large);
        EffectModel model(nullptr);
        model.load();
        ASSERT_EQ(namesOf(model), QStringList({ "Small", "Large" }));
        // Adding a preset to the child model is what makes its gallery modified; without it save()
        // would have nothing to write for that file.
        for (int row = 0; row < 2; ++row)
            ASSERT_TRUE(
                VL::Test::addNamed(*model.preset(row)->childModel(), QStringLiteral("Added")));
        // The filler's name starts with a dot, so it uses up the space without appearing in
        // filesInFolder().
        ASSERT_TRUE(VL::Test::SmallDisk::fill(file(QStringLiteral(".filler"))));
        model.save();
        for (int row = 0; row < 2; ++row) {
            // The failure is kept on each gallery and not on the model, so one that fails does not
            // hide the reason of another. The text is compared whole: the full path of the file
            // and the cause.
            const GenericPreset* gallery = model.preset(row);
            SCOPED_TRACE(gallery->name().toStdString());
            EXPECT_EQ(gallery->saveFailure(),
                QStringLiteral("\u00ab%1\u00bb: There is no space left on the disk.")
                    .arg(file(gallery->name() + QStringLiteral(".ffx"))));
        }
        EXPECT_TRUE(model.isModified()) << "the changes wait for a save that works";
        // The old bytes survive because new content goes to a temporary file beside the gallery
        // and takes its place only once it is complete. Writing straight into the file would have
        // cut it short by now.
        EXPECT_EQ(readAll(file(QStringLiteral("Small.ffx"))), small);
        EXPECT_EQ(readAll(file(QStringLiteral("Large.ffx"))), large);
        EXPECT_EQ(filesInFolder(), QStringList({ "Large.ffx", "Small.ffx" }))
            << "no temporary file left";

        // With room again the save that waited writes both whole.
        ASSERT_TRUE(QFile::remove(file(QStringLiteral(".filler"))));
        // Enlarging the disk in addition to removing the filler leaves no doubt about space. The
        // same model then saves again without a new edit, which works only if it still counted
        // both galleries as modified.
        ASSERT_TRUE(disk.resize(64 * 1024 * 1024));
        model.save();
        EXPECT_TRUE(model.preset(0)->saveFailure().isEmpty());
        EXPECT_TRUE(model.preset(1)->saveFailure().isEmpty());
        // A fresh model reads from disk, so it shows what was written and not what the saving
        // model holds in memory.
        EffectModel reread(nullptr);
        reread.load();
        ASSERT_EQ(namesOf(reread), QStringList({ "Small", "Large" }));
        EXPECT_EQ(namesOf(*reread.preset(0)->childModel()), QStringList({ "Only", "Added" }));
        // The 300 presets it was written with and the one added: 301 rows.
        EXPECT_EQ(reread.preset(1)->childModel()->rowCount(), many.size() + 1);
    }

    TEST_F(PresetFoldersTest, APendingListThatIsNoRegularFileIsNamedAndLeftAlone)
    {
        // A pipe there hung the window (its open waited for a writer), a link to a device was
        // read for ever. On a first run (an empty folder) and on a later one, each is named
        // with its reason and stays as it is. A hang here is the fault.
        const QString pending = file(QStringLiteral(".builtins-pending"));
        for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
            if (c.kind == VL::Test::SpecialKind::Oversized)
                continue;
            for (const bool firstRun : { true, false }) {
                SCOPED_TRACE(std::string(c.name) + (firstRun ? ", first run" : ", later run"));
                // Each round begins with an empty folder. A special entry left from the round
                // before would block the next one, and a leftover gallery would turn a first run
                // into a later one.
                emptyFolder();
                if (!firstRun)
                    writeAll(
                        file(QStringLiteral("Mine.ffx")), galleryFile(QStringLiteral("Mine"), 0));
                // When the entry cannot be made for this kind, there is nothing to load against,
                // and the round is passed over without a failure.
                if (!VL::Test::makeSpecialUnlessTooLong(pending, c.kind))
                    continue;
                // The entry is compared by a fingerprint and not by its bytes as snapshot() does,
                // because reading a pipe waits for a writer and reading some devices never ends.
                const VL::Test::Fingerprint before = VL::Test::fingerprint(pending);
                EffectModel model(nullptr);
                model.load();
                const GenericPresetModel::LoadReport report = model.takeLoadReport();
                EXPECT_TRUE(report.folderProblem.contains(
                    QStringLiteral("\u00ab%1\u00bb: %2").arg(pending, QString::fromUtf8(c.reason))))
                    << report.folderProblem.toStdString();
                EXPECT_EQ(VL::Test::fingerprint(pending), before);
                // On a first run no built-in is copied at all while the list cannot be kept: with
                // no record of what is owed, a later run could not tell a missing copy from a
                // gallery the user removed. On a later run the user's gallery stays as it was.
                EXPECT_EQ(filesInFolder(), firstRun ? QStringList() : QStringList({ "Mine.ffx" }));
                // A first run shows the built-ins from the program, read-only.
                EXPECT_EQ(namesOf(model), firstRun ? kBuiltInNames : QStringList({ "Mine" }));
            }
        }
    }

    // The file name of a preset, with slashes dropped and case ignored, must be unique within its
    // gallery. The first preset to claim one keeps it, and a later one that clashes is dropped
    // without a report and without marking the gallery as changed.
    TEST_F(PresetFoldersTest, AGalleryOfTwentyThousandPresetsKeepsOnePresetPerName)
    {
        // The presets stand in the file out of their numbers' order; among them, names that
        // give the file name of an earlier preset (another case, slashes), which are refused.
        constexpr int kPresets = 22176;
        QByteArray bytes
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE VANTOREL_PRESET>\n"
              "<gallery version=\"1.0\" number=\"0\"><name>Big</name>";
        int clashes = 0;
        for (int i = 0; i < kPresets; ++i) {
            // 7919 is prime and does not divide 22176, so multiplying by it and taking the
            // remainder gives each number from 0 to 22175 exactly once, in scattered order: 0,
            // 7919, 15838, 1581 and so on.
            const int number = int((qint64(i) * 7919) % kPresets);
            bytes += "<preset number=\"" + QByteArray::number(number) + "\"><name>Preset "
                + QByteArray::number(number) + "</name></preset>";
            if (i % 16 == 5) {
                const QByteArray variant
                    = (i % 32 == 5 ? "PRESET " : "Pre/set\\ ") + QByteArray::number(number);
                // The variant carries the number i, which an ordinary preset has too. If it were
                // let in, the rows checked below would shift by one from there on.
                bytes += "<preset number=\"" + QByteArray::number(i) + "\"><name>" + variant
                    + "</name></preset>";
                ++clashes;
            }
        }
        // It has no number and so comes after all the numbered presets, in row 22176. It also
        // takes the first free name of "Preset 1", which the uniqueName() check below relies on.
        bytes += "<preset><name>preset 1(1)</name></preset></gallery>\n";
        writeAll(file(QStringLiteral("Big.ffx")), bytes);

        EffectModel model(nullptr);
        model.load();
        ASSERT_EQ(namesOf(model), QStringList({ "Big" }));
        EXPECT_TRUE(model.takeLoadReport().isEmpty());
        const GenericPresetModel* presets = model.preset(0)->childModel();
        // Makes sure the clashing presets were really written, as the row count that follows would
        // also hold for a file without any.
        ASSERT_GT(clashes, 1000);
        ASSERT_EQ(presets->rowCount(), kPresets + 1);
        // Row, number and name must agree all the way through. ASSERT stops at the first mismatch;
        // a single shifted row would otherwise be reported again for thousands of rows.
        for (int row = 0; row < kPresets; ++row) {
            const GenericPreset* preset = presets->preset(row);
            ASSERT_EQ(preset->name(), QStringLiteral("Preset %1").arg(row)) << row;
            ASSERT_EQ(preset->number(), row);
        }
        EXPECT_EQ(presets->preset(kPresets)->name(), QStringLiteral("preset 1(1)"));
        // 22175 is the highest number in use, so in another case its name is taken, and the next
        // one, 22176, is free.
        EXPECT_FALSE(presets->isNameUnique(QStringLiteral("pReSeT 22175"), nullptr));
        EXPECT_TRUE(presets->isNameUnique(QStringLiteral("Preset 22176"), nullptr));
        // "PRESET 1" clashes with "Preset 1", and "PRESET 1(1)" with the unnumbered "preset 1(1)",
        // which leaves "(2)" as the first free one. The result keeps the case it was asked for.
        EXPECT_EQ(presets->uniqueName(QStringLiteral("PRESET 1")), QStringLiteral("PRESET 1(2)"));
        EXPECT_FALSE(model.isModified());
    }

    // Covers what installBuiltIns() does with a file of the user's that has a built-in's name. Its
    // first argument says whether a changed file is overwritten or moved aside, the second whether
    // the built-in is then written.
    TEST_F(PresetFoldersTest, InstallingKeepsOrReplacesTheUsersCopies)
    {
        TestBuiltIns builtIns;
        const QString meadow = QStringLiteral("Test Meadow.ffx");
        const QByteArray original = readAll(VLPresetManager::resourceFolder(1) + meadow);
        // In the table an empty byte array means that there is no file, so an original that could
        // not be read would quietly turn cases into different ones.
        ASSERT_FALSE(original.isEmpty());
        const QByteArray edited = galleryFile(QStringLiteral("Test Meadow"), 2, { "mine" });
        // One state of the folder, the two arguments of the call, and the content expected
        // afterwards under the built-in's own name and under the free name beside it.
        struct Case {
            const char* name;
            QByteArray existing; // empty: no user file
            bool asideTaken; // a file already holds the free name
            bool replaceChanged;
            bool install;
            QByteArray expected; // empty: no file
            QByteArray expectedAside;
        };
        // A file equal to the built-in is left as it is by either setting. An edited one is
        // replaced, or moved aside first and the built-in put in its place. In the last row the
        // move fails as the target exists, so the user's file stays where it is and the built-in
        // is not installed over it.
        const Case cases[] = {
            { "missing", {}, false, true, true, original, {} },
            { "equal, kept", original, false, false, true, original, {} },
            { "equal, not replaced", original, false, true, true, original, {} },
            { "edited, replaced", edited, false, true, true, original, {} },
            { "edited, moved aside", edited, false, false, true, original, edited },
            { "edited, moved aside without installing", edited, false, false, false, {}, edited },
            { "edited, the free name taken", edited, true, false, true, edited, "in the way" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            emptyFolder();
            if (!c.existing.isEmpty())
                writeAll(file(meadow), c.existing);
            // The model is never loaded here: its galleries are added by hand, so the files on
            // disk are exactly those the case wrote.
            EffectModel model(nullptr);
            // The user's copy is listed, and so is its first free name: it goes to "(2)".
            ASSERT_TRUE(addGallery(model, QStringLiteral("Test Meadow")));
            ASSERT_TRUE(addGallery(model, QStringLiteral("Test Meadow(1)")));
            // The free name is looked for among the listed galleries: "Test Meadow" and "Test
            // Meadow(1)" are both there, so the user's copy goes to "Test Meadow(2)".
            const QString aside = file(QStringLiteral("Test Meadow(2).ffx"));
            if (c.asideTaken)
                writeAll(aside, "in the way");
            model.installBuiltIns(c.replaceChanged, c.install);
            EXPECT_EQ(readAll(file(meadow)), c.expected);
            // A missing file and an empty one read the same, so whether the file exists is checked
            // as well as its bytes.
            EXPECT_EQ(QFileInfo::exists(file(meadow)), !c.expected.isEmpty());
            EXPECT_EQ(readAll(aside), c.expectedAside);
        }
    }

    // First has number 0, Second 1 and Loose none, while by name Loose would come between the two.
    // Broken does not parse, and Other has a valid document but the wrong extension, so neither is
    // listed.
    TEST_F(PresetFoldersTest, NumbersOrderTheFilesAndUnnumberedOnesComeLast)
    {
        writeAll(file(QStringLiteral("Loose.ffx")), galleryFile(QStringLiteral("Loose"), -1));
        writeAll(file(QStringLiteral("Second.ffx")), galleryFile(QStringLiteral("Second"), 1));
        writeAll(file(QStringLiteral("First.ffx")), galleryFile(QStringLiteral("First"), 0));
        writeAll(file(QStringLiteral("Broken.ffx")), "<gallery><name>");
        writeAll(file(QStringLiteral("Other.stt")), galleryFile(QStringLiteral("Other"), 0));
        EffectModel model(nullptr);
        model.load();
        EXPECT_EQ(namesOf(model), QStringList({ "First", "Second", "Loose" }));
    }

    // The file's name wins over the one stored inside: Nature.ffx holds "Old" and is listed as
    // "Nature". In sky.ffx the two agree.
    TEST_F(PresetFoldersTest, AGalleryIsNamedAfterItsFile)
    {
        writeAll(file(QStringLiteral("Nature.ffx")), galleryFile(QStringLiteral("Old"), 0));
        writeAll(file(QStringLiteral("sky.ffx")), galleryFile(QStringLiteral("sky"), 1));
        EffectModel model(nullptr);
        model.load();
        ASSERT_EQ(namesOf(model), QStringList({ "Nature", "sky" }));
        // The name only shows in the list: the file stays as it is until the user changes it.
        EXPECT_FALSE(model.preset(0)->isModified());
        EXPECT_FALSE(model.preset(1)->isModified());
        // A name already listed gets a free one.
        QFile again(file(QStringLiteral("sky.ffx")));
        ASSERT_TRUE(again.open(QIODevice::ReadOnly));
        // readPreset() works on a device that is already open. "sky" is taken by the listed
        // gallery, so the one read again is given "sky(1)".
        GenericPreset* copy = model.readPreset(&again);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name(), QStringLiteral("sky(1)"));
    }

    // Numbers are written from the rows at saving, and removing a gallery takes effect on disk
    // only then. The first block sets up the files through the program's own save; the rest works
    // on them with fresh models.
    TEST_F(PresetFoldersTest, SavingNumbersByRowAndDeletesTheRemovedFiles)
    {
        {
            EffectModel model(nullptr);
            for (const char* name : { "One", "Two", "Three" })
                ASSERT_NE(addGallery(model, QLatin1String(name)), nullptr);
            model.save();
            EXPECT_FALSE(model.isModified());
        }
        EXPECT_EQ(storedNumber(file(QStringLiteral("One.ffx"))), 0);
        EXPECT_EQ(storedNumber(file(QStringLiteral("Two.ffx"))), 1);
        EXPECT_EQ(storedNumber(file(QStringLiteral("Three.ffx"))), 2);
        // Kept as it was before the removal, to be compared after a save in which this gallery
        // moved up a row.
        const QByteArray three = readAll(file(QStringLiteral("Three.ffx")));

        EffectModel model(nullptr);
        model.load();
        ASSERT_EQ(namesOf(model), QStringList({ "One", "Two", "Three" }));
        // Removes "Two". Its file has to stay until save(), so that leaving without saving loses
        // nothing.
        ASSERT_NE(model.removePreset(1), nullptr);
        EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Two.ffx")))) << "deleted only at saving";
        model.save();
        EXPECT_EQ(filesInFolder(), QStringList({ "One.ffx", "Three.ffx" }));
        // "Three" is now in row 1 while its file still says 2. That is no reason to write it: 0
        // and 2 give the same order as 0 and 1, as the reload below shows.
        EXPECT_EQ(readAll(file(QStringLiteral("Three.ffx"))), three) << "unmodified: not rewritten";
        // The list of removed presets is emptied once their files are deleted, so a second save
        // has nothing left to delete.
        EXPECT_TRUE(model.removedPresets().isEmpty());

        EffectModel reloaded(nullptr);
        reloaded.load();
        EXPECT_EQ(namesOf(reloaded), QStringList({ "One", "Three" }));
    }

    // clear() forgets a pending removal instead of carrying it out. Deleting files is up to
    // save(), which is not called here.
    TEST_F(PresetFoldersTest, ClearingDropsRemovedPresetsAndKeepsTheirFiles)
    {
        writeAll(file(QStringLiteral("Kept.ffx")), galleryFile(QStringLiteral("Kept"), 0));
        EffectModel model(nullptr);
        model.load();
        ASSERT_NE(model.removePreset(0), nullptr);
        model.clear();
        EXPECT_TRUE(model.removedPresets().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("Kept.ffx"))));
    }

    // Both kinds of slash are dropped, not replaced, so "a/b\c" becomes "abc". As a gallery is
    // named after its file when it is loaded, the slashes are gone from its name too after the
    // next load.
    TEST_F(PresetFoldersTest, SlashesAreTakenOutOfFileNames)
    {
        EffectModel model(nullptr);
        GenericPreset* gallery = addGallery(model, QStringLiteral("a/b\\c"));
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(model.fileNameWithExtension(gallery), QStringLiteral("abc.ffx"));
        model.save();
        EXPECT_EQ(filesInFolder(), QStringList({ "abc.ffx" }));
        EffectModel reloaded(nullptr);
        reloaded.load();
        EXPECT_EQ(namesOf(reloaded), QStringList({ "abc" }));
    }

    // The rename changes the list at once, the file only at the next save. After that save the
    // folder holds the new name alone, so the old file is moved or removed and not left behind as
    // a second gallery.
    TEST_F(PresetFoldersTest, ARenamedGalleryTakesItsFileAlong)
    {
        EffectModel model(nullptr);
        ASSERT_NE(addGallery(model, QStringLiteral("Old")), nullptr);
        model.save();
        ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("New"), Qt::EditRole));
        model.save();
        EXPECT_EQ(filesInFolder(), QStringList({ "New.ffx" }));
        EXPECT_FALSE(model.isModified());

        // A file of the new name that belongs to no listed gallery: neither file changes,
        // and the gallery waits, modified.
        const QByteArray blocker = galleryFile(QStringLiteral("Blocked"), 7);
        // Written after the model's last save and unknown to it: no listed gallery owns this file,
        // so it must not be overwritten. Its number 7 serves only to make its bytes differ from
        // those of the gallery being renamed.
        writeAll(file(QStringLiteral("Blocked.ffx")), blocker);
        const QByteArray before = readAll(file(QStringLiteral("New.ffx")));
        ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("Blocked"), Qt::EditRole));
        model.save();
        EXPECT_EQ(readAll(file(QStringLiteral("Blocked.ffx"))), blocker);
        EXPECT_EQ(readAll(file(QStringLiteral("New.ffx"))), before);
        // The gallery stays modified, so the change is not lost and a later save can try again
        // once the name is free.
        EXPECT_TRUE(model.preset(0)->isModified());
    }

    // Moving the first gallery to the end changes every row: B goes from 1 to 0, C to 1, D to 2
    // and A from 0 to 3. Any file left unwritten would keep a number that another one now has too,
    // and the order would be lost at the next load.
    TEST_F(PresetFoldersTest, MovingTheFirstToTheEndRewritesEveryFile)
    {
        {
            EffectModel model(nullptr);
            for (const char* name : { "A", "B", "C", "D" })
                ASSERT_NE(addGallery(model, QLatin1String(name)), nullptr);
            model.save();
        }
        EffectModel model(nullptr);
        model.load();
        ASSERT_EQ(namesOf(model), QStringList({ "A", "B", "C", "D" }));
        // Takes the gallery in row 0 down by three rows, which is the last of the four.
        model.moveDown(0, 3);
        model.save();
        const char* const order[] = { "B", "C", "D", "A" };
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(order[row]);
            EXPECT_EQ(storedNumber(file(QLatin1String(order[row]) + QStringLiteral(".ffx"))), row);
        }
        EffectModel reloaded(nullptr);
        reloaded.load();
        EXPECT_EQ(namesOf(reloaded), QStringList({ "B", "C", "D", "A" }));
    }

    // The caption decides which remembered folder is used: one that contains "import" in any case
    // uses the import folder, any other the load folder. The third row, "re-IMPORT", covers both
    // the capitals and a word in front.
    TEST_F(PresetFoldersTest, ImportStartsInTheRememberedFolderAndRemembersTheChoice)
    {
        QTemporaryDir importFrom;
        QTemporaryDir loadFrom;
        QTemporaryDir chosenIn;
        const QString chosen = QDir(chosenIn.path()).filePath(QStringLiteral("Picked.ffx"));
        // The stored name differs from the file's, so the list shows which of the two an import
        // takes: "Picked", from the file.
        writeAll(chosen, galleryFile(QStringLiteral("Stored name"), 5));
        struct Case {
            const char* caption;
            bool import;
        };
        const Case cases[] = {
            { "Import gallery", true },
            { "Load gallery", false },
            { "re-IMPORT", true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.caption);
            // Both folders are set anew for each case, because the import in the case before has
            // changed one of them.
            VLPresetManager::setLastImportFolder(1, importFrom.path());
            VLPresetManager::setLastLoadFolder(1, loadFrom.path());
            EffectModel model(nullptr);
            ASSERT_NE(addGallery(model, QStringLiteral("Listed")), nullptr);
            // Clears the mark that adding the gallery left, so that the checks below can tell the
            // imported gallery, which is modified, from the listed one, which is not.
            model.setAllModified(false);
            QWidget parent;
            // Counts the signal from before the import, so that one import must announce a new
            // current row exactly once.
            QSignalSpy changed(&model, &GenericPresetModel::currentChanged);
            {
                // The scripted answers hold for this block only. Nothing after it may open a
                // chooser or a box.
                ScriptedAsker asker;
                asker.answerFile(chosen);
                EXPECT_TRUE(model.importPreset(
                    QLatin1String(c.caption), QStringLiteral("Galleries (*.ffx)"), &parent));
                ASSERT_EQ(asker.fileQuestions.size(), 1);
                const ScriptedAsker::FileQuestion& q = asker.fileQuestions[0];
                EXPECT_EQ(q.folder, c.import ? importFrom.path() : loadFrom.path());
                EXPECT_EQ(q.caption, QLatin1String(c.caption));
                EXPECT_EQ(q.filter, QStringLiteral("Galleries (*.ffx)"));
                EXPECT_NE(q.parent, &parent) << "with a main window the chooser has a carrier";
            }
            // Only the folder the chooser started from moves to the chosen file's folder; the
            // other must still be the one set above.
            EXPECT_EQ(VLPresetManager::lastImportFolder(1),
                c.import ? chosenIn.path() : importFrom.path());
            EXPECT_EQ(
                VLPresetManager::lastLoadFolder(1), c.import ? loadFrom.path() : chosenIn.path());
            // Placed by the number it was stored with, and made current where it went.
            EXPECT_EQ(namesOf(model), QStringList({ "Picked", "Listed" }));
            EXPECT_EQ(model.currentIndex().row(), 0);
            EXPECT_EQ(changed.count(), 1);
            EXPECT_TRUE(model.preset(0)->isModified());
            EXPECT_FALSE(model.preset(1)->isModified());

            // The chosen file is not the gallery's own: removing and saving leaves it.
            model.removePreset(0);
            model.save();
            EXPECT_TRUE(QFileInfo::exists(chosen));
        }
    }

    // For every answer that yields no gallery the list stays empty and unmodified and
    // importPreset() returns false. A file that exists but cannot be taken also brings one box;
    // cancelling, a missing file and a folder bring none.
    TEST_F(PresetFoldersTest, AnImportThatGivesNothingChangesNothing)
    {
        QTemporaryDir chosenIn;
        const QString garbage = QDir(chosenIn.path()).filePath(QStringLiteral("Garbage.ffx"));
        writeAll(garbage, "not a gallery");
        const QString nameless = QDir(chosenIn.path()).filePath(QStringLiteral("Nameless.ffx"));
        writeAll(nameless, "<gallery><author>me</author></gallery>");
        // Its file would be too long for the galleries folder once a save's temporary suffix
        // is added: refused before it is read.
        const QString longName
            = QDir(chosenIn.path())
                  .filePath(QString(245, QLatin1Char('g')) + QStringLiteral(".ffx"));
        writeAll(longName, galleryFile(QStringLiteral("Long"), 0));
        // Set to a folder none of the answers points to, so the check after the loop can see that
        // it was replaced.
        VLPresetManager::setLastImportFolder(1, m_folder);
        struct Case {
            const char* name;
            QString answer;
            /// The title and text of the one box expected; none when empty.
            QString title;
            QString text;
        };
        const Case cases[] = {
            { "cancelled", QString(), QString(), QString() },
            { "a file that is gone", QDir(chosenIn.path()).filePath(QStringLiteral("gone.ffx")),
                QString(), QString() },
            { "a folder", chosenIn.path(), QString(), QString() },
            // Galleries have no import error box: the window's warning names the file and why.
            { "no gallery inside", garbage, QStringLiteral("Presets"),
                QStringLiteral("\u00ab%1\u00bb: The file is not a well-formed XML document.")
                    .arg(garbage) },
            { "a gallery without a name", nameless, QStringLiteral("Presets"),
                QStringLiteral("\u00ab%1\u00bb: The file is not a gallery with a name.")
                    .arg(nameless) },
            { "a name too long for the galleries folder", longName, QStringLiteral("Invalid name"),
                QStringLiteral("too long to be a file name") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EffectModel model(nullptr);
            model.setModified(false);
            ScriptedAsker asker;
            asker.answerFile(c.answer);
            // An answer is scripted only where a box is expected.
            if (!c.title.isEmpty())
                asker.answer(QMessageBox::Ok);
            EXPECT_FALSE(model.importPreset(QStringLiteral("Import gallery"), QString(), nullptr));
            if (!c.title.isEmpty()) {
                // The box may come after importPreset() has returned, once the event loop runs, so
                // the test waits for it before it looks.
                ASSERT_TRUE(QTest::qWaitFor([&] { return !asker.questions.isEmpty(); }));
            }
            // Gives a box that should not be there the chance to appear before the list of
            // questions is checked.
            QCoreApplication::processEvents();
            EXPECT_EQ(model.rowCount(), 0);
            EXPECT_FALSE(model.isModified());
            if (c.title.isEmpty()) {
                EXPECT_TRUE(asker.questions.isEmpty());
            } else {
                ASSERT_EQ(asker.questions.size(), 1);
                EXPECT_EQ(asker.questions[0].title, c.title);
                EXPECT_TRUE(asker.questions[0].text.contains(c.text))
                    << asker.questions[0].text.toStdString();
            }
        }
        // Only choosing an existing file is remembered, whatever it holds.
        EXPECT_EQ(VLPresetManager::lastImportFolder(1), chosenIn.path());

        // A model of this kind does not import at all: the call fails before any chooser is
        // opened.
        VL::Test::PlainModel other;
        ScriptedAsker asker;
        EXPECT_FALSE(other.importPreset(QStringLiteral("Import"), QString(), nullptr));
        EXPECT_TRUE(asker.fileQuestions.isEmpty());
    }

    // Each case has names on which loading has to decide something for the list, such as a clash
    // or a stored name that differs. None of these decisions may reach the disk unless the user
    // edits something.
    TEST_F(PresetFoldersTest, OpeningAndSavingWithoutEditsRenamesAndRewritesNothing)
    {
        struct Case {
            const char* name;
            QList<std::pair<QString, QByteArray>> files;
        };
        // The first case needs a file system that tells upper case from lower; elsewhere the
        // second file would overwrite the first. Both store the name "Animals", yet both must be
        // listed.
        const Case cases[] = {
            { "names that differ only in case",
                { { "Animals.ffx", galleryFile(QStringLiteral("Animals"), 0, { "cat" }) },
                    { "animals.ffx", galleryFile(QStringLiteral("Animals"), 1, { "dog" }) } } },
            { "a hidden file", { { ".x.ffx", galleryFile(QStringLiteral("x"), 0) } } },
            { "a backslash in the stored name",
                { { "ab.ffx", galleryFile(QStringLiteral("a\\b"), 0) } } },
            { "a backslash in the file name",
                { { "a\\b.ffx", galleryFile(QStringLiteral("a\\b"), 0) } } },
            { "another stored name", { { "Nature.ffx", galleryFile(QStringLiteral("Old"), 0) } } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            emptyFolder();
            for (const auto& [name, bytes] : c.files)
                writeAll(file(name), bytes);
            // Taken before the load, so anything the load itself wrote would show as much as what
            // the save writes.
            const std::map<QString, QByteArray> before = snapshot(m_folder);
            {
                EffectModel model(nullptr);
                model.load();
                EXPECT_EQ(model.rowCount(), c.files.size()) << "every gallery is listed";
                EXPECT_FALSE(model.isModified());
                // What closing the window does.
                model.save();
            }
            EXPECT_EQ(snapshot(m_folder), before);
        }
    }

    // One sound gallery stands among the damaged files, so the load has to go on past each of
    // them. A skipped file is a matter for skippedFiles and not a problem of the folder, so the
    // list stays open to changes.
    TEST_F(PresetFoldersTest, DamagedFilesAreSkippedNamedWithTheirReasonAndLeftAsTheyAre)
    {
        const QString xml = QStringLiteral("The file is not a well-formed XML document.");
        // A document that parses but is no gallery with a name says so, not "nothing read".
        const QString nothing = QStringLiteral("The file is not a gallery with a name.");
        struct Damaged {
            const char* file;
            QByteArray bytes;
            QString reason;
        };
        // "Deep" nests 100 elements inside the gallery, well above the limit of 64 named in its
        // reason, though it is well-formed. The last two parse as well, but one has another root
        // element and the other an empty name.
        const Damaged damaged[] = {
            { "Broken.ffx", "<gallery><name>", xml },
            { "Empty.ffx", "", xml },
            { "Deep.ffx",
                "<gallery><name>Deep</name>" + QByteArray("<a>").repeated(100)
                    + QByteArray("</a>").repeated(100) + "</gallery>",
                QStringLiteral("The document is nested deeper than 64 elements.") },
            { "Preset.ffx", "<preset><name>not a gallery</name></preset>", nothing },
            { "Nameless.ffx", "<gallery><name></name></gallery>", nothing },
        };
        writeAll(file(QStringLiteral("Nature.ffx")), galleryFile(QStringLiteral("Nature"), 0));
        QStringList expected;
        for (const Damaged& d : damaged) {
            writeAll(file(QLatin1String(d.file)), d.bytes);
            expected
                << QStringLiteral("\u00ab%1\u00bb: %2").arg(file(QLatin1String(d.file)), d.reason);
        }
        const std::map<QString, QByteArray> before = snapshot(m_folder);

        EffectModel model(nullptr);
        model.load();
        EXPECT_EQ(namesOf(model), QStringList({ "Nature" }));
        GenericPresetModel::LoadReport report = model.takeLoadReport();
        EXPECT_TRUE(report.folderProblem.isEmpty()) << report.folderProblem.toStdString();
        EXPECT_FALSE(model.isReadOnly());
        QStringList skipped = report.skippedFiles;
        // Both lists are sorted, so the check does not depend on the order in which the files were
        // met.
        skipped.sort();
        expected.sort();
        EXPECT_EQ(skipped, expected);
        // takeLoadReport() hands the report over and leaves an empty one, so a caller that needs
        // it twice has to keep it.
        EXPECT_TRUE(model.takeLoadReport().isEmpty()) << "told once";
        // Saving must neither delete the skipped files nor write over them, although no listed
        // gallery stands for them.
        model.save();
        EXPECT_EQ(snapshot(m_folder), before);
    }

    TEST_F(PresetFoldersTest, AnUnreadableFileIsSkippedWithItsReason)
    {
        if (runsAsRoot())
            GTEST_SKIP() << "root reads files whatever their permissions";
        const QString locked = file(QStringLiteral("Locked.ffx"));
        writeAll(locked, galleryFile(QStringLiteral("Locked"), 0));
        // An empty set of permissions takes reading from the owner too, so opening the file fails
        // although the folder still lists it.
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
        EffectModel model(nullptr);
        model.load();
        // Restored right after the load and before the first check, as the last one reads the
        // file.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(model.takeLoadReport().skippedFiles,
            QStringList({ QStringLiteral("\u00ab%1\u00bb: Permission denied").arg(locked) }));
        EXPECT_EQ(readAll(locked), galleryFile(QStringLiteral("Locked"), 0));
    }

    // A typed name and whether it is too long for a gallery's file. Two tests share the table: one
    // saves the accepted names, the other checks which are refused.
    struct NameLengthCase {
        const char* name;
        QString text;
        bool tooLong;
    };
    // The limit is 244 bytes of UTF-8 after slashes are removed: 255 less 4 for ".ffx" and 7 for
    // the temporary file. 122 * 2, 81 * 3 + 1 and 61 * 4 all give exactly 244; 123 * 2 gives 246,
    // and one letter more on the others 245. The 251 letters would fit as a file, 251 + 4 = 255,
    // but not beside it with 7 more. Another test takes its long name from index 1, so the order
    // matters.
    const NameLengthCase kNameLengthCases[] = {
        { "244 letters", QString(244, QLatin1Char('a')), false },
        { "245 letters", QString(245, QLatin1Char('a')), true },
        { "251 letters (a file name of 255 bytes)", QString(251, QLatin1Char('a')), true },
        { "122 two-byte letters", QString(122, QChar(0xE9)), false },
        { "123 two-byte letters", QString(123, QChar(0xE9)), true },
        { "81 three-byte letters and a letter", QString(81, QChar(0x20AC)) + QLatin1Char('a'),
            false },
        { "81 three-byte letters and two letters",
            QString(81, QChar(0x20AC)) + QStringLiteral("aa"), true },
        { "61 four-byte letters", QString::fromUcs4(std::u32string(61, U'\U0001F600').data(), 61),
            false },
        { "61 four-byte letters and a letter",
            QString::fromUcs4(std::u32string(61, U'\U0001F600').data(), 61) + QLatin1Char('a'),
            true },
        { "slashes are taken out",
            QStringLiteral("/\\") + QString(244, QLatin1Char('a')) + QStringLiteral("/"), false },
    };

    // The refusal of long names is only right if the longest accepted one really works. Each such
    // name is saved twice and then read back from disk.
    TEST_F(PresetFoldersTest, EveryNameAcceptedForAFileSavesOverItselfAndReadsBack)
    {
        // Saving over an existing file goes through a temporary file beside it: the accepted
        // names must leave room for its name too.
        for (const NameLengthCase& c : kNameLengthCases) {
            if (c.tooLong)
                continue;
            SCOPED_TRACE(c.name);
            emptyFolder();
            {
                EffectModel galleries(nullptr);
                ASSERT_FALSE(galleries.isNameTooLong(c.text));
                GenericPreset* gallery = addGallery(galleries, c.text);
                ASSERT_NE(gallery, nullptr);
                // The first save creates the file. Only the second one, after a preset was added,
                // finds a file already there and has to replace it.
                galleries.save();
                ASSERT_TRUE(gallery->saveFailure().isEmpty())
                    << gallery->saveFailure().toStdString();
                ASSERT_TRUE(VL::Test::addNamed(*gallery->childModel(), QStringLiteral("Kept")));
                galleries.save();
                EXPECT_TRUE(gallery->saveFailure().isEmpty())
                    << gallery->saveFailure().toStdString();
                EXPECT_FALSE(galleries.isModified());
            }
            EffectModel reloaded(nullptr);
            reloaded.load(m_folder, false);
            // A loaded gallery has its file's name, so the slashes of the typed name, which never
            // reach the file, are taken out of the expected one.
            QString stored = c.text;
            stored.remove(QLatin1Char('/'));
            stored.remove(QLatin1Char('\\'));
            ASSERT_EQ(namesOf(reloaded), QStringList({ stored }));
            EXPECT_EQ(namesOf(*reloaded.preset(0)->childModel()), QStringList({ "Kept" }));
        }
    }

    TEST_F(PresetFoldersTest, ASaveThatFailsKeepsTheFileAsItWas)
    {
        // Names an older version took: the file fits, the save's temporary file beside it does
        // not. The save fails with a reason; the file keeps every preset it held.
        const QString old = QString(251, QLatin1Char('o'));
        struct Case {
            const char* name;
            /// The stored gallery's name and the name it is given before the save (same: none).
            QString stored;
            QString renamed;
        };
        const Case cases[] = {
            { "a file of 255 bytes edited", old, old },
            { "renamed to a name one byte too long", QStringLiteral("Old"),
                QString(245, QLatin1Char('r')) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            emptyFolder();
            const QByteArray before = galleryFile(c.stored, 0, { "First", "Second" });
            writeAll(file(c.stored + QStringLiteral(".ffx")), before);
            EffectModel model(nullptr);
            model.load();
            ASSERT_EQ(namesOf(model), QStringList({ c.stored }));
            GenericPreset* gallery = model.preset(0);
            if (c.renamed != c.stored) {
                // The model itself accepts a name that is too long; the refusal belongs to the
                // dialogs. That is why a save must cope with such a name on its own.
                ASSERT_TRUE(model.setData(model.index(0, 0), c.renamed, Qt::EditRole));
            }
            // Gives the first case an edit to save, and makes the lost content visible in both if
            // the old file were written over.
            ASSERT_TRUE(VL::Test::addNamed(*gallery->childModel(), QStringLiteral("Third")));
            model.save();
            EXPECT_FALSE(gallery->saveFailure().isEmpty());
            EXPECT_TRUE(model.isModified()) << "the changes wait for a save that works";
            const QStringList files = filesInFolder();
            // ASSERT and not EXPECT, because the next line takes the first entry of the list.
            ASSERT_EQ(files.size(), 1) << "no temporary file left";
            EXPECT_EQ(readAll(file(files.first())), before);
        }
    }

    TEST_F(PresetFoldersTest, NamesTooLongForAFileAreRefusedWhereTheyAreTyped)
    {
        // The folder takes 255 bytes; the file's name, with ".ffx" and the 7 bytes a save's
        // temporary file adds, must fit: 244 bytes of UTF-8 are the longest name.
        ASSERT_EQ(GenericPresetModel::maxFileNameBytes(m_folder), 255);
        EffectModel galleries(nullptr);
        PresetModel presets(nullptr, nullptr);
        for (const NameLengthCase& c : kNameLengthCases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(galleries.isNameTooLong(c.text), c.tooLong);
            EXPECT_FALSE(presets.isNameTooLong(c.text)) << "a gallery's presets have no files";
        }

        // Index 1 is the row with 245 letters, the shortest plain name that is refused.
        const QString tooLong = kNameLengthCases[1].text;
        const QString tooLongText
            = QStringLiteral("The name you've specified is too long to be a file name.\nPlease "
                             "choose a shorter one.");
        QWidget parent;
        {
            // Typed in the new-gallery dialog: refused, and asked again.
            ScriptedAsker asker;
            // The answers are used in the order they are given: the long name, OK on the warning,
            // and then a short name in the dialog that is shown again.
            asker.answerDialog(typeInto(tooLong));
            asker.answer(QMessageBox::Ok);
            asker.answerDialog(typeInto(QStringLiteral("Short")));
            ASSERT_NE(
                galleries.createWithDialog(QStringLiteral("Add gallery"), true, &parent), nullptr);
            ASSERT_EQ(asker.questions.size(), 1);
            EXPECT_EQ(asker.questions[0].title, QStringLiteral("Invalid name"));
            EXPECT_EQ(asker.questions[0].text, tooLongText);
        }
        {
            // Typed in the rename dialog: refused; cancelling keeps the name.
            ScriptedAsker asker;
            asker.answerDialog(typeInto(tooLong));
            asker.answer(QMessageBox::Ok);
            // After the refusal the dialog comes up again, so it needs an answer of its own.
            // Cancelling makes the whole call return false.
            asker.answerDialog(VL::Test::cancel());
            EXPECT_FALSE(galleries.editCurrentWithDialog(
                QStringLiteral("Edit gallery info"), false, &parent));
            ASSERT_EQ(asker.questions.size(), 1);
            EXPECT_EQ(asker.questions[0].text, tooLongText);
        }
        // Neither refused name got into the list, and the cancelled edit left the accepted one as
        // it was.
        EXPECT_EQ(namesOf(galleries), QStringList({ "Short" }));
        galleries.save();
        EXPECT_EQ(filesInFolder(), QStringList({ "Short.ffx" }));
        EXPECT_FALSE(galleries.isModified());
    }

    // ---- a folder that cannot be used -------------------------------------------------------

    struct UnusableCase {
        // Names the case in the output and, reduced to its letters and digits, in the name of the
        // test.
        const char* name;
        /// Spoils the galleries folder (given without its trailing separator) or the presets
        /// root above it; the expected reason, "%1" standing for the root.
        std::function<void(const QString& galleries, const QString& root)> spoil;
        // Compared with the whole report text. "%1" is filled in only when the test runs, because
        // the root's path is not known when this table is built.
        QString reason;
        // Set for the cases that withhold a permission; the tests are skipped for root, whom
        // permissions do not stop.
        bool needsPermissions;
        /// The report names the root, not the galleries folder.
        bool namesRoot = false;
    };

    // googletest finds this function by the type's namespace and prints a parameter with it.
    // Without it a failure would show the raw bytes of the struct.
    void PrintTo(const UnusableCase& c, std::ostream* out) { *out << c.name; }

    /// The galleries folder spoiled as the case says; the folders are made usable again
    /// afterwards, for the tests that follow in the same program.
    class UnusableFolderTest : public VL::Test::GalleryFolderTest,
                               public testing::WithParamInterface<UnusableCase> {
    protected:
        // The order matters: the base class prepares the usable folder, the case then spoils it,
        // and the state recorded last is the spoiled one that the tests must leave as it is.
        void SetUp() override
        {
            if (GetParam().needsPermissions && runsAsRoot())
                GTEST_SKIP() << "root reads and writes whatever the permissions";
            GalleryFolderTest::SetUp();
            // An ASSERT that fails inside the case's function returns from that function only.
            GetParam().spoil(galleries(), root());
            m_before = snapshot(root());
            // Covers the case in which the root is a file: a folder listing of it is empty, while
            // its bytes can be compared. For a root that is a folder it is the listing that
            // counts.
            m_rootBytes = readAll(root());
        }
        void TearDown() override
        {
            // The root comes before the folder in it, as nothing below a folder can be reached or
            // changed while that folder withholds its permissions.
            for (const QString& path : { root(), galleries() }) {
                QFile::setPermissions(
                    path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                // Some cases put a plain file where a folder belongs. It has to go first, or the
                // mkpath() below could not make the folder again.
                if (QFileInfo(path).isFile())
                    QFile::remove(path);
            }
            QDir().mkpath(m_folder);
        }
        // m_folder ends with a separator. Without cleanPath(), absolutePath() in root() would
        // return the galleries folder itself: "/p/galleries/" gives "/p/galleries", whereas
        // "/p/galleries" gives "/p".
        QString galleries() const { return QDir::cleanPath(m_folder); }
        QString root() const { return QFileInfo(galleries()).absolutePath(); }

        /// Nothing below the root changed, or the file in its place.
        void expectUntouched()
        {
            // Compares the entries directly in the root, so a galleries folder that was created,
            // removed or replaced by a file shows here.
            EXPECT_EQ(snapshot(root()), m_before);
            EXPECT_EQ(readAll(root()), m_rootBytes);
        }

        std::map<QString, QByteArray> m_before;
        QByteArray m_rootBytes;
    };

    // Whatever is wrong with the folder, the outcome is the same: the full list of built-ins,
    // closed to changes and not modified, with one reason that names the place at fault.
    TEST_P(UnusableFolderTest, ShowsTheBuiltInsReadOnlyAndSaysWhy)
    {
        EffectModel model(nullptr);
        model.load();
        EXPECT_EQ(namesOf(model), kBuiltInNames);
        EXPECT_TRUE(model.isReadOnly());
        EXPECT_FALSE(model.isModified());
        ASSERT_GT(model.rowCount(), 0);
        GenericPresetModel* presets = model.preset(0)->childModel();
        ASSERT_NE(presets, nullptr);
        EXPECT_GT(presets->rowCount(), 0);
        EXPECT_TRUE(presets->isReadOnly()) << "a gallery's presets follow their gallery";

        const GenericPresetModel::LoadReport report = model.takeLoadReport();
        // When the root is what stands in the way, the report names the root, as the galleries
        // folder below it does not exist.
        EXPECT_EQ(
            report.folder, GetParam().namesRoot ? QDir::toNativeSeparators(root()) : m_folder);
        QString reason = GetParam().reason;
        // QString::arg() prints a warning when the text has no place marker, so it is called only
        // for the reason that has one.
        if (reason.contains(QLatin1String("%1")))
            reason = reason.arg(QDir::toNativeSeparators(root()));
        EXPECT_EQ(report.folderProblem, reason);
        EXPECT_TRUE(report.builtInsShown);
        // A folder that cannot be used is one problem of the folder. No single file in it is
        // reported as skipped.
        EXPECT_TRUE(report.skippedFiles.isEmpty());
        expectUntouched();
    }

    // Tries each way of changing the list or a gallery's presets, and every one has to fail by
    // itself. The model must refuse before it opens a dialog, since buttons and menus may not be
    // the only callers.
    TEST_P(UnusableFolderTest, TheBuiltInsShownCannotBeChanged)
    {
        using Operation = std::function<void(EffectModel&, QWidget*)>;
        struct Attempt {
            const char* name;
            Operation operation;
        };
        const Attempt attempts[] = {
            { "rename",
                [](EffectModel& m, QWidget*) {
                    EXPECT_FALSE(m.setData(m.index(0, 0), QStringLiteral("Mine"), Qt::EditRole));
                } },
            { "rename in the dialog",
                [](EffectModel& m, QWidget* parent) {
                    // The dialog edits the current gallery, so one is made current; otherwise the
                    // call could fail for want of a row and not because the list is read-only.
                    m.setCurrent(0, false);
                    EXPECT_FALSE(m.editCurrentWithDialog(QStringLiteral("Edit"), true, parent));
                } },
            { "add in the dialog",
                [](EffectModel& m, QWidget* parent) {
                    EXPECT_EQ(m.createWithDialog(QStringLiteral("Add"), true, parent), nullptr);
                } },
            { "add",
                [](EffectModel& m, QWidget*) {
                    EXPECT_EQ(addGallery(m, QStringLiteral("Mine")), nullptr);
                } },
            { "insert", [](EffectModel& m, QWidget*) { EXPECT_FALSE(m.insertRows(0, 1)); } },
            { "remove",
                [](EffectModel& m, QWidget*) {
                    EXPECT_EQ(m.removePreset(0), nullptr);
                    EXPECT_FALSE(m.removeRows(0, 1));
                } },
            { "remove after a question",
                [](EffectModel& m, QWidget* parent) {
                    m.setCurrent(0, false);
                    EXPECT_FALSE(m.removeCurrentConfirmed(QStringLiteral("Remove"), parent));
                } },
            { "move",
                [](EffectModel& m, QWidget*) {
                    // Neither call returns a result to check, so a move that was carried out would
                    // show only in the comparison of the contents below.
                    m.moveDown(0, 1);
                    m.moveUp(2, 1);
                } },
            { "import",
                [](EffectModel& m, QWidget* parent) {
                    EXPECT_FALSE(
                        m.importPreset(QStringLiteral("Import gallery"), QString(), parent));
                } },
            { "replace the list",
                [](EffectModel& m, QWidget*) {
                    // The other model is empty: if assign() were let through, all the built-ins
                    // shown would be gone.
                    EffectModel other(nullptr);
                    m.assign(other);
                } },
            { "copy a preset into a gallery (a drop)",
                [](EffectModel& m, QWidget*) {
                    // Takes a preset of the second gallery and offers it to the first, so the
                    // refusal has to come from the child model, which follows its gallery.
                    const GenericPreset* other = m.preset(1)->childModel()->preset(0);
                    EXPECT_FALSE(m.preset(0)->childModel()->addCopy(other, true));
                } },
            { "remove a gallery's preset",
                [](EffectModel& m, QWidget*) {
                    EXPECT_EQ(m.preset(0)->childModel()->removePreset(0), nullptr);
                } },
            { "save the settings into a gallery's preset",
                [](EffectModel& m, QWidget*) {
                    GenericPresetModel* presets = m.preset(0)->childModel();
                    EXPECT_FALSE(presets->updatePreset(presets->preset(0)));
                } },
            { "save and install",
                [](EffectModel& m, QWidget*) {
                    // Saving must not try to write the built-ins shown into the folder, and asking
                    // for an installation that replaces files must not either. expectUntouched()
                    // is what checks this, as neither result is looked at here.
                    m.save();
                    m.installBuiltIns(true, true);
                } },
        };
        // The panels' settings differ from every built-in preset's.
        VL::Test::setDouble(*VL::Test::group(*m_controls, 1), "Scale", 2.99);
        // Each attempt has a freshly loaded model, so a change that one of them lets through
        // cannot influence the next.
        for (const Attempt& a : attempts) {
            SCOPED_TRACE(a.name);
            EffectModel model(nullptr);
            model.load();
            ASSERT_TRUE(model.isReadOnly());
            QStringList contents;
            // One line for each gallery, its name and then its presets joined by commas, in row
            // order. A rename, move, removal or addition at either level changes the result.
            const auto describe = [&model] {
                QStringList rows;
                for (int row = 0; row < model.rowCount(); ++row)
                    rows << model.preset(row)->name() + QLatin1Char(':')
                            + namesOf(*model.preset(row)->childModel()).join(u',');
                return rows;
            };
            const QStringList before = describe();
            QWidget parent;
            {
                // No dialog, chooser or question: nothing is scripted, so any would fail.
                ScriptedAsker asker;
                a.operation(model, &parent);
            }
            EXPECT_EQ(describe(), before);
            EXPECT_FALSE(model.isModified());
            EXPECT_TRUE(model.removedPresets().isEmpty());
            expectUntouched();
        }
    }

    // Each case spoils one thing and states the exact reason the load must give for it. The
    // lambdas get the path without its closing separator, so the same path can also be used for a
    // file.
    const UnusableCase kUnusableCases[] = {
        { "a file where the folder belongs",
            [](const QString& galleries, const QString&) {
                // The folder has to go first, as a file cannot take its name while it is there.
                QDir(galleries).removeRecursively();
                writeAll(galleries, "in the way");
            },
            QStringLiteral("a file stands where the folder belongs"), false },
        { "the presets folder above it is a file",
            [](const QString&, const QString& root) {
                QDir(root).removeRecursively();
                writeAll(root, "in the way");
            },
            QStringLiteral("a file stands where the folder belongs"), false, true },
        { "a folder that cannot be read",
            [](const QString& galleries, const QString&) {
                // A gallery of the user's lies in the locked folder, so the folder is not empty,
                // although the program cannot see that. It must not be taken for a first run and
                // filled with built-ins.
                writeAll(galleries + QStringLiteral("/Mine.ffx"),
                    galleryFile(QStringLiteral("Mine"), 0));
                // Done after the file is written, since nothing can be created in the folder once
                // its permissions are gone.
                ASSERT_TRUE(QFile::setPermissions(galleries, QFileDevice::Permissions()));
            },
            QStringLiteral("the folder cannot be read"), true },
        { "a read-only data folder on the first run",
            [](const QString&, const QString& root) {
                QDir(root).removeRecursively();
                // The root is made again without a galleries folder in it, and only then closed to
                // writing. The load finds the folder missing and fails to make it, which is why
                // the reason names the root.
                ASSERT_TRUE(QDir().mkpath(root));
                ASSERT_TRUE(
                    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            },
            QStringLiteral("it cannot be made, \u00ab%1\u00bb is read-only"), true },
        { "an empty read-only folder",
            [](const QString& galleries, const QString&) {
                // The folder can still be listed and is empty, so the load takes it for a first
                // run and goes on to copy; it is the copying that fails.
                ASSERT_TRUE(QFile::setPermissions(
                    galleries, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            },
            QStringLiteral("the built-in presets cannot be copied into it (Permission denied)"),
            true },
    };

    INSTANTIATE_TEST_SUITE_P(Folders, UnusableFolderTest, testing::ValuesIn(kUnusableCases),
        [](const testing::TestParamInfo<UnusableCase>& info) {
            // googletest accepts only letters, digits and underscores in these names, so
            // everything else is dropped: "an empty read-only folder" becomes
            // "anemptyreadonlyfolder". The names must still differ from each other afterwards.
            std::string name;
            for (const char* c = info.param.name; *c; ++c) {
                // The cast is needed because isalnum() is undefined for negative values, which a
                // plain char can have.
                if (std::isalnum(static_cast<unsigned char>(*c)))
                    name += *c;
            }
            return name;
        });

    // Uses no fixture, so that no main window exists while the import runs. The window made in the
    // inner block is destroyed again at its end.
    TEST(PresetFoldersWithoutWindowTest, ImportCarriesItsChooserOnTheGivenParent)
    {
        {
            // The presets root is known from here on, for the whole program.
            VL::Test::TestMainWnd window;
            ASSERT_FALSE(VLPresetManager::userFolder(1, false).isEmpty());
        }
        // Checks the condition the test depends on: with a main window the chooser would be given
        // another parent and the last checks would say nothing about this case.
        ASSERT_EQ(VLPluginMainWndBase::instance(), nullptr);
        QTemporaryDir chosenIn;
        const QString chosen = QDir(chosenIn.path()).filePath(QStringLiteral("Alone.ffx"));
        writeAll(chosen, galleryFile(QStringLiteral("Alone"), 0));
        EffectModel model(nullptr);
        QWidget parent;
        ScriptedAsker asker;
        asker.answerFile(chosen);
        EXPECT_TRUE(model.importPreset(QStringLiteral("Import gallery"), QString(), &parent));
        ASSERT_EQ(asker.fileQuestions.size(), 1);
        // The widget passed in becomes the chooser's parent directly. With a main window, as in
        // the import test above, it has to be a different one.
        EXPECT_EQ(asker.fileQuestions[0].parent, &parent);
        EXPECT_EQ(namesOf(model), QStringList({ "Alone" }));
    }

} // namespace
} // namespace VL
