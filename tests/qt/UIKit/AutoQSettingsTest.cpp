#include "AutoQSettings.h"

#include "UIKitTestSupport.h"
#include "VLTestApp.h"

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

} // namespace

} // namespace VL
