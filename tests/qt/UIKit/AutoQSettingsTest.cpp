#include "AutoQSettings.h"

#include "SmallDisk.h"
#include "SpecialFiles.h"
#include "UIKitTestSupport.h"
#include "VLTestApp.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>

#include <sys/resource.h>

namespace VL {

namespace auto_q_settings_test {

    /// An application whose short version text the test chooses (null: none).
    class VersionedApp : public Test::VLTestApp {
    public:
        explicit VersionedApp(const char* version)
            : m_version(version)
        {
        }
        const char* getOrganizationName() override { return "Kit Org"; }
        const char* getApplicationName() override { return "Kit App"; }
        const char* getVersion(bool full) override { return full ? "9.9999" : m_version; }

    private:
        const char* m_version;
    };

    using AutoQSettingsTest = Test::TemporaryStoreTest;

    /// The store as a reader that knows nothing of versions sees it.
    std::unique_ptr<QSettings> rawStore()
    {
        return std::make_unique<QSettings>(QStringLiteral("Kit Org"), QStringLiteral("Kit App"));
    }

    /// Qt's warnings while it lives (an unmatched `endGroup` gives one).
    class WarningCatcher {
    public:
        WarningCatcher() { s_previous = qInstallMessageHandler(&WarningCatcher::handle); }
        ~WarningCatcher() { qInstallMessageHandler(s_previous); }
        static inline QStringList warnings;

    private:
        static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
        {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings << message;
        }
        static inline QtMessageHandler s_previous = nullptr;
    };

    TEST_F(AutoQSettingsTest, KeysLandInTheVersionGroupOrAtApplicationLevel)
    {
        struct Case {
            const char* name;
            const char* version;
            const char* storedAs;
        };
        const Case cases[] = {
            { "product's short version", "1.1", "1.1/Preferences/General/Key" },
            { "no version text", nullptr, "Preferences/General/Key" },
            { "empty version text", "", "Preferences/General/Key" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            rawStore()->clear();
            VersionedApp app(c.version);
            WarningCatcher::warnings.clear();
            {
                const WarningCatcher catcher;
                AutoQSettings settings(app);
                settings.beginGroup(QStringLiteral("Preferences/General"));
                settings.setValue(QStringLiteral("Key"), 42);
                // The caller closes what it opened; the wrapper closes only its own group.
                settings.endGroup();
                EXPECT_EQ(settings.group(),
                    c.version && *c.version ? QString::fromLatin1(c.version) : QString());
            }
            // Without a version group the wrapper ended none: Qt would warn of an unmatched end.
            EXPECT_TRUE(WarningCatcher::warnings.isEmpty())
                << WarningCatcher::warnings.join('\n').toStdString();
            EXPECT_EQ(rawStore()->allKeys(), QStringList { QString::fromLatin1(c.storedAs) });
            EXPECT_EQ(rawStore()->value(QString::fromLatin1(c.storedAs)).toInt(), 42);
        }
    }

    TEST_F(AutoQSettingsTest, TheNextObjectReadsWhatThePreviousOneWrote)
    {
        {
            AutoQSettings writer;
            writer.setValue(QStringLiteral("Highlight background"), false);
        }
        AutoQSettings reader;
        EXPECT_FALSE(reader.value(QStringLiteral("Highlight background"), true).toBool());
        // Under the module's application ("VL Test", version "1.0").
        EXPECT_EQ(reader.group(), QStringLiteral("1.0"));
    }

    TEST_F(AutoQSettingsTest, AnUnwrittenKeyGivesTheDefault)
    {
        AutoQSettings settings;
        EXPECT_EQ(settings.value(QStringLiteral("Never written"), 17).toInt(), 17);
        EXPECT_FALSE(settings.contains(QStringLiteral("Never written")));
    }

    TEST_F(AutoQSettingsTest, AStoreFileThatIsNoRegularFileIsNeitherReadNorWritten)
    {
        // The application's file, and the organisation's, which QSettings reads as well. A
        // pipe would block QSettings' open for good; a link to a device would be replaced by
        // a file on the first write.
        const QString folder = m_storeDir.path() + QStringLiteral("/Kit Org");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString files[] = { folder + QStringLiteral("/Kit App.conf"),
            m_storeDir.path() + QStringLiteral("/Kit Org.conf") };
        VersionedApp app("1.1");
        for (const QString& file : files) {
            for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
                SCOPED_TRACE(c.name);
                SCOPED_TRACE(file.toStdString());
                ASSERT_TRUE(VL::Test::makeSpecial(file, c.kind));
                const VL::Test::Fingerprint before = VL::Test::fingerprint(file);
                {
                    AutoQSettings settings(app);
                    EXPECT_EQ(settings.refusal(),
                        QStringLiteral("\u00ab%1\u00bb: ").arg(QDir::toNativeSeparators(file))
                            + QString::fromUtf8(c.reason)
                            + (c.kind == VL::Test::SpecialKind::Oversized
                                    ? QStringLiteral(", more than any such file holds.")
                                    : QString()));
                    // The defaults; what is set lasts as long as the object.
                    EXPECT_EQ(settings.value(QStringLiteral("Key"), 17).toInt(), 17);
                    settings.setValue(QStringLiteral("Key"), 42);
                    EXPECT_EQ(settings.value(QStringLiteral("Key")).toInt(), 42);
                    settings.sync();
                    EXPECT_NE(settings.status(), QSettings::NoError);
                }
                EXPECT_EQ(VL::Test::fingerprint(file), before);
                // Nothing else was written either: the folder holds what the test made.
                QStringList made = QDir(folder).entryList(
                    QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
                made.removeAll(QStringLiteral("Kit App.conf"));
                made.removeAll(QStringLiteral("Kit App.conf.target"));
                EXPECT_EQ(made, QStringList());
                // The store is used again once the file is gone.
                ASSERT_TRUE(QFile::remove(file) || QDir(file).removeRecursively());
                QFile::remove(file + QStringLiteral(".target"));
                AutoQSettings settings(app);
                EXPECT_EQ(settings.refusal(), QString());
            }
        }
    }

    QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    /// Files written by this process fail at their `limit`th byte (EFBIG) while it lives, as
    /// a disk that fills up in the middle of a write does.
    class FileSizeLimit {
    public:
        explicit FileSizeLimit(rlim_t limit)
        {
            m_signal = std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &m_previous);
            rlimit lowered = m_previous;
            lowered.rlim_cur = limit;
            m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
        ~FileSizeLimit()
        {
            setrlimit(RLIMIT_FSIZE, &m_previous);
            std::signal(SIGXFSZ, m_signal);
        }
        FileSizeLimit(const FileSizeLimit&) = delete;
        FileSizeLimit& operator=(const FileSizeLimit&) = delete;
        bool set() const { return m_set; }

    private:
        rlimit m_previous {};
        void (*m_signal)(int) = nullptr;
        bool m_set = false;
    };

    TEST_F(AutoQSettingsTest, ASaveThatDoesNotReachTheDiskWholeKeepsTheOldFile)
    {
        // QSaveFile reports a full disk's failed last flush as success: a small file is then
        // left empty or short. A large one fails at an earlier write.
        struct Case {
            const char* name;
            bool fullDisk; ///< else the write fails at its `failAt`th byte
            qsizetype newBytes;
            rlim_t failAt;
            const char* why;
        };
        const Case cases[] = {
            { "full disk, small file", true, 100, 0, "There is no space left on the disk." },
            { "full disk, large file", true, 3 << 20, 0, "There is no space left on the disk." },
            { "fails at byte 40, small file", false, 100, 40,
                "It could not be written completely." },
            { "fails at byte 1 MiB, large file", false, 3 << 20, 1 << 20,
                "It could not be written completely." },
        };
        const QString folder = m_storeDir.path() + QStringLiteral("/Kit Org");
        const QString file = folder + QStringLiteral("/Kit App.conf");
        ASSERT_TRUE(QDir().mkpath(folder));
        VL::Test::SmallDisk disk(folder, 8 << 20);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why();
        VersionedApp app("1.1");
        const QString key = QStringLiteral("Window/State");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            {
                AutoQSettings old(app);
                old.setValue(key, QStringLiteral("old"));
                ASSERT_EQ(old.save(), QString());
            }
            (void)AutoQSettings::takeNotes();
            const QByteArray before = fileBytes(file);
            ASSERT_TRUE(before.contains("Window\\State=old")) << before.toStdString();
            const QString filler = folder + QStringLiteral("/filler");
            if (c.fullDisk) {
                ASSERT_TRUE(VL::Test::SmallDisk::fill(filler));
            }
            QString why;
            {
                AutoQSettings settings(app);
                settings.setValue(key, QString(c.newBytes, QLatin1Char('n')));
                std::optional<FileSizeLimit> limit;
                if (!c.fullDisk) {
                    limit.emplace(c.failAt);
                    ASSERT_TRUE(limit->set());
                }
                why = settings.save();
            }
            EXPECT_EQ(why, QString::fromUtf8(c.why));
            EXPECT_EQ(fileBytes(file), before);
            // Nothing is left beside it: no new file, no copy kept.
            QStringList entries
                = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            entries.removeAll(QStringLiteral("filler"));
            EXPECT_EQ(entries, QStringList { QStringLiteral("Kit App.conf") });
            // Told once, with the file and the reason.
            EXPECT_EQ(AutoQSettings::takeNotes(),
                QStringList { QStringLiteral("The settings could not be saved to \u00ab%1\u00bb: "
                                             "%2 The file keeps the settings saved before.")
                                  .arg(QDir::toNativeSeparators(file), why) });
            // With room again the next save is written whole.
            QFile::remove(filler);
            {
                AutoQSettings settings(app);
                settings.setValue(key, QStringLiteral("new"));
                EXPECT_EQ(settings.save(), QString());
            }
            EXPECT_TRUE(fileBytes(file).contains("Window\\State=new"));
            EXPECT_EQ(AutoQSettings::takeNotes(), QStringList());
        }
    }

} // namespace

} // namespace VL
