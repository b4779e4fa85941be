// Whole-pixel geometry rules shared by every item class: the grid snap, the smallest size and the
// grid spacing that counts. Free helpers of the screen library.
#ifndef ZV_ITEM_GEOMETRY_H
#define ZV_ITEM_GEOMETRY_H

namespace zv_geometry {

// No item is made smaller than this in either direction.
constexpr int minimum_size = 15;
// A grid spacing below this means no grid: nothing snaps and arrow keys step by one pixel.
constexpr int minimum_grid = 20;

inline bool grid_counts(int grid)
{
    return grid >= minimum_grid;
}

// Snaps a position to the nearest multiple of the grid, halves upward, on both sides of zero: 29 gives
// 20, 30 gives 40, -25 gives -20 and -35 gives -40 on a grid of 20.
inline int snap(int value, int grid)
{
    if (!grid_counts(grid))
        return value;
    const long long sum = static_cast<long long>(value) + grid / 2;
    long long multiples = sum / grid;
    if (sum % grid < 0)
        --multiples;
    return static_cast<int>(multiples * grid);
}

// Snaps a size; a result below the smallest size becomes the smallest multiple of the grid at or above
// it, so that a snapped item can still be grabbed.
inline int snap_size(int value, int grid)
{
    if (!grid_counts(grid))
        return value < minimum_size ? minimum_size : value;
    const int snapped = snap(value, grid);
    if (snapped >= minimum_size)
        return snapped;
    return ((minimum_size + grid - 1) / grid) * grid;
}

// The arrow-key step for a grid spacing.
inline int key_step(int grid)
{
    return grid_counts(grid) ? grid : 1;
}

} // namespace zv_geometry

#endif // ZV_ITEM_GEOMETRY_H
