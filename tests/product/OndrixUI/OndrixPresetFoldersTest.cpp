// The product window over a presets folder that cannot be used, or that holds damaged and
// oddly named galleries: the galleries it shows, the one message it gives through the asker,
// and the files left as they were after OK.

#include "OndrixWindowTestSupport.h"

#include "GenericPreset.h"
#include "GenericPresetModel.h"
#include "VLPresetManager.h"
#include "WindowWaits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <map>
#include <string>

namespace VL::Test {

namespace ondrix_preset_folders_test {

    class OndrixPresetFoldersTest : public OndrixWindowFixture {
    protected:
        /// Made but not built: the presets folder is known, the galleries are not loaded.
        void makeWindow()
        {
            VLPluginMainWndParams params = productParams();
            params.highQualityOutput = false;
            make(params);
            m_galleries = QDir::cleanPath(VLPresetManager::userFolder(PresetKindGallery, false));
            ASSERT_FALSE(m_galleries.isEmpty());
            m_root = QFileInfo(m_galleries).absolutePath();
        }
        /// Builds and shows the window made, as the runner does.
        void showWindow()
        {
            m_window->initWindow();
            m_window->initPresetPreviews();
            m_window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        }
        /// Shows the window and answers the one warning that it gives; its text, empty when
        /// none came (the test has failed then).
        std::string shownWarning()
        {
            m_asker->answer(QMessageBox::Ok);
            showWindow();
            if (!QTest::qWaitFor([&] { return !m_asker->questions.isEmpty(); }, kHangGuardMs)) {
                ADD_FAILURE() << "waited for a warning: none came";
                return {};
            }
            const ScriptedAsker::Question& q = m_asker->questions.at(0);
            EXPECT_EQ(q.icon, QMessageBox::Warning);
            EXPECT_EQ(q.title, QStringLiteral("Presets"));
            EXPECT_EQ(q.parent, m_window.get());
            return q.text.toStdString();
        }
        /// The galleries shown by the window's galleries list.
        QStringList shownGalleries() const
        {
            auto* view = m_window->findChild<QListView*>(QStringLiteral("effView"));
            EXPECT_NE(view, nullptr);
            QStringList names;
            if (view == nullptr || view->model() == nullptr)
                return names;
            for (int row = 0; row < view->model()->rowCount(); ++row)
                names << view->model()->index(row, 0).data(Qt::EditRole).toString();
            return names;
        }
        static void writeFile(const QString& path, const QByteArray& bytes)
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                << path.toStdString();
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        static QByteArray readFile(const QString& path)
        {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        /// Every entry of the folder, hidden ones included, with its bytes.
        static std::map<QString, QByteArray> snapshot(const QString& folder)
        {
            std::map<QString, QByteArray> entries;
            for (const QFileInfo& info :
                QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                entries[info.fileName()] = readFile(info.absoluteFilePath());
            return entries;
        }
        static QByteArray gallery(const QString& name, int number)
        {
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE VANTOREL_PRESET>\n"
                   "<gallery version=\"1.0\" number=\""
                + QByteArray::number(number) + "\"><name>" + name.toUtf8()
                + "</name><author/><description/><preset><name>one</name></preset></gallery>\n";
        }

        QString m_galleries; ///< the user's galleries folder, without a trailing separator
        QString m_root; ///< the presets folder above it
    };

    TEST_F(OndrixPresetFoldersTest, AnUnusableFolderShowsTheBuiltInGalleriesAndSaysWhyOnce)
    {
        makeWindow();
        // The presets folder is a file: neither the galleries nor any other kind can be kept.
        QDir(m_root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_root).absolutePath()));
        writeFile(m_root, "in the way");
        const auto restore = qScopeGuard([this] { QFile::remove(m_root); });

        EXPECT_EQ(shownWarning(),
            QStringLiteral("The folder \u00ab%1\u00bb cannot be used for presets: a file stands "
                           "where the folder belongs.\nThe built-in galleries are shown instead; "
                           "they cannot be changed until the folder can be used.")
                .arg(QDir::toNativeSeparators(m_root))
                .toStdString());

        EXPECT_EQ(shownGalleries(),
            QStringList({ "Abstractions", "Lines&Stripes", "Cubism", "Fire&Smoke", "Close-up",
                "Wallpapers&Patterns", "Miscellaneous", "Animals", "Flowers&Plants", "Items",
                "Outlined sketches", "Logos&Emblems", "Aliens" }));
        for (const char* button : { "addGallery", "editGallery", "removeGallery" }) {
            SCOPED_TRACE(button);
            auto* widget = m_window->findChild<QToolButton*>(QLatin1String(button));
            ASSERT_NE(widget, nullptr);
            EXPECT_FALSE(widget->isEnabled()) << "the built-in galleries are read-only";
        }

        // The gradients, loaded later from below the same folder, find it unusable too: the
        // window has said it once.
        ASSERT_EQ(VLPresetManager::presetModel(PresetKindGradient, false), nullptr);
        VLPresetManager::loadPresets(PresetKindGradient);
        ASSERT_NE(VLPresetManager::presetModel(PresetKindGradient, false), nullptr);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_asker->questions.size(), 1);

        // OK closes without a question about presets that could not be saved.
        m_window->accept();
        EXPECT_FALSE(m_window->isVisible());
        EXPECT_EQ(m_asker->questions.size(), 1);
        EXPECT_EQ(readFile(m_root), "in the way");
    }

    TEST_F(OndrixPresetFoldersTest, DamagedGalleriesAreNamedAndOkRewritesNothing)
    {
        makeWindow();
        QDir(m_galleries).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_galleries));
        const QDir folder(m_galleries);
        writeFile(
            folder.filePath(QStringLiteral("Nature.ffx")), gallery(QStringLiteral("Nature"), 0));
        // Twins that differ in case, a hidden file and a stored name with a backslash: shown
        // under names of their own, left as they are.
        writeFile(
            folder.filePath(QStringLiteral("Animals.ffx")), gallery(QStringLiteral("Animals"), 1));
        writeFile(
            folder.filePath(QStringLiteral("animals.ffx")), gallery(QStringLiteral("Animals"), 2));
        writeFile(folder.filePath(QStringLiteral(".x.ffx")), gallery(QStringLiteral("x"), 3));
        writeFile(folder.filePath(QStringLiteral("ab.ffx")), gallery(QStringLiteral("a\\b"), 4));
        writeFile(folder.filePath(QStringLiteral("Broken.ffx")), "<gallery><name>Broken");
        const std::map<QString, QByteArray> before = snapshot(m_galleries);

        EXPECT_EQ(shownWarning(),
            QStringLiteral("These files could not be read and were skipped; they are left as "
                           "they are:\n\u00ab%1\u00bb: The file is not a well-formed XML "
                           "document.")
                .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("Broken.ffx"))))
                .toStdString());

        const QStringList shown = shownGalleries();
        EXPECT_EQ(shown.size(), 5) << shown.join(u',').toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Nature")));
        EXPECT_TRUE(shown.contains(QStringLiteral("ab")));
        EXPECT_TRUE(shown.contains(QStringLiteral(".x")));
        auto* add = m_window->findChild<QToolButton*>(QStringLiteral("addGallery"));
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(add->isEnabled());

        ASSERT_TRUE(waitForIdle());
        m_window->accept();
        EXPECT_FALSE(m_window->isVisible());
        EXPECT_EQ(m_asker->questions.size(), 1);
        EXPECT_EQ(snapshot(m_galleries), before);
    }

} // namespace

} // namespace VL::Test
