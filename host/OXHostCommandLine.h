#pragma once
// The `oxhost` program: loads a plug-in, reads an image into a document of the chosen mode and
// depth, runs the plug-in over it and writes the result.
//
//   oxhost --plugin PLUGIN.so [--in IN | --canvas WxH] --out OUT [--mode rgb|grey|cmyk|lab]
//          [--depth 8|16] [--select X,Y,W,H | --mask MASK] [--floating] [--dialog]
//          [--record FILE] [--replay FILE] [--abort-after N] [--abort-after-ms T]
//          [--quality 0..4] [--progress]
//   oxhost --plugin PLUGIN.so --about
//
// Without --in the document is a built-in canvas (1280 x 800 unless --canvas says otherwise):
// a soft vertical gradient from white to light grey. --quality sets the plug-in's render
// quality through the environment variable OX_HOST_QUALITY. --progress prints the plug-in's
// progress reports on the error stream as they arrive.
//
// Without --replay the run is a menu run (Parameters first) when --dialog is given, and a replay
// of an empty descriptor without dialog otherwise. --replay hands over a recorded descriptor,
// with the dialog when --dialog is given. Exit codes: 0 success; 1 bad command line, input or
// output; 2 the plug-in answered a non-zero result; 3 the host found faults in the plug-in's use
// of the interface. Outputs are written only after a clean run, each through a save file; where
// they go is checked before the run, so that a run writes all of them or none.

#include <QStringList>
#include <QTextStream>

/// Runs the program; `arguments` starts with the program name. Returns the exit code.
int oxhostRunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);
