/*
 * Prepares an application for the editor's tests and drives its combo boxes. A global environment,
 * registered while the program's statics are initialised, installs the style and builds the kit's
 * statics that the tests rely on. After each test the fixture clears what that test left in the
 * application.
 */
#include "StyleSheetEditorTestSupport.h"

#include "QtTestEnvironment.h"
#include "UIKitStatics.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTest>

#include <memory>

namespace VL::Test {

namespace {

    /// The application as the main window sets it up: the framework's style, the kit's
    /// statics. The statics go before the application.
    class EditorEnvironment : public QtTestEnvironment {
    public:
        void TearDown() override
        {
            m_statics.reset();
            QtTestEnvironment::TearDown();
        }

    protected:
        void started() override
        {
            QApplication::setStyle(new VantorelStyle);
            m_statics = std::make_unique<UIKitStatics>();
        }

    private:
        std::unique_ptr<UIKitStatics> m_statics;
    };

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new EditorEnvironment);

} // namespace

QString resourceText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

void activateEntry(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << text.toStdString();
    ASSERT_GE(combo->count(), 2);
    // Parks on a neighbour so that the key press is a real move: for entry 2 it selects 1 and
    // presses Down, for entry 0 it selects 1 and presses Up.
    combo->setCurrentIndex(index > 0 ? index - 1 : index + 1);
    QTest::keyClick(combo, index > 0 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentIndex(), index) << text.toStdString();
}

void EditorTest::TearDown()
{
    // Cleared first: while an application sheet is set, QApplication::style() returns Qt's own
    // sheet style, and the cast below would fail.
    qApp->setStyleSheet(QString());
    if (!qobject_cast<VantorelStyle*>(QApplication::style()))
        QApplication::setStyle(new VantorelStyle);
}

} // namespace VL::Test
