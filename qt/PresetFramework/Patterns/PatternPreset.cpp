/*
 * Keeps one colour pattern as a preset, together with its texts, two previews and its place in the
 * resource register. `load` picks a reader by the file's kind and hands the result to
 * `setPattern`, which replaces the old pattern, takes over its texts, draws the previews and
 * registers the id. `save` goes the other way and copies the preset's texts into the pattern
 * before writing it. The id is read from the pattern itself, so registering has to follow the
 * pattern's arrival and unregistering has to precede its release.
 */
#include "PatternPreset.h"

#include "DIBitmap.h"
#include "DibResampler.h"
#include "PatternFile.h"
#include "PatternImport.h"
#include "PatternPresetModel.h"
#include "UserFile.h"
#include "VLColorPattern.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLErrors.h"
#include "VLGeometry.h"
#include "VLPresetManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace VL {

namespace {

    // A pattern without an image counts as no pattern throughout this class.
    bool usable(const VLColorPattern* pattern) { return pattern && pattern->getDIB(false); }

    /// A one-layer document of `size` in the image's format filled by `fill`, or null.
    template <typename Fill>
    VLDibDocument* previewDocument(const DIBitmap& image, const QSize& size, Fill fill)
    {
        // Belongs to this function until it is returned; both a false result and an exception from
        // `fill` delete it, so the caller gets a finished document or null.
        VLDibDocument* document
            = VLDibDocument::fromDib(Size(size.width(), size.height()), image.getPixelFormat());
        if (!document)
            return nullptr;
        try {
            if (!fill(*document->activeLayer()->getDib())) {
                delete document;
                return nullptr;
            }
        } catch (const VLSysException&) {
            delete document;
            return nullptr;
        }
        document->updateLayer(document->activeIndex(), document->documentRect());
        return document;
    }

} // namespace

PatternPreset::PatternPreset(GenericPresetModel* owner)
    : GenericPreset(owner)
{
}

PatternPreset::~PatternPreset()
{
    // A destroyed preset must not stay findable by its id.
    SharedResource::unregisterResource(this);
    // Released after the unregistering, since `uuid()` gives a null id once the pattern is gone.
    m_pattern.reset();
    setActualSizePreview(nullptr);
}

QUuid PatternPreset::uuid() const
{
    if (!m_pattern)
        return QUuid();
    uint8_t id[16];
    std::copy_n(m_pattern->uid(), 16, id);
    return uuidFromMemoryImage(id);
}

VLColorPattern* PatternPreset::readNative(QIODevice* device)
{
    // Checked before the device is touched, so a preset outside a pattern list fails without
    // moving the read position.
    auto* model = qobject_cast<PatternPresetModel*>(owner());
    if (!model) {
        m_failureReason = VL_PatternText("The preset belongs to no pattern list.");
        return nullptr;
    }
    // Stays 0 when the file is too short for a header, and is recorded even if the read fails.
    int version = 0;
    VLColorPattern* pattern = readPatternFile(device, &version, &m_failureReason);
    setFileVersion(version);
    return pattern;
}

bool PatternPreset::load(QIODevice* device)
{
    m_failureReason.clear();
    auto* file = qobject_cast<QFile*>(device);
    if (!file) {
        m_failureReason = VL_PatternText("Patterns are read from files only.");
        return false;
    }
    // A file that arrives open is read from its current position and stays open; one opened here
    // is closed here.
    const bool opened = !file->isOpen();
    // Only a regular file is opened; its own header bounds what is read of it.
    if (opened) {
        m_failureReason = openUserFile(*file, kUnlimitedUserFileBytes);
        if (!m_failureReason.isEmpty())
            return false;
    }
    const QString suffix = QFileInfo(file->fileName()).suffix().toLower();
    bool native = false;
    std::unique_ptr<VLColorPattern> pattern;
    // The preset's own kind is tested before the suffixes of foreign files, and `native` later
    // decides whether the file can count as the preset's own.
    if (hasKindExtension(file)) {
        native = true;
        pattern.reset(readNative(file));
    } else if (suffix == u"pat") {
        QList<VLColorPattern*> patterns = importPatFile(file, &m_failureReason);
        // The readers give at most one pattern; one preset takes one.
        if (!patterns.isEmpty())
            pattern.reset(patterns.takeFirst());
        qDeleteAll(patterns);
    } else if (VLDibDocument::saveFormats().contains(suffix, Qt::CaseInsensitive)) {
        pattern.reset(readImagePattern(file, &m_failureReason));
    } else {
        m_failureReason = VL_PatternText("Files of this type hold no pattern.");
    }
    if (opened)
        file->close();

    if (!usable(pattern.get())) {
        pattern.reset();
        // The reader's reason is more exact, so the general one is used just when there is none.
        if (m_failureReason.isEmpty())
            m_failureReason = VL_PatternText("The file holds no usable pattern.");
        return false;
    }
    // A loaded pattern counts as unsaved until the test at the end finds that its file already
    // lies in the user folder.
    setModified(true);
    if (!setPattern(pattern.get()))
        return false;
    // Given up after `setPattern` has stored the pointer: released earlier, a refusal would leak
    // the pattern, and not released, it would be deleted twice.
    pattern.release();
    m_failureReason.clear();

    const QString userFolder = VLPresetManager::userFolder(PresetKindPattern, false);
    const QFileInfo info(file->fileName());
    // A file in a subfolder does not match, as the folder compared is the one directly holding the
    // file. `setFilePath` stands last so that the path is changed when the other conditions hold,
    // and a refused path leaves the preset modified.
    if (native && !userFolder.isEmpty() && QDir(userFolder) == QDir(info.absolutePath())
        && setFilePath(QDir::toNativeSeparators(file->fileName())))
        setModified(false);
    return true;
}

bool PatternPreset::save(QIODevice* device)
{
    if (!m_pattern)
        return false;
    // The pattern ignores a text equal to its own ignoring case: emptied first, it takes
    // the preset's spelling.
    const QByteArray texts[3] = { name().toUtf8(), author().toUtf8(), description().toUtf8() };
    // With the pattern named "oak" and the preset "Oak", setting the name directly would leave
    // "oak" in the file.
    m_pattern->setName("");
    m_pattern->setName(texts[0].constData());
    m_pattern->setAuthor("");
    m_pattern->setAuthor(texts[1].constData());
    m_pattern->setDescription("");
    m_pattern->setDescription(texts[2].constData());
    return writePatternFile(*m_pattern, device);
}

void PatternPreset::assign(const GenericPreset& other)
{
    GenericPreset::assign(other);
    const auto* source = qobject_cast<const PatternPreset*>(&other);
    if (!source || source == this || !usable(source->m_pattern.get()))
        return;
    // A copy, because each preset deletes its pattern and two must not hold the same one.
    auto* copy = new VLColorPattern(*source->m_pattern);
    // A refusal leaves ownership with the caller, so the copy is deleted here.
    if (!setPattern(copy))
        delete copy;
}

bool PatternPreset::isValid() const { return usable(m_pattern.get()); }

void PatternPreset::clear()
{
    GenericPreset::clear();
    SharedResource::unregisterResource(this);
    m_pattern.reset();
    setActualSizePreview(nullptr);
}

VLColorPattern* PatternPreset::pattern() const
{
    return usable(m_pattern.get()) ? m_pattern.get() : nullptr;
}

bool PatternPreset::setPattern(VLColorPattern* pattern)
{
    // False means the caller still owns the pattern. The pattern already held is refused because
    // `clear()` would delete it before it could be stored again.
    if (!pattern || pattern == m_pattern.get() || !usable(pattern))
        return false;
    // Comes before the texts are set, since it resets the base preset too, and while the old
    // pattern is still there for its id to be unregistered.
    clear();
    m_pattern.reset(pattern);
    setName(QString::fromUtf8(pattern->name()));
    setAuthor(QString::fromUtf8(pattern->author()));
    setDescription(QString::fromUtf8(pattern->description()));
    updatePreview(previewSize());
    // Last, when `uuid()` already answers with the new pattern's id.
    SharedResource::registerResource(this, false);
    return true;
}

void PatternPreset::updatePreview(const QSize& size)
{
    // Returns with the existing previews untouched.
    if (!usable(m_pattern.get()) || size.width() < 1 || size.height() < 1)
        return;
    const DIBitmap* image = m_pattern->getDIB(true);
    const int w = image->width();
    const int h = image->height();

    QSize fitted(w, h);
    // Scales up as well as down: for a size of 100 x 100, a 300 x 100 image becomes 100 x 33 and a
    // 20 x 10 one 100 x 50.
    fitted.scale(size, Qt::KeepAspectRatio);
    // The integer division can reach zero: 1000 x 4 fitted into 100 x 100 gives 100 x 0, raised
    // here to 100 x 1.
    fitted = fitted.expandedTo(QSize(1, 1));
    setPreview(previewDocument(*image, fitted, [&](DIBitmap& target) {
        DibResampler job;
        job.setup(RectR(0, 0, w, h), Rect(0, 0, fitted.width(), fitted.height()), 6, 0);
        job.resample(*image, target);
        return true;
    }));

    // Cropped from the top left corner, not scaled: a 300 x 100 image in 128 x 128 shows its first
    // 128 x 100 pixels.
    const QSize actual(std::min(w, size.width()), std::min(h, size.height()));
    setActualSizePreview(previewDocument(*image, actual, [&](DIBitmap& target) {
        const Rect part(0, 0, actual.width(), actual.height());
        return target.copy(*image, &part, nullptr, nullptr) == VLE_SUCCESS;
    }));
}

void PatternPreset::setActualSizePreview(VLDibDocument* document)
{
    // Without this test, passing the current document would delete it and keep its dangling
    // address.
    if (document == m_actualSizePreview)
        return;
    delete m_actualSizePreview;
    m_actualSizePreview = document;
}

} // namespace VL
