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
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace VL::PresetXml {

namespace {

    /// Why a document is refused before its DOM is built, in the order the checks run.
    enum class Refusal { None, Malformed, TooDeep, TooManyAttributes, Entities, Declarations };

    /// The document's text as the XML reader decodes it: in the encoding its declaration
    /// names, else in the one its first bytes show (UTF-8 when they show none). None when the
    /// declared encoding is unknown, which the reader refuses as well.
    std::optional<QString> decodedText(const QByteArray& bytes)
    {
        const std::optional<QStringConverter::Encoding> shown
            = QStringConverter::encodingForData(bytes, u'<');
        QStringDecoder decoder(shown.value_or(QStringConverter::Utf8));
        QString text = decoder(bytes);
        if (!text.startsWith(u"<?xml"))
            return text;
        const qsizetype end = text.indexOf(u"?>");
        if (end < 0)
            return text;
        // The value of the declaration's "encoding", quoted by ' or ".
        const QStringView declaration = QStringView(text).first(end);
        qsizetype at = declaration.indexOf(u"encoding");
        if (at < 0)
            return text;
        at += 8;
        const auto skipSpace = [&] {
            while (at < end && declaration.at(at).isSpace())
                ++at;
        };
        skipSpace();
        if (at >= end || declaration.at(at) != u'=')
            return text;
        ++at;
        skipSpace();
        if (at >= end || (declaration.at(at) != u'"' && declaration.at(at) != u'\''))
            return text;
        const qsizetype close = declaration.indexOf(declaration.at(at), at + 1);
        if (close < 0)
            return text;
        const QString name = declaration.sliced(at + 1, close - at - 1).toString();
        QStringDecoder named(name.toUtf8().constData());
        if (!named.isValid())
            return std::nullopt;
        return QString(named(bytes));
    }

    /// One pass over the markup of `text`, linear in its length, for what the XML reader would
    /// take far longer over: a start tag with more than `kMaxAttributes` attributes (the reader
    /// compares each attribute with every other one) and a document type whose internal subset
    /// declares anything (each use of an entity expands to its whole text, and each attribute
    /// list's defaults are added to every element of its name, unchecked by the tag count).
    /// Comments, processing instructions, character data sections and quoted values are
    /// skipped as the reader skips them; whatever else is wrong is left to the reader.
    Refusal scanMarkup(QStringView text)
    {
        const qsizetype n = text.size();
        const auto past = [&](qsizetype from, QStringView end) {
            const qsizetype at = text.indexOf(end, from);
            return at < 0 ? n : at + end.size();
        };
        const auto closingQuote = [&](qsizetype quote) {
            const qsizetype at = text.indexOf(text.at(quote), quote + 1);
            return at < 0 ? n : at + 1;
        };
        qsizetype i = 0;
        while ((i = text.indexOf(u'<', i)) >= 0) {
            const QStringView at = text.sliced(i);
            if (at.startsWith(u"<!--")) {
                i = past(i + 4, u"-->");
            } else if (at.startsWith(u"<![CDATA[")) {
                i = past(i + 9, u"]]>");
            } else if (at.startsWith(u"<?")) {
                i = past(i + 2, u"?>");
            } else if (at.startsWith(u"<!ENTITY")) {
                // Outside a document type only in a document the reader refuses, unless this
                // scan took a "]" for the end of the internal subset too early.
                return Refusal::Entities;
            } else if (at.startsWith(u"<!")) {
                // The document type, up to the ">" after its internal subset.
                bool subset = false;
                qsizetype j = i + 2;
                while (j < n) {
                    const QChar c = text.at(j);
                    if (c == u'"' || c == u'\'') {
                        j = closingQuote(j);
                        continue;
                    }
                    if (c == u'<') {
                        const QStringView declaration = text.sliced(j);
                        if (declaration.startsWith(u"<!ENTITY"))
                            return Refusal::Entities;
                        if (declaration.startsWith(u"<!--")) {
                            j = past(j + 4, u"-->");
                            continue;
                        }
                        if (declaration.startsWith(u"<?")) {
                            j = past(j + 2, u"?>");
                            continue;
                        }
                        // Element, attribute list and notation declarations, and whatever
                        // else the subset holds: preset files have none.
                        if (subset)
                            return Refusal::Declarations;
                    } else if (c == u'[') {
                        subset = true;
                    } else if (c == u']') {
                        subset = false;
                    } else if (c == u'>' && !subset) {
                        break;
                    } else if (subset && !c.isSpace()) {
                        // A parameter entity's use, or text no declaration starts with.
                        return Refusal::Declarations;
                    }
                    ++j;
                }
                i = j;
            } else {
                // A tag: each attribute has one "=" outside the quoted values.
                int attributes = 0;
                qsizetype j = i + 1;
                while (j < n) {
                    const QChar c = text.at(j);
                    if (c == u'"' || c == u'\'') {
                        j = closingQuote(j);
                        continue;
                    }
                    if (c == u'>' || c == u'<')
                        break;
                    if (c == u'=' && ++attributes > kMaxAttributes)
                        return Refusal::TooManyAttributes;
                    ++j;
                }
                i = j;
            }
        }
        return Refusal::None;
    }

    /// Reads `bytes` as the DOM's build reads them (without namespace processing) and stops at
    /// the first error, at an element nested deeper than `kMaxDepth` or at declared entities
    /// or notations.
    Refusal readerCheck(const QByteArray& bytes)
    {
        QXmlStreamReader reader(bytes);
        reader.setNamespaceProcessing(false);
        int depth = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (++depth > kMaxDepth)
                    return Refusal::TooDeep;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (token == QXmlStreamReader::DTD) {
                if (!reader.entityDeclarations().isEmpty())
                    return Refusal::Entities;
                if (!reader.notationDeclarations().isEmpty())
                    return Refusal::Declarations;
            }
        }
        return reader.hasError() ? Refusal::Malformed : Refusal::None;
    }

    /// Why `bytes` are refused before their DOM is built: the markup scan first, which takes
    /// no time over anything, then the reader.
    Refusal refusalOf(const QByteArray& bytes)
    {
        const std::optional<QString> text = decodedText(bytes);
        if (!text)
            return Refusal::Malformed;
        const Refusal scanned = scanMarkup(*text);
        return scanned != Refusal::None ? scanned : readerCheck(bytes);
    }

    /// The translated reason for a refusal.
    QString reasonFor(Refusal refusal)
    {
        switch (refusal) {
        case Refusal::TooDeep:
            return QCoreApplication::translate(
                "VL::PresetXml", "The document is nested deeper than %1 elements.")
                .arg(kMaxDepth);
        case Refusal::TooManyAttributes:
            return QCoreApplication::translate(
                "VL::PresetXml", "An element of the document has more than %1 attributes.")
                .arg(kMaxAttributes);
        case Refusal::Entities:
            return QCoreApplication::translate("VL::PresetXml",
                "The document declares entities of its own, which preset files never hold.");
        case Refusal::Declarations:
            return QCoreApplication::translate("VL::PresetXml",
                "The document type declares elements, attribute lists or notations of its own, "
                "which preset files never hold.");
        case Refusal::None:
        case Refusal::Malformed:
            break;
        }
        return QCoreApplication::translate(
            "VL::PresetXml", "The file is not a well-formed XML document.");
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

    bool appendChildren(QString& out, const QDomNode& parent, int depth);

    /// False, with the element left unfinished, when it is nested deeper than `kMaxDepth`
    /// elements: no reader would take the file.
    bool appendElement(QString& out, const QDomElement& element, int depth)
    {
        if (depth >= kMaxDepth)
            return false;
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
            if (!appendChildren(out, element, depth + 1))
                return false;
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
        return true;
    }

    bool appendChildren(QString& out, const QDomNode& parent, int depth)
    {
        for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (node.isElement()) {
                if (!appendElement(out, node.toElement(), depth))
                    return false;
            } else if (node.isText()) {
                appendEscaped(out, node.nodeValue(), false);
            }
        }
        return true;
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
    if (!appendChildren(text, document, 0))
        return false;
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
    const Refusal refusal = refusalOf(bytes);
    if (refusal != Refusal::None)
        return fail(reasonFor(refusal));
    QDomDocument parsed;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const bool ok = bool(parsed.setContent(bytes, QDomDocument::ParseOption::Default));
#else
    const bool ok = parsed.setContent(bytes, false);
#endif
    if (!ok)
        return fail(reasonFor(Refusal::Malformed));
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
            file = File { file.path, {}, {} };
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
