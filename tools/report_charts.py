"""Charts for the tools' HTML reports: matplotlib figures written as inline SVG, so a report is one file
that opens anywhere without a network.

    chart(title, labels, [(name, values), ...], kind="bar" | "line") -> an HTML fragment

Needs Debian's matplotlib (python3-matplotlib, installed by scripts/install-deps) under the python3 that
runs the tool.
"""

import html
import io
import re

try:
    import matplotlib

    matplotlib.use("Agg")  # no display: draw into memory
    import matplotlib.pyplot as plt
except ImportError as error:  # pragma: no cover - depends on the machine
    raise SystemExit(f"{error}: the reports draw with matplotlib; install python3-matplotlib "
                     "(scripts/install-deps) and run the tool with that python3 (/usr/bin/python3)")

PALETTE = ("#2F7DF6", "#F2A516", "#2EB67D", "#E0455A")
# Text stays text (searchable, small) and ids repeat, so the same data gives the same page.
plt.rcParams.update({"svg.fonttype": "none", "svg.hashsalt": "spritzel", "font.size": 9,
                     "axes.spines.top": False, "axes.spines.right": False})

_PROLOGUE = re.compile(r"^.*?(?=<svg)", re.S)


def chart(title, labels, series, kind="bar"):
    """A bar or line chart of one or more named series over the same labels."""
    heading = f"<h2>{html.escape(title)}</h2>"
    if not labels:
        return heading + "<p>No data.</p>"
    figure, axes = plt.subplots(figsize=(7.2, 2.6), dpi=100)
    positions = range(len(labels))
    width = 0.8 / len(series)
    for index, (name, values) in enumerate(series):
        colour = PALETTE[index % len(PALETTE)]
        if kind == "bar":
            axes.bar([p - 0.4 + width * (index + 0.5) for p in positions], values, width, label=name, color=colour)
        else:
            axes.plot(list(positions), values, label=name, color=colour, linewidth=2, marker="o", markersize=3)
    every = max(1, len(labels) // 16)
    axes.set_xticks([p for p in positions if p % every == 0])
    axes.set_xticklabels([str(label) for p, label in enumerate(labels) if p % every == 0])
    axes.yaxis.get_major_locator().set_params(integer=True)
    axes.grid(axis="y", color="#E4E6EE")
    axes.set_axisbelow(True)
    axes.legend(loc="upper right", frameon=False, ncol=len(series))
    figure.tight_layout()
    out = io.StringIO()
    figure.savefig(out, format="svg", metadata={"Date": None, "Creator": None})
    plt.close(figure)
    return heading + _PROLOGUE.sub("", out.getvalue(), count=1)
