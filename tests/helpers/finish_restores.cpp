// A start's first step on its own, for a test that runs it where the machine
// looks otherwise than for the test itself (another host name): finishes
// what interrupted restores left (FinishInterruptedRestores), prints each
// folder the user would be told of on a line of its own, and ends.
#include "show/RestoreSwap.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const QString& folder : vx::FinishInterruptedRestores()) {
        std::puts(folder.toLocal8Bit().constData());
    }
    return 0;
}
