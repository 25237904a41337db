#include "PresetXml_p.h"

#include "OXRowSharing.h"
#include "UserFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDomDocumentType>
#include <QDomImplementation>
#include <QDomNamedNodeMap>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace VL::PresetXml {

namespace {

    /// The deepest nesting of elements in `bytes`, read as a stream: stops once past the limit,
    /// and at the first error (the DOM's parse reports it).
    int maxDepth(const QByteArray& bytes)
    {
        QXmlStreamReader reader(bytes);
        int depth = 0;
        int deepest = 0;
        while (!reader.atEnd() && deepest <= kMaxDepth) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement)
                deepest = std::max(deepest, ++depth);
            else if (token == QXmlStreamReader::EndElement)
                --depth;
        }
        return deepest;
    }

    constexpr int kIndent = 4;

    bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

    /// Escapes as the DOM writer does: "<" and "&" always, '"', line feed and tab inside
    /// attribute values, carriage returns everywhere, and ">" closing a "]]".
    void appendEscaped(QString& out, const QString& text, bool attribute)
    {
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c == u'<') {
                out += u"&lt;";
            } else if (c == u'&') {
                out += u"&amp;";
            } else if (c == u'"' && attribute) {
                out += u"&quot;";
            } else if (c == u'>' && i >= 2 && text.at(i - 1) == u']' && text.at(i - 2) == u']') {
                out += u"&gt;";
            } else if (c == u'\r') {
                out += u"&#xd;";
            } else if (c == u'\n' && attribute) {
                out += u"&#xa;";
            } else if (c == u'\t' && attribute) {
                out += u"&#x9;";
            } else if (c < 0x20 && c != u'\n' && c != u'\t') {
                // Control characters have no representation in XML 1.0.
            } else if (c == 0xFFFE || c == 0xFFFF) {
            } else if (isHighSurrogate(c)) {
                if (i + 1 < n && isLowSurrogate(text.at(i + 1).unicode())) {
                    out += text.at(i);
                    out += text.at(++i);
                }
            } else if (!isLowSurrogate(c)) {
                out += text.at(i);
            }
        }
    }

    int attributeRank(const QString& name)
    {
        return name == u"enabled" || name == u"version" ? 0 : 1;
    }

    void appendAttributes(QString& out, const QDomElement& element)
    {
        const QDomNamedNodeMap map = element.attributes();
        std::vector<QDomAttr> attributes;
        for (int i = 0; i < map.count(); ++i)
            attributes.push_back(map.item(i).toAttr());
        std::sort(attributes.begin(), attributes.end(), [](const QDomAttr& a, const QDomAttr& b) {
            const int ra = attributeRank(a.name());
            const int rb = attributeRank(b.name());
            return ra != rb ? ra < rb : a.name() < b.name();
        });
        for (const QDomAttr& attribute : attributes) {
            out += u' ';
            out += attribute.name();
            out += u"=\"";
            appendEscaped(out, attribute.value(), true);
            out += u'"';
        }
    }

    void appendChildren(QString& out, const QDomNode& parent, int depth);

    void appendElement(QString& out, const QDomElement& element, int depth)
    {
        // Text and elements side by side are written without white space between them,
        // which would otherwise become part of the text.
        if (!element.previousSibling().isText())
            out += QString(depth * kIndent, u' ');
        out += u'<';
        out += element.tagName();
        appendAttributes(out, element);
        if (element.hasChildNodes()) {
            out += u'>';
            if (!element.firstChild().isText())
                out += u'\n';
            appendChildren(out, element, depth + 1);
            if (!element.lastChild().isText())
                out += QString(depth * kIndent, u' ');
            out += u"</";
            out += element.tagName();
            out += u'>';
        } else {
            out += u"/>";
        }
        if (!element.nextSibling().isText())
            out += u'\n';
    }

    void appendChildren(QString& out, const QDomNode& parent, int depth)
    {
        for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (node.isElement())
                appendElement(out, node.toElement(), depth);
            else if (node.isText())
                appendEscaped(out, node.nodeValue(), false);
        }
    }

} // namespace

QDomDocument newDocument()
{
    QDomImplementation implementation;
    return QDomDocument(
        implementation.createDocumentType(QStringLiteral("VANTOREL_PRESET"), QString(), QString()));
}

bool write(const QDomDocument& document, QIODevice* device)
{
    if (!device)
        return false;
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const QString type = document.doctype().name();
    if (!type.isEmpty())
        text += QStringLiteral("<!DOCTYPE ") + type + QStringLiteral(">\n");
    appendChildren(text, document, 0);
    const QByteArray bytes = text.toUtf8();
    return device->write(bytes) == bytes.size();
}

bool parse(QIODevice* device, QDomDocument& document, QString* failure)
{
    const auto fail = [failure](const QString& reason) {
        if (failure)
            *failure = reason;
        return false;
    };
    const QString malformed = QCoreApplication::translate(
        "VL::PresetXml", "The file is not a well-formed XML document.");
    if (!device)
        return fail(malformed);
    const bool opened = !device->isOpen();
    if (opened) {
        // A file is opened only when it is a regular file within the size limit.
        auto* file = qobject_cast<QFile*>(device);
        const QString refusal = file != nullptr
            ? openUserFile(*file)
            : (device->open(QIODevice::ReadOnly) ? QString() : device->errorString());
        if (!refusal.isEmpty())
            return fail(refusal);
    }
    QByteArray bytes;
    const QString unread = readUserBytes(*device, bytes);
    if (opened)
        device->close();
    if (!unread.isEmpty())
        return fail(unread);
    return parseBytes(bytes, document, failure);
}

bool parseBytes(const QByteArray& bytes, QDomDocument& document, QString* failure)
{
    const auto fail = [failure](const QString& reason) {
        if (failure)
            *failure = reason;
        return false;
    };
    const QString malformed = QCoreApplication::translate(
        "VL::PresetXml", "The file is not a well-formed XML document.");
    if (maxDepth(bytes) > kMaxDepth)
        return fail(QCoreApplication::translate(
            "VL::PresetXml", "The document is nested deeper than %1 elements.")
                        .arg(kMaxDepth));
    QDomDocument parsed;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const bool ok = bool(parsed.setContent(bytes, QDomDocument::ParseOption::Default));
#else
    const bool ok = parsed.setContent(bytes, false);
#endif
    if (!ok)
        return fail(malformed);
    document = parsed;
    if (failure)
        failure->clear();
    return true;
}

std::vector<ParsedFile> parseFiles(const QStringList& paths)
{
    std::vector<ParsedFile> files(size_t(paths.size()));
    if (files.empty())
        return files;
    const int32_t threads = std::min<int32_t>(int32_t(files.size()), availableProcessors());
    // Each file is one row of work; a file's document and failure are its own.
    shareRows(0, int32_t(files.size()) - 1, threads, nullptr, [&](int32_t, int32_t row) {
        UserFile file(paths.at(row));
        ParsedFile& parsed = files[size_t(row)];
        parsed.parsed = parse(&file, parsed.document, &parsed.failure);
    });
    return files;
}

ParseAhead::ParseAhead(const QStringList& paths)
{
    m_files.resize(size_t(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i)
        m_files[size_t(i)].path = paths.at(i);
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::exception&) {
        // No thread: nothing is read ahead, and the load reads every file itself.
        m_parsed = true;
    }
}

ParseAhead::~ParseAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ParseAhead::run()
{
    for (File& file : m_files) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_ending)
                break;
        }
        // Nothing may leave this thread: a file that cannot be read or parsed here (no memory
        // for it) is left to the load, which reads it itself and answers for it.
        try {
            QByteArray bytes;
            if (!readUserFile(file.path, bytes).isEmpty())
                continue;
            file.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
            file.parsed.parsed = parseBytes(bytes, file.parsed.document, &file.parsed.failure);
        } catch (const std::exception&) {
            file = File { file.path };
        }
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_parsed = true;
    m_wake.notify_all();
    for (;;) {
        m_wake.wait(lock, [this] { return m_ending || !m_discarded.empty(); });
        if (m_discarded.empty())
            return;
        std::vector<ParsedFile> documents = std::move(m_discarded);
        m_discarded.clear();
        // Torn down unlocked: a discard meanwhile only queues more.
        lock.unlock();
        documents.clear();
        lock.lock();
    }
}

void ParseAhead::waitParsed()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_parsed; });
}

std::vector<ParsedFile> ParseAhead::take(const QStringList& paths)
{
    waitParsed();
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        first = !std::exchange(m_taken, true);
    }
    if (!first)
        return parseFiles(paths);
    QHash<QString, File*> ahead;
    for (File& file : m_files)
        if (!file.digest.isEmpty())
            ahead.insert(file.path, &file);
    std::vector<ParsedFile> files(size_t(paths.size()));
    std::vector<ParsedFile> unused;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        ParsedFile& parsed = files[size_t(i)];
        QByteArray bytes;
        if (const QString refusal = readUserFile(paths.at(i), bytes); !refusal.isEmpty()) {
            parsed.failure = refusal;
            continue;
        }
        File* const file = ahead.take(paths.at(i));
        // A document is shared, not moved: the file read ahead lets go of it.
        ParsedFile readAhead = file != nullptr ? std::exchange(file->parsed, {}) : ParsedFile();
        if (file != nullptr
            && file->digest == QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)) {
            parsed = readAhead;
        } else {
            parsed.parsed = parseBytes(bytes, parsed.document, &parsed.failure);
            if (file != nullptr)
                unused.push_back(readAhead);
        }
    }
    // What was read ahead and not taken goes the way of the documents given back.
    for (File* file : std::as_const(ahead))
        unused.push_back(std::exchange(file->parsed, {}));
    discard(std::move(unused));
    return files;
}

void ParseAhead::discard(std::vector<ParsedFile> files)
{
    if (files.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Once the thread has ended, the documents go here, after the lock.
        if (!m_ending) {
            for (ParsedFile& file : files)
                m_discarded.push_back(std::move(file));
            files.clear();
        }
    }
    m_wake.notify_all();
}

} // namespace VL::PresetXml
