#include "OndrixPreview.h"

#include "CurvePreviewColors.h"
#include "OndrixCmd.h"
#include "OndrixCmdContext.h"

#include "CmdExecutionManager.h"
#include "DIBitmap.h"
#include "ImageViewPainting.h"
#include "Settings.h"
#include "SharedImage.h"
#include "TBaseFactory.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QPainter>

namespace VL {

namespace {

    using PreviewCommandFactory = TBaseFactory<OndrixCmd, VLC_DIB_COMMAND, 1, 0>;

    /// The viewing quality the previews render at: the coarsest grid.
    constexpr int32_t kPreviewQuality = 0;
    const QColor kDisabledVeil(128, 128, 128, 128);

} // namespace

struct OndrixPreview::Private {
    /// The drop shadow and the empty picture area, at the contents size; made at paints.
    QImage frameImage;
    /// The frame image and the shown picture premultiplied, as painting wants them: converted
    /// once per new frame or picture, not at every paint.
    QImage framePainted;
    QImage shownPainted;
    QRect previewRect;
    SharedImage background;
    SharedImage shown;
    SharedImage work;
    MasterParams params;
    /// Turns a record into a settings tree for the manager.
    OndrixCmdContext scratch { false, true };
    CmdExecutionManager* manager = nullptr;

    /// Guards the work image against the GUI thread's copy and `resultReady`.
    QMutex workMutex;
    /// Set when a render ended with success and its picture was not taken yet.
    bool resultReady = false;
    /// How often the shown picture was converted for painting.
    int conversions = 0;
};

OndrixPreview::OndrixPreview(QWidget* parent)
    : QFrame(parent)
    , d(std::make_unique<Private>())
{
    VL_RegisterOXMetaTypes();
    auto* context = new OndrixCmdContext(false, true);
    d->manager = new CmdExecutionManager(new PreviewCommandFactory, context);
    // Previews start at once.
    d->manager->setLaunchDelay(0, true);
    d->manager->setLaunchDelay(0, false);
    connect(
        d->manager, &CmdExecutionManager::commandFinished, this, &OndrixPreview::takeFinishedImage);
    VL_CannotFail(context->setPreviewMode(true), "taking the preview mode only records it");
    // The quality lives in the context's record only, which no settings copy changes.
    context->setQuality(kPreviewQuality);
}

OndrixPreview::~OndrixPreview()
{
    // The manager first: deleting it waits for its worker, which still uses the images.
    delete d->manager;
    d->manager = nullptr;
}

QRect OndrixPreview::previewRect() const { return d->previewRect; }

QImage OndrixPreview::shownImage() const
{
    return d->shown.isValid() ? d->shown.image()->copy() : QImage();
}

const MasterParams& OndrixPreview::storedParams() const { return d->params; }

CmdExecutionManager* OndrixPreview::executionManager() const { return d->manager; }

QRectF OndrixPreview::viewedArea() const
{
    return QRectF(0, 0, d->previewRect.width(), d->previewRect.height());
}

bool OndrixPreview::onStart(ProgressWatch*)
{
    QMutexLocker lock(&d->workMutex);
    d->resultReady = false;
    if (d->work.isValid() && d->background.isValid())
        VL_CannotFail(d->work.bitmap()->copy(*d->background.bitmap(), nullptr, nullptr, nullptr),
            "the images are valid and of one size and format");
    return true;
}

bool OndrixPreview::onRange(int32_t) { return true; }

bool OndrixPreview::onProgress(int32_t) { return true; }

bool OndrixPreview::onArea(const Rect&) { return true; }

void OndrixPreview::onFinish(VLE_ERROR_CODE result, uint32_t)
{
    // A cancelled or failed render leaves the shown picture as it was.
    QMutexLocker lock(&d->workMutex);
    d->resultReady = result == VLE_SUCCESS;
}

void OndrixPreview::takeFinishedImage()
{
    {
        QMutexLocker lock(&d->workMutex);
        // A render started since then has cleared the flag: its own finish brings its picture.
        if (d->resultReady && d->shown.isValid() && d->work.isValid())
            VL_CannotFail(d->shown.bitmap()->copy(*d->work.bitmap(), nullptr, nullptr, nullptr),
                "the images are valid and of one size and format");
        d->resultReady = false;
    }
    d->shownPainted = QImage();
    repaint();
}

bool OndrixPreview::remakeImages()
{
    // The manager's views and its worker use the images: both are let go first.
    // A render that is not running has nothing to abort.
    d->manager->abortCommand();
    // Null images only unbind the manager: its false says so and is what is wanted here.
    static_cast<void>(d->manager->setImages(nullptr, nullptr, nullptr));
    QMutexLocker lock(&d->workMutex);
    d->resultReady = false;
    const QSize size = d->previewRect.size();
    d->background.create(size, QImage::Format_ARGB32);
    d->shown.create(size, QImage::Format_ARGB32);
    d->work.create(size, QImage::Format_ARGB32);
    if (!d->background.isValid() || !d->shown.isValid() || !d->work.isValid()) {
        d->background.release();
        d->shown.release();
        d->work.release();
        return false;
    }
    d->background.image()->fill(VL_CurvePreviewColors(this, true).fill);
    VL_CannotFail(d->shown.bitmap()->copy(*d->background.bitmap(), nullptr, nullptr, nullptr),
        "the images are valid and of one size and format");
    VL_CannotFail(d->work.bitmap()->copy(*d->background.bitmap(), nullptr, nullptr, nullptr),
        "the images are valid and of one size and format");
    d->shownPainted = QImage();
    lock.unlock();
    // The command reads the background and writes the work image; never the shown one.
    return d->manager->setImages(d->background.bitmap(), d->work.bitmap(), nullptr);
}

void OndrixPreview::updateControl(VL::MasterParams params)
{
    if (!d->previewRect.isValid()) {
        d->params = params;
        return;
    }
    bool force = false;
    if (!d->background.isValid() || d->background.image()->size() != d->previewRect.size()) {
        if (!remakeImages()) {
            d->params = params;
            return;
        }
        force = true;
    }
    if (!force && params == d->params)
        return;
    d->params = params;

    d->scratch.setMasterParams(params);
    if (Settings* edited = d->manager->getSettings())
        edited->copy(*d->scratch.getSettings());
    d->manager->launch(this, this, false);
}

void OndrixPreview::prepareFrameImage()
{
    const QSize size = contentsRect().size();
    if (!d->frameImage.isNull() && d->frameImage.size() == size)
        return;
    if (d->frameImage.size() != size)
        d->frameImage = QImage(size, QImage::Format_ARGB32);
    d->frameImage.fill(Qt::transparent);
    d->framePainted = QImage();
    const int w = size.width();
    const int h = size.height();
    d->previewRect = QRect(
        QPoint(kShadowMargin, kShadowMargin), QPoint(w - kShadowMargin - 1, h - kShadowMargin - 1));
    if (d->frameImage.isNull())
        return;

    QPainter painter(&d->frameImage);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect cell(0, 0, w, h);
    VL_DrawImageShadow(&painter, QRect(QPoint(7, 7), QPoint(w - 10, h - 10)), cell);
    if (d->previewRect.isValid())
        painter.fillRect(d->previewRect, VL_CurvePreviewColors(this, true).fill);
    painter.end();
    d->framePainted = d->frameImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int OndrixPreview::paintedConversions() const { return d->conversions; }

void OndrixPreview::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    drawFrame(&painter);
    prepareFrameImage();
    // Not made yet, or made for another size: the finished render repaints.
    if (!d->shown.isValid() || d->shown.image()->size() != d->previewRect.size()) {
        updateControl(d->params);
        return;
    }
    const QPoint origin = contentsRect().topLeft();
    if (!d->framePainted.isNull())
        painter.drawImage(origin, d->framePainted);
    if (d->shownPainted.isNull()) {
        d->shownPainted = d->shown.image()->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ++d->conversions;
    }
    const QRect picture = d->previewRect.translated(origin);
    painter.drawImage(picture, d->shownPainted);
    if (!isEnabled())
        painter.fillRect(picture, kDisabledVeil);
}

} // namespace VL
