/*
 * Turns a command line into a run of one filter plug-in over one image and reports the outcome as
 * an exit code. oxhostRunCommandLine parses the arguments into options, prints help or a parse
 * error itself, and otherwise hands the options to oxhostRun. The run checks destinations and
 * platform first, then loads the descriptor and the plug-in, builds the document with its
 * selection, moves it into the host and calls the plug-in. Output is written last, after the
 * plug-in has answered 0 and no fault was recorded. Messages go to the error stream with the
 * prefix "oxhost: ".
 */
#include "OXHostCommandLine.h"

#include "OXHost.h"
#include "OXHostFiles.h"
#include "OXHostImageIO.h"

#include <QCommandLineParser>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

/// The built-in canvas: white at the top fading to light grey at the bottom.
std::optional<OXHostDocument> builtInCanvas(
    OXHostMode mode, int depth, int width, int height, QString& error)
{
    std::optional<OXHostDocument> made
        = oxhostMakeDocument(mode, depth, width, height, false, error);
    // The bare error is wrapped with the requested size, so the user sees which option caused it.
    if (!made) {
        error = QStringLiteral("--canvas %1x%2: %3").arg(width).arg(height).arg(error);
        return std::nullopt;
    }
    OXHostDocument& doc = *made;
    std::vector<uint16_t> samples(size_t(doc.colorPlanes()));
    // Every pixel of a row is the same: the row's first pixel is set and copied along it in
    // doubling runs.
    const size_t rowBytes = doc.storage().size() / size_t(height);
    // Derived from the storage size, so it follows the depth and the number of planes. The copy
    // below relies on rows of equal length with the samples of a pixel stored side by side.
    const size_t pixelBytes = rowBytes / size_t(width);
    for (int y = 0; y < height; ++y) {
        // Runs from 1.0 in the first row to 0.8 in the last: with 800 rows, y = 799 gives 1 - 0.2
        // * 799 / 799. The max keeps a canvas one row high from dividing by zero.
        const double v = 1.0 - 0.2 * double(y) / double(std::max(1, height - 1));
        oxhostRgbToSamples(mode, v, v, v, doc.fullScale(), samples.data());
        for (int p = 0; p < doc.colorPlanes(); ++p)
            doc.setSample(0, y, p, samples[size_t(p)]);
        uint8_t* row = doc.storage().data() + size_t(y) * rowBytes;
        // With 3-byte pixels and a 12-byte row, this copies 3 bytes, then 6, and stops at 12. The
        // length never exceeds what is already filled, so source and target do not overlap, and
        // min keeps the last copy inside the row.
        for (size_t done = pixelBytes; done < rowBytes; done *= 2)
            std::memcpy(row + done, row, std::min(done, rowBytes - done));
    }
    return made;
}

// "WxH" with both sides at least 1.
bool parseSize(const QString& text, int& width, int& height)
{
    // "800x600" splits into two parts; "800" or "1x2x3" does not and fails through the flags,
    // which start as false. The outputs may already be changed when this returns false.
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false, okH = false;
    if (parts.size() == 2) {
        width = parts[0].toInt(&okW);
        height = parts[1].toInt(&okH);
    }
    return okW && okH && width >= 1 && height >= 1;
}

// Process exit codes. kPluginFailed means the plug-in answered with a code other than 0;
// kPluginFaults means it answered 0 but broke a rule, or gave no descriptor when one was to be
// recorded.
enum ExitCode { kOk = 0, kBadInput = 1, kPluginFailed = 2, kPluginFaults = 3 };

/// The sides the interface's 16-bit fields hold; a plug-in that does not take the 32-bit
/// fields refuses a larger document with the code for memory.
constexpr int kMaxSide16 = 32767;

/// The plug-in's answer and, where the code alone misleads, its cause in this document.
QString resultText(int16_t result, const OXHostDocument& document)
{
    switch (result) {
    case OX_RESULT_MEMORY:
        // One long side is enough: a 40000 x 100 image gets this explanation although it is small
        // in memory. Within the limit the code is reported as a real shortage.
        if (document.width() > kMaxSide16 || document.height() > kMaxSide16)
            return QStringLiteral("%1: the image is %2 x %3 pixels, a side over %4, which the "
                                  "plug-in does not take")
                .arg(result)
                .arg(document.width())
                .arg(document.height())
                .arg(kMaxSide16);
        return QStringLiteral("%1 (out of memory)").arg(result);
    case OX_RESULT_USER_CANCELLED:
        return QStringLiteral("%1 (cancelled)").arg(result);
    case OX_RESULT_BAD_PARAMETERS:
        return QStringLiteral("%1 (bad parameters)").arg(result);
    case OX_RESULT_BAD_MODE:
        return QStringLiteral("%1 (image mode not supported)").arg(result);
    default:
        return QString::number(result);
    }
}

// The match is exact and case-sensitive, so "RGB" gives an empty result, which the caller reports
// as an error.
std::optional<OXHostMode> parseMode(const QString& text)
{
    if (text == QLatin1String("rgb"))
        return OXHostMode::Rgb;
    if (text == QLatin1String("grey") || text == QLatin1String("gray"))
        return OXHostMode::Grey;
    if (text == QLatin1String("cmyk"))
        return OXHostMode::Cmyk;
    if (text == QLatin1String("lab"))
        return OXHostMode::Lab;
    return std::nullopt;
}

// The value is written even when the answer is false: 0 for text that is no int or overflows one,
// or the number itself when it is below the minimum. Callers must check the return value before
// using it.
bool parseInt(const QString& text, int minimum, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= minimum;
}

// "x,y,w,h" with x, y >= 0 and w, h >= 1.
std::optional<QRect> parseSelection(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    int v[4];
    // The loop stops at the first bad part, and v is read only after all four have been parsed.
    // Spaces around the numbers are accepted, as in "10, 20, 30, 40".
    bool ok = parts.size() == 4;
    for (int i = 0; ok && i < 4; ++i)
        ok = parseInt(parts[i].trimmed(), i < 2 ? 0 : 1, v[i]);
    if (!ok)
        return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

// Why no file can be written at `path`, or empty. Checked before the run: a run that could
// write only some of its outputs writes none of them.
QString destinationProblem(const QString& path)
{
    // The reason is filled in by oxhostWriteTarget and is used only when that call refuses the
    // path.
    QString reason;
    if (oxhostWriteTarget(path, reason))
        return {};
    return QStringLiteral("cannot write %1: %2").arg(path, reason);
}

/// The platform of QT_QPA_PLATFORM that shows no window to anyone (offscreen, minimal), or
/// empty. Qt takes the next platform of the list when one cannot start, so a window asked for
/// may end on any of them.
QString windowlessPlatform()
{
    // Looks through the whole list, so "xcb;offscreen" also answers "offscreen". An unset variable
    // matches nothing and gives an empty string.
    for (QByteArray platform : qgetenv("QT_QPA_PLATFORM").split(';')) {
        // "name:option=value,..." names the platform before its options.
        if (const qsizetype options = platform.indexOf(':'); options >= 0)
            platform.truncate(options);
        platform = platform.trimmed();
        if (platform == "offscreen" || platform == "minimal")
            return QString::fromLatin1(platform);
    }
    return {};
}

// The leak check comes before the list is fetched, so whatever it adds is printed and counted too.
// Call this once the plug-in has finished its work.
int reportProblems(OXHost& host, QTextStream& err)
{
    host.checkLeaks();
    const std::vector<std::string> problems = host.problems();
    for (const std::string& problem : problems)
        err << "oxhost: plug-in fault: " << QString::fromStdString(problem) << Qt::endl;
    return problems.empty() ? kOk : kPluginFaults;
}

} // namespace

OXHostParsedCommandLine oxhostParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs a filter plug-in over an image, as a host image editor would."));
    const QCommandLineOption help({ "h", "help" }, "Shows this help.");
    const QCommandLineOption plugin("plugin", "The plug-in shared object.", "file");
    const QCommandLineOption in("in", "The image to filter.", "file");
    const QCommandLineOption canvas(
        "canvas", "Without --in: the size of the built-in canvas (default 1280x800).", "WxH");
    const QCommandLineOption progress("progress", "Print the plug-in's progress reports.");
    const QCommandLineOption output("out",
        "Where the result goes (format from the suffix; PNG into a device, a pipe or /dev/stdout "
        "without one).",
        "file");
    const QCommandLineOption mode("mode", "Document mode: rgb, grey, cmyk or lab.", "mode", "rgb");
    const QCommandLineOption depth(
        "depth", "8 or 16 bits per channel (default: the file's).", "bits");
    const QCommandLineOption select("select", "A rectangular selection.", "x,y,w,h");
    const QCommandLineOption mask(
        "mask", "A selection mask (grey image of the same size).", "file");
    const QCommandLineOption floating("floating", "Hand the selection over as floating.");
    const QCommandLineOption dialog("dialog", "Ask for the plug-in's dialog.");
    const QCommandLineOption record("record", "Write the plug-in's descriptor here.", "file");
    const QCommandLineOption replay("replay", "Replay a recorded descriptor.", "file");
    const QCommandLineOption about("about", "Call the About selector only.");
    const QCommandLineOption abortAfter(
        "abort-after", "Answer the abort callback with 'cancel' after this many calls.", "n");
    const QCommandLineOption abortAfterMs(
        "abort-after-ms", "Answer the abort callback with 'cancel' this long after Start.", "ms");
    parser.addOptions({ help, plugin, in, output, mode, depth, select, mask, floating, dialog,
        record, replay, about, abortAfter, abortAfterMs, canvas, progress });

    OXHostParsedCommandLine parsed;
    // Every refusal goes through here, so a failed parse carries its message in text and the
    // caller need not look at the options, which may be half filled.
    const auto fail = [&](const QString& message) {
        parsed.action = OXHostParsedCommandLine::Action::Fail;
        parsed.text = message;
        return parsed;
    };
    // parse only reports errors, whereas the parser's process would print and end the program.
    // That is why help and errors are handled by hand here.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Answered before the checks for required options, so --help works without --plugin or --out.
    if (parser.isSet(help)) {
        // The parser cannot know the program's name without an application object.
        parsed.action = OXHostParsedCommandLine::Action::Help;
        parsed.text = parser.helpText();
        parsed.text.replace(QLatin1String("<executable_name>"), QLatin1String("oxhost"));
        return parsed;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    if (!parser.isSet(plugin))
        return fail(QStringLiteral("--plugin is required"));

    OXHostRunOptions& o = parsed.options;
    o.about = parser.isSet(about);
    if (o.about) {
        // Options that concern an image, a dialog or a descriptor make no sense without a filter
        // run. The message uses the option's first name, for example "--about takes no --in".
        for (const QCommandLineOption* option :
            { &in, &canvas, &output, &select, &mask, &floating, &dialog, &record, &replay })
            if (parser.isSet(*option))
                return fail(QStringLiteral("--about takes no --%1").arg(option->names().first()));
    } else {
        if (!parser.isSet(output))
            return fail(QStringLiteral("--out is required"));
        if (parser.isSet(in) && parser.isSet(canvas))
            return fail(QStringLiteral("--in and --canvas exclude each other"));
        if (parser.isSet(select) && parser.isSet(mask))
            return fail(QStringLiteral("--select and --mask exclude each other"));
        // Floating describes a selection, so one of the two options that make a selection must be
        // present.
        if (parser.isSet(floating) && !parser.isSet(select) && !parser.isSet(mask))
            return fail(QStringLiteral("--floating needs --select or --mask"));
    }

    // Checked even when --mode is absent, since the option's default "rgb" then passes through the
    // same path.
    const std::optional<OXHostMode> docMode = parseMode(parser.value(mode));
    if (!docMode)
        return fail(QStringLiteral("--mode must be rgb, grey, cmyk or lab, not \"%1\"")
                        .arg(parser.value(mode)));
    o.mode = *docMode;
    // parseInt stores the number in o.depth before the second test narrows it to 8 or 16: 12
    // passes the minimum but is refused here. Without the option, o.depth keeps its initial value.
    if (parser.isSet(depth)
        && (!parseInt(parser.value(depth), 8, o.depth) || (o.depth != 8 && o.depth != 16)))
        return fail(QStringLiteral("--depth must be 8 or 16, not \"%1\"").arg(parser.value(depth)));
    if (parser.isSet(canvas) && !parseSize(parser.value(canvas), o.canvasWidth, o.canvasHeight))
        return fail(QStringLiteral("--canvas wants WxH with both sides >= 1, not \"%1\"")
                        .arg(parser.value(canvas)));
    if (parser.isSet(select)) {
        o.select = parseSelection(parser.value(select));
        if (!o.select)
            return fail(
                QStringLiteral("--select wants x,y,w,h with x, y >= 0 and w, h >= 1, not \"%1\"")
                    .arg(parser.value(select)));
    }
    // The counts are ints: a number past the largest is refused with the range it left.
    if (parser.isSet(abortAfter) && !parseInt(parser.value(abortAfter), 0, o.abortAfterCalls))
        return fail(QStringLiteral("--abort-after wants a count from 0 to %1, not \"%2\"")
                        .arg(std::numeric_limits<int>::max())
                        .arg(parser.value(abortAfter)));
    if (parser.isSet(abortAfterMs) && !parseInt(parser.value(abortAfterMs), 0, o.abortAfterMs))
        return fail(QStringLiteral("--abort-after-ms wants milliseconds from 0 to %1, not \"%2\"")
                        .arg(std::numeric_limits<int>::max())
                        .arg(parser.value(abortAfterMs)));

    // Options that were not given yield empty strings, and oxhostRun takes an empty path to mean
    // that the feature is not wanted.
    o.plugin = parser.value(plugin);
    o.input = parser.value(in);
    o.output = parser.value(output);
    o.mask = parser.value(mask);
    o.floating = parser.isSet(floating);
    o.dialog = parser.isSet(dialog);
    o.record = parser.value(record);
    o.replay = parser.value(replay);
    o.progress = parser.isSet(progress);
    parsed.action = OXHostParsedCommandLine::Action::Run;
    return parsed;
}

// The order of the steps matters: cheap checks of the options come before any plug-in code runs,
// and files are written only at the very end.
int oxhostRun(const OXHostRunOptions& options, QTextStream& err)
{
    const auto fail = [&](const QString& message) {
        err << "oxhost: " << message << Qt::endl;
        return kBadInput;
    };
    // An empty destination is skipped: --about has neither, and --record is optional.
    for (const QString* destination : { &options.output, &options.record })
        if (!destination->isEmpty())
            if (const QString problem = destinationProblem(*destination); !problem.isEmpty())
                return fail(problem);
    // After the destination: a folder, whatever its name, is reported as a folder.
    if (!options.output.isEmpty() && oxhostOutputFormat(options.output).isEmpty())
        return fail(QStringLiteral("no image format writes \"%1\"").arg(options.output));
    // The plug-in's window and its About box are answered by someone who sees them: on a
    // platform that shows none they would wait for ever.
    if (options.dialog || options.about)
        if (const QString platform = windowlessPlatform(); !platform.isEmpty())
            return fail(options.about
                    ? QStringLiteral("--about shows the plug-in's About box, which needs a window "
                                     "that can be seen and closed, and QT_QPA_PLATFORM names "
                                     "\"%1\", which shows none; run it on a display (xcb, "
                                     "wayland)")
                          .arg(platform)
                    : QStringLiteral("--dialog needs a window that can be seen and answered, and "
                                     "QT_QPA_PLATFORM names \"%1\", which shows none; run "
                                     "without --dialog, or on a display (xcb, wayland)")
                          .arg(platform));

    OXHost host;
    if (options.progress) {
        // The callback keeps a reference to err, so the stream must outlive its use by the host.
        // Starting last at -1 lets the first report, 0 %, be printed; after that a line appears
        // only when the percentage changes. The carriage return rewrites the same line until 100 %
        // ends it.
        host.options().onProgress = [&err, last = -1](int32_t done, int32_t total) mutable {
            // Multiplied in 64 bits because done * 100 leaves the 32-bit range once done passes
            // 21474836. A total of 0 or less counts as 0 %.
            const int percent = total > 0 ? int(int64_t(done) * 100 / total) : 0;
            if (percent == last)
                return;
            last = percent;
            err << "\roxhost: rendering " << percent << " %" << (percent >= 100 ? "\n" : "")
                << Qt::flush;
        };
    }
    host.options().abortAfterCalls = options.abortAfterCalls;
    host.options().abortAfterMs = options.abortAfterMs;

    // Loaded before the plug-in, so an unreadable descriptor is reported without running any of
    // the plug-in's code. It stays empty without --replay, which later selects the kind of run.
    std::optional<OXHostDescriptor> replayed;
    QString error;
    if (!options.replay.isEmpty()) {
        replayed = OXHostDescriptor::load(options.replay, error);
        if (!replayed)
            return fail(error);
    }

    std::string loadError;
    if (!host.loadPlugin(options.plugin.toStdString(), loadError))
        return fail(QString::fromStdString(loadError));

    // The About call needs no image, so this branch returns before a document is made and passes
    // an empty one to resultText.
    if (options.about) {
        const int16_t result = host.runAbout();
        if (result != 0) {
            err << "oxhost: the plug-in answered " << resultText(result, OXHostDocument {})
                << Qt::endl;
            return kPluginFailed;
        }
        return reportProblems(host, err);
    }

    // A depth of 0 means none was requested. It is passed on for an input file, while the canvas
    // has no file to take a depth from and uses 8.
    std::optional<OXHostDocument> doc;
    if (!options.input.isEmpty())
        doc = oxhostReadDocument(options.input, options.mode, options.depth, error);
    else
        doc = builtInCanvas(options.mode, options.depth == 0 ? 8 : options.depth,
            options.canvasWidth, options.canvasHeight, error);
    if (!doc)
        return fail(error);
    // A reference into the document, so what is set through it travels with the document. It must
    // not be used after the move into the host below.
    OXHostSelection& selection = doc->selection();
    if (const std::optional<QRect>& r = options.select) {
        // Added in 64 bits, since x and width may each be as large as an int allows and their sum
        // would overflow. A selection that ends exactly at the image's edge is accepted.
        if (qint64(r->x()) + r->width() > doc->width()
            || qint64(r->y()) + r->height() > doc->height())
            return fail(QStringLiteral("--select %1,%2,%3,%4 reaches outside the %5 x %6 image")
                            .arg(r->x())
                            .arg(r->y())
                            .arg(r->width())
                            .arg(r->height())
                            .arg(doc->width())
                            .arg(doc->height()));
        selection.kind = OXHostSelection::Kind::Rect;
        // The order is top, left, bottom, right, with the last two exclusive: --select 10,20,30,40
        // becomes 20, 10, 60, 40. The sums fit an int because the check above bounded them by the
        // image size.
        selection.rect = { r->y(), r->x(), r->y() + r->height(), r->x() + r->width() };
    } else if (!options.mask.isEmpty()) {
        auto maskBytes = oxhostReadMask(options.mask, doc->width(), doc->height(), error);
        if (!maskBytes)
            return fail(error);
        selection.kind = OXHostSelection::Kind::Mask;
        selection.mask = std::move(*maskBytes);
        // Tested after the kind and the mask are stored, because the bounds are asked of the
        // document itself.
        if (oxhostIsEmpty(doc->selectionBounds()))
            return fail(QStringLiteral("the mask %1 selects no pixel").arg(options.mask));
    }
    selection.floating = options.floating;
    // From here on the document belongs to the host and doc is moved from, so later steps read
    // host.document().
    host.setDocument(std::move(*doc));

    // Used for a replay only, where --dialog decides whether the plug-in shows its window over the
    // recorded values.
    const int32_t playInfo = options.dialog ? OX_PLAY_SHOW_DIALOG : OX_PLAY_NO_DIALOG;
    int16_t result;
    // A recorded descriptor takes precedence. Without one, --dialog runs the plug-in as from a
    // menu, and otherwise an empty descriptor is replayed with no dialog.
    if (replayed)
        result = host.runReplay(*replayed, playInfo);
    else if (options.dialog)
        result = host.runMenu();
    else
        result = host.runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
    if (result != 0) {
        err << "oxhost: the plug-in answered " << resultText(result, host.document())
            << "; nothing was written" << Qt::endl;
        return kPluginFailed;
    }
    // A plug-in that answered 0 can still have recorded faults; its result is then discarded
    // rather than written.
    if (const int faults = reportProblems(host, err); faults != kOk) {
        err << "oxhost: nothing was written" << Qt::endl;
        return faults;
    }
    const bool recording = !options.record.isEmpty();
    // Tested before the image is written, so a missing descriptor leaves neither file behind.
    if (recording && !host.recordedDescriptor()) {
        err << "oxhost: the plug-in handed over no descriptor to record; nothing was written"
            << Qt::endl;
        return kPluginFaults;
    }

    // The image goes first; if it cannot be written, the descriptor is not saved either.
    if (!oxhostWriteDocument(host.document(), options.output, error))
        return fail(error);
    if (recording && !host.recordedDescriptor()->save(options.record, error))
        return fail(error);
    return kOk;
}

// Help is requested output and goes to out with code 0, while a refused command line goes to err
// with kBadInput. For a run, the code from oxhostRun is passed on unchanged.
int oxhostRunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    const OXHostParsedCommandLine parsed = oxhostParseCommandLine(arguments);
    switch (parsed.action) {
    case OXHostParsedCommandLine::Action::Help:
        out << parsed.text;
        return kOk;
    case OXHostParsedCommandLine::Action::Fail:
        err << "oxhost: " << parsed.text << Qt::endl;
        return kBadInput;
    case OXHostParsedCommandLine::Action::Run:
        break;
    }
    return oxhostRun(parsed.options, err);
}
