#pragma once

#include <QString>
#include <QStringView>

// Numbers as the window writes them everywhere: ASCII digits, a hyphen-minus,
// no digit grouping and the locale's decimal separator, whatever digits the
// locale itself would use, so that axes, readout and status texts agree.

// The value with exactly `decimals` decimals (0 to 17), rounded to the
// nearest; a value that rounds to zero has no minus sign. Not finite: "–".
QString FixedText(double value, int decimals, QStringView separator);

// value / 10^exponent with `decimals` decimals and the power written after
// it: "2,5·10¹²"; a value that rounds to zero reads "0".
QString PowerText(double value, int exponent, int decimals, QStringView separator);

// The fewest decimals (0 to 17) in which values at least `step` apart never
// read the same: 1 gives 0, 0.5 gives 1, 0.01024 gives 2, 0.002 gives 3.
int DecimalsToTellApart(double step);
