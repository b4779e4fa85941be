#include "stub_page.h"

QStringList& page_calls()
{
    // Made at the first call and kept until the program ends, so entries of earlier tests remain
    // until cleared.
    static QStringList calls;
    return calls;
}
