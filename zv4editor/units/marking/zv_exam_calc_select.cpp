// The screen selection of an attempt: first screens, the normal screens (all of them, or a random
// selection from the category pools) in numeric or random order, then the last screens.
#include "zv_exam_calc.h"

#include "zv_marking_format.h"
#include "zv_numbers.h"
#include "zv_random.h"

namespace {

// Every position of the pool has the same chance; a pool of one screen draws no number.
int draw(const QStringList& pool)
{
    return pool.size() == 1 ? 0 : zv_random::bounded(pool.size());
}

// The screen is taken by value: the caller's text usually stands in one of the pools it leaves.
void take(QStringList& chosen, QList<s_category>& pools, QString screen)
{
    chosen.append(screen);
    for (s_category& pool : pools) {
        pool.screens.removeAll(screen);
    }
}

// Numbers below 1000 are padded to three digits so that they sort as text in numeric order; the padding
// goes again afterwards.
void put_in_order(QStringList& screens, bool random_order)
{
    if (random_order) {
        for (QString& screen : screens) {
            screen.prepend(QString::number(zv_random::generate()) + QLatin1Char('_'));
        }
        screens.sort();
        for (QString& screen : screens) {
            screen.remove(0, screen.indexOf(QLatin1Char('_')) + 1);
        }
    } else {
        for (QString& screen : screens) {
            screen = screen.rightJustified(3, QLatin1Char('0'));
        }
        screens.sort();
    }
    for (QString& screen : screens) {
        for (int i = 0; i < 2; ++i) {
            if (screen.size() > 1 && screen.startsWith(QLatin1Char('0'))) {
                screen.remove(0, 1);
            }
        }
    }
}

} // namespace

void zv_exam_calc::select_screens(s_individual_result& attempt)
{
    const zv_string& info = attempt.screens_info;
    const QString comma = QStringLiteral(",");
    QStringList normal;
    if (info.get_int(QStringLiteral("screen_selection_type")) == 1) {
        const int wanted = zv_numbers::clamp_to_int(info.get_int(QStringLiteral("random_select_number")));
        QList<s_category> pools;
        s_category uncategorised;
        uncategorised.screens = info.get_clean_list(QStringLiteral("non_category_screens"), comma);
        pools.append(uncategorised);
        const zv_string cats(info.get_string(QStringLiteral("screen_cats")));
        long long position = 0;
        for (int i = 0; i < zv_marking::max_categories; ++i) {
            const zv_string cat(cats.get_from_list(position, QStringLiteral("cat")));
            if (cat.is_empty()) {
                break;
            }
            if (cat.get_int(QStringLiteral("cat_type")) == 1) {
                continue;
            }
            s_category pool;
            pool.screens = cat.get_clean_list(QStringLiteral("s_list"), comma);
            pool.forced = zv_numbers::clamp_to_int(cat.get_int(QStringLiteral("cat_force")));
            pools.append(pool);
        }

        for (int i = 1; i < pools.size() && normal.size() < wanted; ++i) {
            for (int taken = 0;
                 taken < pools.at(i).forced && normal.size() < wanted && !pools.at(i).screens.isEmpty();
                 ++taken) {
                take(normal, pools, pools.at(i).screens.at(draw(pools.at(i).screens)));
            }
        }

        for (int pass = 0; wanted > 0 && pass < wanted && normal.size() < wanted; ++pass) {
            bool any = false;
            for (int i = 0; i < pools.size() && normal.size() < wanted; ++i) {
                const QStringList& pool = pools.at(i).screens;
                if (pool.isEmpty()) {
                    continue;
                }
                any = true;
                take(normal, pools, pool.at(draw(pool)));
            }
            // With every pool empty no later pass can take anything.
            if (!any) {
                break;
            }
        }
    } else {
        normal = info.get_clean_list(QStringLiteral("normal_screens"), comma);
    }
    put_in_order(normal, info.get_int(QStringLiteral("random_order")) != 0);

    QStringList screens = info.get_clean_list(QStringLiteral("display_first_screens"), comma);
    screens += normal;
    screens += info.get_clean_list(QStringLiteral("display_last_screens"), comma);
    attempt.screen_number_list = screens.join(QLatin1Char(','));
}
