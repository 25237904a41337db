#include "GenericPreset.h"

#include "GenericPresetModel.h"
#include "Parameter.h"
#include "PresetXml_p.h"
#include "Settings.h"
#include "UserFile.h"
#include "UserFileWriter.h"
#include "VLBaseApp.h"
#include "VLDibDocument.h"
#include "VLPresetManager.h"

#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <utility>

namespace VL {

namespace {

    const QString kSettings = QStringLiteral("settings");
    const QString kParameter = QStringLiteral("parameter");
    const QString kKey = QStringLiteral("key");
    const QString kEnabled = QStringLiteral("enabled");

    /// Where the notes of the document being read go; null outside a `load`.
    thread_local QStringList* t_readNotes = nullptr;

    /// Whether the parameter holds a colour.
    bool isColor(const Parameter* p)
    {
        return p->getType() == VLPT_COLOR || p->getType() == VLPT_RCOLOR;
    }

    /// The attribute as a decimal integer: `absent` without it, 0 when it is no number.
    int intAttribute(const QDomElement& element, const QString& name, int absent)
    {
        return element.hasAttribute(name) ? element.attribute(name).toInt() : absent;
    }

    /// The node's own parameter with the id (the tree's id lookup also searches children).
    Parameter* ownParameter(Settings& node, int id)
    {
        for (Parameter* p = node.getNextParameter(nullptr); p; p = node.getNextParameter(p)) {
            if (p->getId() == id)
                return p;
        }
        return nullptr;
    }

    void readParameter(const QDomElement& element, Settings& node)
    {
        const int id = intAttribute(element, kKey, -1);
        const QByteArray text = element.text().toLatin1();
        Parameter* byId = id != -1 ? ownParameter(node, id) : nullptr;
        if (byId && byId->fromString(text.constData()) == VLE_SUCCESS)
            return;
        // Fall back to the name inside the text: files from other versions may number their
        // parameters differently.
        for (Parameter* p = node.getNextParameter(nullptr); p; p = node.getNextParameter(p)) {
            if (p->fromString(text.constData()) == VLE_SUCCESS)
                return;
        }
        // A colour of this version that does not read keeps its value, and the user hears of it;
        // values of parameters this version no longer has are passed over quietly.
        if (byId && isColor(byId))
            GenericPreset::noteDroppedValue(
                GenericPreset::tr("the colour \u00ab%1\u00bb of \u00ab%2\u00bb cannot be read; "
                                  "it keeps its value")
                    .arg(QString::fromLatin1(text), QString::fromUtf8(byId->getName())));
    }

    /// The longest run of groups with one id that is read: a run that long is a damaged file,
    /// and cloning every one of its groups took hours (each added child is found from the first).
    constexpr int kMaxGroupRun = 256;

    /// Leaves exactly `keep` children with the id (those read from the document).
    void trimChildren(Settings& node, int id, int keep)
    {
        while (node.getChildCount(id) > keep) {
            if (node.removeChild(id, keep) != VLE_SUCCESS)
                break;
        }
    }

    /// `GenericPreset::readSettingsXml` of the elements `depth` levels below the first; the
    /// levels past `PresetXml::kMaxDepth` are not read, whatever built the document.
    void readSettingsLevel(const QDomNode& first, Settings* node, int depth)
    {
        if (depth >= PresetXml::kMaxDepth)
            return;
        // The run of consecutive "settings" elements with one id: its id, how many were read
        // and whether the last one matched a child, which then serves as template for growing.
        // The template is looked up again when needed: reading an element may remove children.
        int previousId = -1;
        int counter = 0;
        bool haveTemplate = false;
        for (QDomNode n = first; !n.isNull(); n = n.nextSibling()) {
            if (!n.isElement())
                continue;
            const QDomElement element = n.toElement();
            const QString tag = element.tagName();
            if (tag == kParameter) {
                if (node)
                    readParameter(element, *node);
                continue;
            }
            if (tag != kSettings)
                continue;
            if (!node)
                return;
            const int id = intAttribute(element, kKey, -1);
            const QString enabledText = element.hasAttribute(kEnabled) ? element.attribute(kEnabled)
                                                                       : QStringLiteral("true");
            if (previousId != -1 && previousId != id) {
                trimChildren(*node, previousId, counter);
                previousId = -1;
                counter = 0;
                haveTemplate = false;
            }
            if (id == -1) {
                readSettingsLevel(element.firstChild(), node, depth + 1);
                continue;
            }
            if (counter >= kMaxGroupRun) {
                previousId = id;
                continue;
            }
            Settings* child = node->getChild(id, counter);
            Settings* templ
                = haveTemplate && counter > 0 ? node->getChild(id, counter - 1) : nullptr;
            if (!child && !templ) {
                readSettingsLevel(element.firstChild(), node, depth + 1);
                ++counter;
                previousId = id;
                haveTemplate = false;
                continue;
            }
            if (!child) {
                Settings* clone = templ->clone();
                if (clone && node->addChild(id, templ->getKey(), clone) == VLE_SUCCESS) {
                    child = clone;
                } else {
                    if (clone)
                        VL_IgnoreError(appInstance()->dispose(clone),
                            "a stopped application has nothing left to give back to");
                    ++counter;
                    previousId = id;
                    haveTemplate = false;
                    continue;
                }
            }
            child->setEnabled(!(enabledText == u"0" || enabledText == u"false"));
            readSettingsLevel(element.firstChild(), child, depth + 1);
            ++counter;
            previousId = id;
            haveTemplate = true;
        }
        if (previousId != -1 && node)
            trimChildren(*node, previousId, counter);
    }

} // namespace

GenericPreset::GenericPreset(GenericPresetModel* owner)
    : m_owner(owner)
{
}

GenericPreset::~GenericPreset()
{
    GenericPreset::clear();
    delete m_childModel;
}

void GenericPreset::setPreview(VLDibDocument* document)
{
    if (document == m_preview)
        return;
    delete m_preview;
    m_preview = document;
}

bool GenericPreset::load(QIODevice* device)
{
    m_readNotes.clear();
    QDomDocument document;
    // A folder's load may have parsed the file already, on a helper thread.
    const PresetXml::ParsedFile* ahead
        = m_owner != nullptr ? m_owner->parsedAhead(device) : nullptr;
    if (ahead != nullptr) {
        m_loadFailure = ahead->failure;
        if (!ahead->parsed)
            return false;
        document = ahead->document;
    } else if (!PresetXml::parse(device, document, &m_loadFailure)) {
        return false;
    }
    const QDomElement root = document.documentElement();
    if (root.isNull() || !acceptsDocument(root)) {
        m_loadFailure = refusedDocumentReason();
        return false;
    }
    QStringList notes;
    QStringList* const outer = std::exchange(t_readNotes, &notes);
    readElement(root);
    t_readNotes = outer;
    m_readNotes = std::move(notes);
    if (!isValid()) {
        m_loadFailure = refusedDocumentReason();
        return false;
    }
    if (auto* file = qobject_cast<QFileDevice*>(device))
        m_filePath = QDir::toNativeSeparators(file->fileName());
    return true;
}

bool GenericPreset::save(QIODevice* device)
{
    QDomDocument document = PresetXml::newDocument();
    QDomElement none;
    writeXml(document, none);
    // A preset that has nothing to write (a settings preset without settings) must not
    // leave a file that reads back as nothing.
    if (document.documentElement().isNull())
        return false;
    return PresetXml::write(document, device);
}

bool GenericPreset::saveToFile(const QString& path)
{
    m_saveFailure.clear();
    if (!isValid())
        return false;
    const QString previous = m_filePath;
    if (!setFilePath(path)) {
        m_saveFailure = QFileInfo::exists(path)
            ? tr("\u00ab%1\u00bb: another file already has this name").arg(path)
            : tr("\u00ab%1\u00bb could not be renamed to \u00ab%2\u00bb").arg(previous, path);
        return false;
    }
    const bool existed = QFileInfo::exists(m_filePath);
    if (!isModified() && existed)
        return false;
    // A save replaces the file (a link's target) only once every byte is on the disk: a pipe
    // or a device there, a full disk or a failed write leave the file as it was.
    UserFileWriter file(m_filePath);
    QString reason = file.open();
    if (reason.isEmpty()) {
        // A save that wrote nothing (a settings preset without settings) must not leave a
        // file that reads back as nothing; one whose write failed says why.
        if (save(&file) || file.writeFailed())
            reason = file.commit();
        else
            reason = tr("nothing to write");
    }
    if (!reason.isEmpty()) {
        file.cancel();
        m_saveFailure = tr("\u00ab%1\u00bb: %2").arg(m_filePath, reason);
        return false;
    }
    // The child presets are stored inside this file: they are saved as well.
    if (m_childModel)
        m_childModel->setAllModified(false);
    setModified(false);
    return true;
}

void GenericPreset::assign(const GenericPreset& other)
{
    if (&other == this)
        return;
    setNumber(-1);
    setName(other.name());
    setAuthor(other.author());
    setDescription(other.description());
    m_filePath = other.m_filePath;
    if (GenericPresetModel* model = childModel()) {
        if (other.m_childModel) {
            model->assign(*other.m_childModel);
        } else {
            model->clear();
            model->setOwnerPreset(this);
        }
    }
    setModified(false);
}

bool GenericPreset::isValid() const { return !m_name.isEmpty(); }

bool GenericPreset::isModified() const
{
    return m_modified || (m_childModel && m_childModel->isModified());
}

int GenericPreset::number() const { return m_number; }

void GenericPreset::setNumber(int number)
{
    if (number == m_number)
        return;
    m_number = number;
    m_modified = true;
    if (m_owner)
        m_owner->presetRenumbered(this);
}

const QString& GenericPreset::name() const { return m_name; }

void GenericPreset::setName(const QString& name)
{
    m_name = name;
    setModified(true);
    if (m_owner)
        m_owner->presetRenamed(this);
}

const QString& GenericPreset::author() const { return m_author; }

void GenericPreset::setAuthor(const QString& author)
{
    m_author = author;
    setModified(true);
}

const QString& GenericPreset::description() const { return m_description; }

void GenericPreset::setDescription(const QString& description)
{
    m_description = description;
    setModified(true);
}

void GenericPreset::readElement(const QDomElement& element)
{
    clear();
    readXml(element);
    m_modified = false;
}

void GenericPreset::writeXml(QDomDocument&, QDomElement&) { }

bool GenericPreset::hasKindExtension(const QString& path) const
{
    if (!m_owner)
        return false;
    const QString extension = VLPresetManager::fileExtension(VLPresetManager::kindOfModel(m_owner));
    return QLatin1Char('.') + QFileInfo(path).suffix().toLower() == extension;
}

bool GenericPreset::hasKindExtension(QFile* file) const
{
    return file && hasKindExtension(file->fileName());
}

QString GenericPreset::removeFile()
{
    QString failure;
    QFile file(m_filePath);
    if (!m_filePath.isEmpty() && QFileInfo::exists(m_filePath) && !file.remove())
        failure = tr("\u00ab%1\u00bb could not be deleted (%2); it comes back at the next start")
                      .arg(m_filePath, file.errorString());
    clear();
    return failure;
}

void GenericPreset::noteDroppedValue(const QString& note)
{
    if (t_readNotes != nullptr)
        t_readNotes->append(note);
}

GenericPresetModel* GenericPreset::createChildModel() { return nullptr; }

Settings* GenericPreset::settings() { return nullptr; }

const Settings* GenericPreset::settings() const { return nullptr; }

void GenericPreset::clear()
{
    setName(QString());
    setAuthor(QString());
    setDescription(QString());
    // The thumbnail showed the old values: a preset read again gets a new one, and a removed
    // preset frees its own now.
    setPreview(nullptr);
    if (GenericPresetModel* model = childModel()) {
        model->clear();
        model->setOwnerPreset(this);
    }
}

bool GenericPreset::captureSettings() { return false; }

bool GenericPreset::setFilePath(const QString& path)
{
    if (!m_filePath.isEmpty() && QFileInfo::exists(m_filePath)) {
        const QFileInfo from(m_filePath);
        const QFileInfo to(path);
        if (from.absolutePath() == to.absolutePath()
            && from.absoluteFilePath() != to.absoluteFilePath()) {
            if (to.exists() || !QFile::rename(m_filePath, path))
                return false;
        }
    }
    m_filePath = path;
    return true;
}

void GenericPreset::setModified(bool modified)
{
    m_modified = modified;
    if (m_owner) {
        if (GenericPreset* holder = m_owner->ownerPreset())
            holder->setModified(modified);
    }
}

void GenericPreset::readXml(const QDomNode&) { }

double GenericPreset::version() const { return 1.0; }

QString GenericPreset::versionString() const
{
    const double v = version();
    QString text = QString::number(v, 'g', 6);
    if (std::isfinite(v) && v == std::floor(v) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

bool GenericPreset::acceptsDocument(const QDomElement&) const { return true; }

QString GenericPreset::failureReason() const { return m_loadFailure; }

QString GenericPreset::refusedDocumentReason() const { return QString(); }

QDomElement GenericPreset::textElement(
    QDomDocument& document, const QString& tag, const QString& text)
{
    QDomElement element = document.createElement(tag);
    element.appendChild(document.createTextNode(text));
    return element;
}

void GenericPreset::writeSettingsXml(
    const Settings* node, QDomDocument& document, QDomElement& parent)
{
    if (!node)
        return;
    QDomElement element = document.createElement(kSettings);
    const int id = node->getId();
    if (id != -1) {
        element.setAttribute(kKey, id);
        element.setAttribute(
            kEnabled, node->isEnabled() ? QStringLiteral("true") : QStringLiteral("false"));
    }
    for (const Parameter* p = node->getNextParameter(nullptr); p; p = node->getNextParameter(p)) {
        char* text = nullptr;
        const VLE_ERROR_CODE rc = p->toString(text);
        if (rc == VLE_SUCCESS && text) {
            QDomElement parameter = document.createElement(kParameter);
            parameter.setAttribute(kKey, p->getId());
            parameter.appendChild(document.createTextNode(QString::fromLatin1(text)));
            element.appendChild(parameter);
        }
        delete[] text;
    }
    for (const Settings* child = node->getNextChild(nullptr); child;
         child = node->getNextChild(child))
        writeSettingsXml(child, document, element);
    parent.appendChild(element);
}

void GenericPreset::readSettingsXml(const QDomNode& first, Settings* node)
{
    readSettingsLevel(first, node, 0);
}

GenericPresetModel* GenericPreset::childModel()
{
    if (!m_childModel)
        m_childModel = createChildModel();
    return m_childModel;
}

bool GenericPreset::update()
{
    const bool changed = captureSettings();
    if (changed)
        setModified(true);
    return changed;
}

} // namespace VL
