#pragma once

// A value axis as numbers: its range, its tick count and the decimals that
// tell two ticks apart.
struct ValueScale {
    double low;
    double high;
    int ticks;
    int decimals;
};

// A round range around low..high with some margin and about 8 intervals of
// 1, 2, 2.5 or 5 times a power of ten; a flat series, or none (low > high),
// still gets a range of its own, and a span no double scale can step
// through gets -1..1.
ValueScale NiceValueScale(double low, double high);
