#include "OXHostCommandLine.h"

#include <QStringList>
#include <QTextStream>

#include <cstdio>

// No QCoreApplication: the plug-in makes its own application object when it shows a window,
// as it does in a host that is not a Qt program.
int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return oxhostRunCommandLine(arguments, out, err);
}
