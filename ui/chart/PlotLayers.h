#pragma once

// What the chart draws, bottom to top. The layers up to Legend change only
// with the drawing (data, view, size) and are kept as one picture; the
// overlays of the tools above them are painted anew over it each time.
enum class PlotLayer {
    Background,
    Grid,
    Lines,
    Axes,
    Overview,
    Legend,
    SpanBand, // a measured span's tint, multiplied into what lies under it
    SpanTable,
    Readout,
    RubberBand,
    Help,
};

inline constexpr PlotLayer LastKeptLayer = PlotLayer::Legend;

class QPainter;

// A tool's drawing over the chart: asked for each layer it was added for.
class PlotOverlay {
public:
    virtual void paintLayer(QPainter &painter, PlotLayer layer) const = 0;

protected:
    ~PlotOverlay() = default;
};
