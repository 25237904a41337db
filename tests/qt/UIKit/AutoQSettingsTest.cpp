#include "AutoQSettings.h"

#include "SpecialFiles.h"
#include "UIKitTestSupport.h"
#include "VLTestApp.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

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

} // namespace

} // namespace VL
