/*
 * Draws from a source chosen afresh on each call: an installed generator first, then the seeded
 * sequence, then Qt's global generator. Seeding while a generator is installed therefore shows
 * only once that generator is removed.
 */
#include "zv_random.h"

#include <QRandomGenerator>

namespace {

struct random_state
{
    bool seeded = false;
    QRandomGenerator seeded_source;
    std::function<quint32()> generator;
};

random_state& state()
{
    static random_state instance;
    return instance;
}

} // namespace

quint32 zv_random::generate()
{
    random_state& current = state();
    quint32 value = 0;
    if (current.generator) {
        value = current.generator();
    } else if (current.seeded) {
        value = current.seeded_source.generate();
    } else {
        value = QRandomGenerator::global()->generate();
    }
    return value & 0x7fffffffu;
}

int zv_random::bounded(int n)
{
    if (n <= 0) {
        return 0;
    }
    // Scales by the high bits in 64-bit arithmetic: 2^30 with n = 10 gives 5.
    return int((quint64(generate()) * quint64(n)) >> 31);
}

void zv_random::seed(quint32 value)
{
    random_state& current = state();
    current.seeded_source.seed(value);
    current.seeded = true;
}

void zv_random::set_generator(std::function<quint32()> generator)
{
    state().generator = std::move(generator);
}
