#pragma once
// The `oxhost` program: loads a plug-in, reads an image into a document of the chosen mode and
// depth, runs the plug-in over it and writes the result.
//
//   oxhost --plugin PLUGIN.so [--in IN | --canvas WxH] --out OUT [--mode rgb|grey|cmyk|lab]
//          [--depth 8|16] [--select X,Y,W,H | --mask MASK] [--floating] [--dialog]
//          [--record FILE] [--replay FILE] [--abort-after N] [--abort-after-ms T] [--progress]
//   oxhost --plugin PLUGIN.so --about
//
// Without --in the document is a built-in canvas (1280 x 800 unless --canvas says otherwise):
// a soft vertical gradient from white to light grey. --progress prints the plug-in's progress
// reports on the error stream as they arrive.
//
// Without --replay the run is a menu run (Parameters first) when --dialog is given, and a replay
// of an empty descriptor without dialog otherwise. --replay hands over a recorded descriptor,
// with the dialog when --dialog is given; --dialog and --about are refused when QT_QPA_PLATFORM
// names a platform that shows no window (offscreen, minimal), where nobody could answer them.
// An input (--in, --mask, --replay, a --plugin path) that is a FIFO, a device, a socket or a
// folder is refused before it is opened: its read could wait for ever or never end. Exit codes:
// 0 success; 1 bad command line, input or output; 2 the plug-in answered a non-zero result; 3
// the host found faults in the plug-in's use of the interface. Outputs are written only after a
// clean run, as OXHostFiles.h says (a new file renamed over the old one; links written through;
// devices and FIFOs written straight into, a FIFO once its reader opens it; /dev/stdout through
// the descriptor the shell gave); where they go is checked before the run, so that a run
// writes all of them or none. Every failure is one line on the error stream naming the file and
// the reason.
//
// The command line is parsed first into `OXHostRunOptions` (checks that need no file), then
// run; what needs the files (inputs, destinations and the output's format, the selection against
// the image's size) is checked by the run before the plug-in is called.

#include "OXHostColor.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

/// What a command line asks `oxhost` to do.
struct OXHostRunOptions {
    QString plugin;
    bool about = false; ///< call the About selector only
    QString input; ///< the image to filter; empty: the built-in canvas
    int canvasWidth = 1280;
    int canvasHeight = 800;
    QString output; ///< empty only with `about`
    OXHostMode mode = OXHostMode::Rgb;
    int depth = 0; ///< 8 or 16; 0: the input file's (8 for the canvas)
    std::optional<QRect> select; ///< a rectangular selection, x >= 0, y >= 0, not empty
    QString mask; ///< a selection mask file; excludes `select`
    bool floating = false;
    bool dialog = false;
    QString record; ///< where the recorded descriptor goes; empty: not recorded
    QString replay; ///< a recorded descriptor to hand over; empty: none
    int abortAfterCalls = -1; ///< < 0: never
    int abortAfterMs = -1; ///< < 0: never
    bool progress = false;

    bool operator==(const OXHostRunOptions&) const = default;
};

/// A parsed command line: options to run, a help text to print, or why it is wrong.
struct OXHostParsedCommandLine {
    enum class Action { Run, Help, Fail };
    Action action = Action::Fail;
    OXHostRunOptions options; ///< for Run
    QString text; ///< the help text for Help, the error message for Fail
};

/// Parses `arguments` (starting with the program name) without touching any file.
OXHostParsedCommandLine oxhostParseCommandLine(const QStringList& arguments);
/// Runs parsed options; problems go to `err`. Returns the exit code.
int oxhostRun(const OXHostRunOptions& options, QTextStream& err);
/// Parses and runs; the help text goes to `out`. Returns the exit code.
int oxhostRunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);
