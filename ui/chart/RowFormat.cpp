#include "RowFormat.h"

#include "ChartColumns.h"
#include "NumberText.h"

using namespace Qt::Literals::StringLiterals;

QString RowFormat::timeText(double seconds) const
{
    const QString text = TimeText(seconds, timeFormat, timeDecimals, separator, withHours);
    return timeFormat == TimeFormat::Seconds ? text + u" s"_s : text;
}

QString RowFormat::durationText(double seconds) const
{
    return FixedText(seconds, timeDecimals, separator) + u" s"_s;
}

QString RowFormat::valueText(int column, double value) const
{
    return FixedText(value, decimals[static_cast<std::size_t>(column - 1)], separator);
}

QString RowFormat::untimedText()
{
    return u"ohne Zeiten (Intervall 0)"_s;
}

QString RowFormat::placeholderText()
{
    return u"Platzhalterwerte, noch keine Datei geladen"_s;
}

QString RowFormat::gravityText(int column, double value) const
{
    return FixedText(value / GravityAcceleration,
                     gravityDecimals[static_cast<std::size_t>(column - 1)], separator);
}
