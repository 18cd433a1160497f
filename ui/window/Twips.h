#pragma once

#include <QPaintDevice>
#include <QtMath>

// The window is designed in twips, 1/1440 inch; the toolkit works in pixels of
// the screen's logical DPI (15 twips per pixel at 96 dpi). Horizontal values
// use logicalDpiX, vertical ones logicalDpiY.
namespace Twips {

inline constexpr int PerInch = 1440;

inline int toPixels(double twips, int dpi)
{
    return qRound(twips * dpi / PerInch);
}
inline double fromPixels(int pixels, int dpi)
{
    return double(pixels) * PerInch / dpi;
}

inline int toPixelsX(double twips, const QPaintDevice &device)
{
    return toPixels(twips, device.logicalDpiX());
}
inline int toPixelsY(double twips, const QPaintDevice &device)
{
    return toPixels(twips, device.logicalDpiY());
}
inline double fromPixelsX(int pixels, const QPaintDevice &device)
{
    return fromPixels(pixels, device.logicalDpiX());
}
inline double fromPixelsY(int pixels, const QPaintDevice &device)
{
    return fromPixels(pixels, device.logicalDpiY());
}

} // namespace Twips
