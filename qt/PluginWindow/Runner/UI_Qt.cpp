#include "UI_Qt.h"

#include "DisplayCheck.h"
#include "UIKitStatics.h"
#include "VLPluginMainWndBase.h"
#include "VLPluginMainWndParams.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace VL {

namespace {

    bool g_createdApplication = false;
    void* g_mainWindowHandle = nullptr;

    // QApplication keeps references to its argument count and vector for its whole life, and
    // takes the options it reads out of them: both are set again for each application.
    int g_argc = 1;
    char g_programName[] = "oxplugin64";
    char g_platformOption[] = "-platform";
    QByteArray g_platforms;
    char* g_argv[] = { g_programName, nullptr, nullptr, nullptr };

    /// The platform that always starts, tried after those the display check approved.
    constexpr char kFallbackPlatform[] = "offscreen";

    /// A new QApplication on the platforms Qt would try, then offscreen, or null. Qt ends the
    /// process when none of its platforms starts: a display that accepted the check and refuses
    /// Qt a moment later (an X server going down, or out of clients) would take the host with
    /// it. It ends in offscreen instead, where no window can be seen, and the application is
    /// deleted again: null, said on stderr.
    QApplication* makeApplication()
    {
        const QList<QByteArray> platforms = VL_DisplayPlatforms();
        const bool fallbackAsked = std::any_of(platforms.begin(), platforms.end(),
            [](const QByteArray& p) { return p.trimmed().startsWith(kFallbackPlatform); });
        g_platforms = platforms.join(';');
        if (!fallbackAsked)
            g_platforms += QByteArray(";") + kFallbackPlatform;
        g_argc = 3;
        g_argv[1] = g_platformOption;
        g_argv[2] = g_platforms.data();
        auto* application = new QApplication(g_argc, g_argv);
        if (fallbackAsked || QGuiApplication::platformName() != QLatin1String(kFallbackPlatform))
            return application;
        delete application;
        std::fprintf(stderr, "%s: cannot open the window: no display to open the window on (%s)\n",
            g_programName, "the display refused the window system's connection");
        return nullptr;
    }

    constexpr int kWindowWidths[] = { 1280, 1152, 1024 };
    constexpr int kWindowHeight = 826;
    /// How long the events queued by a closed window get before the application goes.
    constexpr int kDrainMs = 200;

    QApplication* guiApplication()
    {
        return qobject_cast<QApplication*>(QCoreApplication::instance());
    }

    /// The application this session made, deleted when the session ends (after everything
    /// it shows: widgets must not outlive it).
    class SessionApplication {
    public:
        SessionApplication()
            : m_made(QCoreApplication::instance() == nullptr)
        {
        }
        ~SessionApplication()
        {
            if (m_made)
                delete QCoreApplication::instance();
        }
        SessionApplication(const SessionApplication&) = delete;
        SessionApplication& operator=(const SessionApplication&) = delete;

        /// True when this session made the application (it runs the application's loop).
        bool made() const { return m_made; }

    private:
        bool m_made;
    };

    /// The look of an application this module did not make (a Qt host's, a test program's):
    /// the product's windows install their style and style sheet on the application, and
    /// the host must get its own back before the module, which holds the style's code, may
    /// be unloaded.
    class BorrowedLook {
    public:
        explicit BorrowedLook(bool borrowed)
        {
            QApplication* app = guiApplication();
            if (!borrowed || app == nullptr)
                return;
            m_kept = true;
            m_style = QApplication::style()->name();
            m_styleSheet = app->styleSheet();
            m_palette = QApplication::palette();
        }
        ~BorrowedLook()
        {
            QApplication* app = guiApplication();
            if (!m_kept || app == nullptr)
                return;
            app->setStyleSheet(m_styleSheet);
            // Replaces (and so deletes) a style the session installed.
            QApplication::setStyle(m_style);
            QApplication::setPalette(m_palette);
        }
        BorrowedLook(const BorrowedLook&) = delete;
        BorrowedLook& operator=(const BorrowedLook&) = delete;

    private:
        bool m_kept = false;
        QString m_style;
        QString m_styleSheet;
        QPalette m_palette;
    };

    /// The native frame of a top-level widget: how far its frame reaches beyond its client
    /// area on each side.
    QMargins frameMargins(const QWidget& widget)
    {
        const QRect frame = widget.frameGeometry();
        const QRect client = widget.geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom());
    }

    void showWindowModal(QWidget& widget)
    {
        widget.setUpdatesEnabled(false);
        widget.setWindowModality(Qt::WindowModal);
        widget.show();
        widget.setUpdatesEnabled(true);
    }

    /// Ends a local event loop once its window is hidden for good (closed, not minimised).
    class CloseWatcher : public QObject {
    public:
        CloseWatcher(QWidget& window, QEventLoop& loop)
            : m_window(&window)
            , m_loop(loop)
        {
            window.installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == m_window && event->type() == QEvent::Hide && !m_window->isVisible())
                m_loop.quit();
            return false;
        }

    private:
        QPointer<QWidget> m_window;
        QEventLoop& m_loop;
    };

    /// Runs a local loop until `window` closes; at once when it is no longer shown.
    int runUntilClosed(QWidget& window)
    {
        QEventLoop loop;
        const CloseWatcher watcher(window, loop);
        if (!window.isVisible())
            return 0;
        return loop.exec();
    }

} // namespace

bool UI_Qt::ensureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        const QString problem = VL_DisplayProblem();
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s: cannot open the window: %s\n", g_programName,
                problem.toLocal8Bit().constData());
            return false;
        }
        if (makeApplication() == nullptr)
            return false;
        g_createdApplication = true;
        QObject::connect(guiApplication(), &QGuiApplication::lastWindowClosed, guiApplication(),
            &QCoreApplication::quit);
    }
    VL_RegisterKitResources();
    return guiApplication() != nullptr;
}

bool UI_Qt::createdApplication() { return g_createdApplication; }

void* UI_Qt::mainWindowHandle() { return g_mainWindowHandle; }

QSize UI_Qt::mainWindowSize(const QRect& screen, const QRect& available)
{
    int width = kWindowWidths[std::size(kWindowWidths) - 1];
    for (const int candidate : kWindowWidths) {
        if (candidate <= screen.width()) {
            width = candidate;
            break;
        }
    }
    const int height
        = available.height() > 0 ? std::min(kWindowHeight, available.height()) : kWindowHeight;
    return QSize(width, height);
}

int UI_Qt::runPluginSession(void* dialog, void*, const char* title, uint8_t* accepted)
{
    if (accepted != nullptr)
        *accepted = 0;
    const SessionApplication application;
    if (!ensureApplication())
        return 1;
    const BorrowedLook look(!application.made());

    const int result = [&] {
        // No carrier window can hold a Qt widget on this platform: a given handle only makes
        // the window a child of the container, as it would be on the carrier.
        const auto container = std::make_unique<QWidget>();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect screenRect = screen != nullptr ? screen->geometry() : QRect();
        const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();

        VLPluginMainWndParams params(
            mainWindowSize(screenRect, available), QString::fromUtf8(title ? title : ""));
        adjustMainWndParams(params);
        params.frameMargins = frameMargins(*container);

        std::unique_ptr<VLPluginMainWndBase> window(
            createMainWindow(params, dialog != nullptr ? container.get() : nullptr));
        if (window == nullptr || !window->isBuilt())
            return 1;

        window->initWindow();
        window->initPresetPreviews();
        // The window's minimum size comes from the record; on a small screen it is bounded by
        // the screen, so that the whole window can be seen.
        if (available.isValid())
            window->setMinimumSize(window->minimumSize().boundedTo(available.size()));
        g_mainWindowHandle = reinterpret_cast<void*>(window->winId());
        showWindowModal(*window);

        const int loopResult = application.made() ? QApplication::exec() : runUntilClosed(*window);
        g_mainWindowHandle = nullptr;
        if (accepted != nullptr)
            *accepted = window->isAccepted() ? 1 : 0;
        window.reset();
        if (application.made()) {
            // Events the closed window left queued (keys, paints) are delivered now, while
            // nothing they could reach is deleted.
            QTimer::singleShot(kDrainMs, guiApplication(), &QCoreApplication::quit);
            QApplication::exec();
        }
        return loopResult;
    }();
    return result;
}

int UI_Qt::runAboutSession(void* dialog, void*)
{
    const SessionApplication application;
    if (!ensureApplication())
        return 1;
    const BorrowedLook look(!application.made());

    // The application owns its style; the sheet comes with the style's resources.
    QApplication::setStyle(new VantorelStyle);
    QFile sheet(QStringLiteral(":/qss/vantorel.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        guiApplication()->setStyleSheet(QString::fromUtf8(sheet.readAll()));

    const auto container = std::make_unique<QWidget>();
    if (dialog != nullptr) {
        container->setFixedSize(0, 0);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            container->move(screen->geometry().center());
    }
    std::unique_ptr<QDialog> about(
        createAboutDialog(dialog != nullptr ? container.get() : nullptr));
    if (about == nullptr)
        return 1;
    showWindowModal(*about);
    if (application.made()) {
        QObject::connect(
            about.get(), &QDialog::finished, guiApplication(), &QCoreApplication::quit);
        return QApplication::exec();
    }
    about->exec();
    return 0;
}

} // namespace VL
