// The one random source of the client: connection prefixes and keys, and the selection of exam screens.
// Process-wide; tests can seed it or put a generator of their own in its place.
#ifndef ZV_RANDOM_H
#define ZV_RANDOM_H

#include <QtGlobal>

#include <functional>

class zv_random
{
public:
    // A number in [0, 2^31).
    static quint32 generate();
    // floor(generate() x n / 2^31): a number in [0, n) for n > 0, 0 otherwise.
    static int bounded(int n);
    // From now on a fixed sequence that depends only on the seed.
    static void seed(quint32 value);
    // Numbers come from this function (reduced to [0, 2^31)); nullptr restores the own source.
    static void set_generator(std::function<quint32()> generator);
};

#endif // ZV_RANDOM_H
