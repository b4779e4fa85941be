/*
 * Records the request before ending, then runs the replacement if one is set, or else the
 * application's own quit.
 */
#include "zv_quit.h"

#include <QCoreApplication>

namespace {

bool requested = false;

std::function<void()>& replacement()
{
    static std::function<void()> quit;
    return quit;
}

} // namespace

void zv_quit()
{
    requested = true;
    if (replacement())
        replacement()();
    else
        QCoreApplication::quit();
}

void zv_set_quit(std::function<void()> quit)
{
    replacement() = std::move(quit);
}

bool zv_quit_requested()
{
    return requested;
}
