"""Figures of a result: the figure model the library makes, drawn as SVG by the library or
with matplotlib here. Positions, texts and colours all come from the model."""

import numpy as np

from . import _core

_Y_RANGES = ("unit", "column")


def _fit_list(fits):
    """(fitted model, direction) pairs of None, one FittedModel or a sequence of them."""
    if fits is None:
        return []
    if hasattr(fits, "_fitted"):
        fits = [fits]
    pairs = []
    for fit in fits:
        if not hasattr(fit, "_fitted"):
            raise TypeError("fits must be FittedModel objects (from result.fit), not %s"
                            % type(fit).__name__)
        pairs.append((fit._fitted, int(fit.direction)))
    return pairs


def figure_request(classes=None, fits=None, y_range="unit", title=None, cell_size=None,
                   direction=None):
    """The library's request for a figure, from the package's arguments."""
    if y_range not in _Y_RANGES:
        raise ValueError("y_range must be 'unit' or 'column', not %r" % (y_range,))
    request = _core.FigureRequest()
    if classes is not None:
        request.classes = [int(code) for code in classes]
    request.fits = _fit_list(fits)
    request.y_range = y_range
    if title is not None:
        request.title = str(title)
    if cell_size is not None:
        cell_size = float(cell_size)
        if not cell_size > 0:
            raise ValueError("cell_size must be positive, not %r" % (cell_size,))
        request.cell_size = cell_size
    if direction is not None:
        request.direction = int(direction)
    return request


def _dashes(series):
    """The line style of a series: solid for the first, then dashes, as the SVG figure."""
    patterns = [(), (6, 2.5), (2, 2), (8, 2.5, 2, 2.5), (4, 1.5, 1, 1.5), (10, 3)]
    pattern = patterns[series % len(patterns)]
    return "-" if not pattern else (0, pattern)


def draw_figure(model, figsize=None):
    """A matplotlib Figure of a figure model (Estimate.figure_model)."""
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure
    from matplotlib.lines import Line2D
    from matplotlib.patches import Patch

    n = len(model["classes"])
    if figsize is None:
        side = min(max(1.6 * n, 4.0), 16.0)
        figsize = (max(side + 1.0, 7.0), side + 2.2)
    figure = Figure(figsize=figsize)
    # A canvas of its own, so that the legend can be measured before the panels are placed.
    FigureCanvasAgg(figure)
    tops = model["probability_tops"]
    # One probability axis for every panel on the unit range: labelled on the first column.
    unit = all(top == 1.0 for top in tops)
    axes = figure.subplots(n, n, sharex=True, sharey=unit, squeeze=False)
    x_end = model["distance_maximum"]
    markers = model["markers"]
    series_colours = model["series_colours"]
    for row in range(n):
        for column in range(n):
            ax = axes[row][column]
            top = 1.0 if row == column else tops[column]
            if row == column:
                ax.set_facecolor(model["auto_panel_colour"])
            ax.axhline(model["proportions"][column], color=model["proportion_colour"],
                       linestyle=(0, (5, 3)), linewidth=1.0)
            for index, series in enumerate(model["series"]):
                x = series["distance"][row, column]
                y = series["probability"][row, column]
                colour = series_colours[index]
                ax.plot(x, y, color=colour, linestyle=_dashes(index),
                        linewidth=0.8 if markers else 1.2, alpha=0.55 if markers else 1.0)
                if markers:
                    hollow = series["hollow"][row, column]
                    shown = ~np.isnan(y)
                    ax.plot(x[shown & ~hollow], y[shown & ~hollow], linestyle="none",
                            marker="o", markersize=3, color=colour)
                    ax.plot(x[shown & hollow], y[shown & hollow], linestyle="none",
                            marker="o", markersize=3, markerfacecolor="white", color=colour)
            for index, curve in enumerate(model["models"]):
                ax.plot(curve["distance"][row, column], curve["probability"][row, column],
                        color=model["model_colours"][index], linewidth=1.5)
                if curve["leaves"][row, column]:
                    ax.plot([0.95], [0.92], marker="^", color=model["alert_colour"],
                            transform=ax.transAxes, clip_on=False)
            ax.set_xlim(0, x_end)
            ax.set_ylim(0, top)
            if row == 0:
                ax.set_title(model["class_labels"][column], fontsize="medium", fontweight="bold")
            if column == 0:
                ax.set_ylabel(model["class_labels"][row], fontsize="medium", fontweight="bold")
            ax.tick_params(labelsize="small")
    figure.suptitle(model["title"] + "\n" + model["subtitle"])
    figure.supylabel("from-class i")
    handles = []
    for index, label in enumerate(model["series_labels"]):
        handles.append(Line2D([], [], color=series_colours[index], linestyle=_dashes(index),
                              marker="o" if markers else None, markersize=3, label=label))
    for index, curve in enumerate(model["models"]):
        handles.append(Line2D([], [], color=model["model_colours"][index], linewidth=1.5,
                              label=curve["name"]))
    if markers and any(series["hollow"].any() for series in model["series"]):
        handles.append(Line2D([], [], linestyle="none", marker="o", markersize=3,
                              markerfacecolor="white", color="#1d232a",
                              label=model["few_pairs_label"]))
    handles.append(Line2D([], [], color=model["proportion_colour"], linestyle=(0, (5, 3)),
                          label=model["fixed_labels"][0]))
    handles.append(Patch(facecolor=model["auto_panel_colour"], edgecolor="#2f5a9a",
                         label=model["fixed_labels"][1]))
    if any(curve["leaves"].any() for curve in model["models"]):
        handles.append(Line2D([], [], linestyle="none", marker="^",
                              color=model["alert_colour"], label=model["leaves_label"]))
    # The legend at the foot, the distance axis's title above it.
    columns = 2 if max(len(handle.get_label()) for handle in handles) > 28 else 4
    legend = figure.legend(handles=handles, loc="lower center", ncol=columns,
                           fontsize="small", frameon=False, bbox_to_anchor=(0.5, 0.0))
    renderer = figure.canvas.get_renderer()
    legend_height = legend.get_window_extent(renderer).height / figure.bbox.height
    title = figure.supxlabel(model["distance_title"], y=legend_height, va="bottom")
    title_height = title.get_window_extent(renderer).height / figure.bbox.height
    figure.tight_layout(rect=(0, legend_height + 1.2 * title_height, 1, 1))
    return figure
