#!/usr/bin/python3
"""The Jura rock map through vesculan simulate, measured against the model fitted to it.

    bench/jura_simulation_check.py [--build DIR] [--figures DIR] [--seed S]

1. `vesculan transiograms jura_rock.txt --directions 0,90 --fit markov` fits the model.
2. `vesculan simulate ... --conditioning jura_rock.txt --realizations 20`: every mapped cell
   must keep its class in every realization (frequencies 0 or 1), unmapped cells no data.
3. The same conditioned on a sample file of a random 10 % of the mapped cells: the
   realizations' proportions, their transiograms at azimuths 90 and 0 (tolerance 1 degree,
   lags 1 to 24, averaged over the 20) and the mean lengths of the Markov fits of their
   transiograms, each against the model; the map's own transiograms against the model
   beside them, as the yardstick of how well the model fits the map.

Prints the figures and exits 1 when a bound is missed. With --figures the two runs' figures
(realizations.svg, drawn by the command) are copied there as
jura_rock_simulation_self_conditioned.svg and jura_rock_simulation_sample10.svg. Needs the
build's Python package (BUILD/python) and python3-rasterio.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parent.parent
MAP = ROOT / "examples" / "jura_rock.txt"
REALIZATIONS = 20
LARGEST_LAG = 24
SAMPLE_SHARE = 0.10
BOUNDS = {"mean proportions": 0.02, "each realization's proportions": 0.10,
          "transiograms": 0.05, "mean lengths": 0.15}


def run(command, *arguments):
    done = subprocess.run([str(command), *map(str, arguments)], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("%s %s failed (%d): %s" % (command, " ".join(map(str, arguments[:1])),
                                            done.returncode, done.stderr))
    return done


def write_sample_file(path, cells, nodata=-9999):
    rows, columns = cells.shape
    lines = ["%d %d" % (columns, rows), "1 %d" % cells.max()]
    lines += [" ".join(str(code if code > 0 else nodata) for code in row) for row in cells]
    path.write_text("\n".join(lines) + "\n")


def read_bands(path):
    import rasterio
    with warnings.catch_warnings():  # the sample file's grid has no georeference
        warnings.simplefilter("ignore", rasterio.errors.NotGeoreferencedWarning)
        raster = rasterio.open(path)
    with raster:
        return raster.read()


def model_curves(model, largest_lag):
    """T_east(h) and T_north(h) for h = 1..largest_lag: (2, L, K, K)."""
    return np.array([[model.transition_probabilities(east, north, float(h))
                      for h in range(1, largest_lag + 1)]
                     for east, north in ((1.0, 0.0), (0.0, 1.0))])


def measured_curves(vesculan, cells, class_count):
    """The transiograms at azimuths 90 and 0 as (2, L, K, K), from and to classes last."""
    result = vesculan.transiograms(np.where(cells > 0, cells, 0), directions=[90, 0],
                                   tolerance=1, max_lag=LARGEST_LAG, class_count=class_count)
    return result, np.transpose(result.probabilities, (0, 3, 1, 2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=ROOT / "build" / "release", type=Path)
    parser.add_argument("--figures", type=Path)
    parser.add_argument("--seed", default=7, type=int)
    options = parser.parse_args()
    build = options.build.resolve()
    figures = options.figures.resolve() if options.figures else None
    sys.path.insert(0, str(build / "python"))
    import vesculan

    command = build / "vesculan"
    missed = []
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        shutil.copy(MAP, work / "jura_rock.txt")
        os.chdir(work)
        run(command, "transiograms", "jura_rock.txt", "--directions", "0,90", "--fit", "markov",
            "--output", "fit", "--quiet")
        model = vesculan.read_markov_model("fit/fit.json")
        K = model.class_count
        cells, _ = vesculan.read_sample_file("jura_rock.txt")
        mapped = cells > 0

        # Conditioned on every mapped cell.
        run(command, "simulate", "--model", "fit/fit.json", "--like", "jura_rock.txt",
            "--conditioning", "jura_rock.txt", "--realizations", REALIZATIONS, "--seed",
            options.seed, "--output", "self", "--quiet")
        drawn = read_bands("self/realizations.tif")
        frequencies = read_bands("self/frequencies.tif")
        kept = bool(np.all(drawn[:, mapped] == cells[mapped]))
        empty = bool(np.all(drawn[:, ~mapped] == 0))
        zero_or_one = bool(set(np.unique(frequencies)) <= {0.0, 1.0})
        print("Conditioned on all %d mapped cells of %d, %d realizations:"
              % (mapped.sum(), cells.size, REALIZATIONS))
        print("  mapped cells keep their class: %s; unmapped cells no data: %s; "
              "frequencies 0 or 1: %s" % (kept, empty, zero_or_one))
        if not (kept and empty and zero_or_one):
            missed.append("the self-conditioned run")

        # Conditioned on a random tenth of the mapped cells.
        generator = np.random.default_rng(options.seed)
        where = np.flatnonzero(mapped)
        chosen = generator.choice(where, size=round(SAMPLE_SHARE * where.size), replace=False)
        sample = np.zeros_like(cells)
        sample.flat[chosen] = cells.flat[chosen]
        write_sample_file(work / "sample10.txt", sample)
        run(command, "simulate", "--model", "fit/fit.json", "--like", "jura_rock.txt",
            "--conditioning", "sample10.txt", "--realizations", REALIZATIONS, "--seed",
            options.seed, "--output", "sample10", "--quiet")
        drawn = read_bands("sample10/realizations.tif")
        known = sample > 0
        print("\nConditioned on %d of the mapped cells (%.0f %%), %d realizations:"
              % (known.sum(), 100 * SAMPLE_SHARE, REALIZATIONS))
        if not (np.all(drawn[:, known] == sample[known]) and np.all(drawn[:, ~mapped] == 0)):
            missed.append("the sample's cells kept")

        proportions = np.asarray(model.proportions)
        shares = np.array([[np.mean(realization[mapped] == k) for k in range(1, K + 1)]
                           for realization in drawn])
        mean_off = np.abs(shares.mean(axis=0) - proportions).max()
        each_off = np.abs(shares - proportions).max()
        print("  model proportions      %s" % np.round(proportions, 3))
        print("  map proportions        %s" %
              np.round([np.mean(cells[mapped] == k) for k in range(1, K + 1)], 3))
        print("  realizations' mean     %s  (off by %.3f, bound %.2f)"
              % (np.round(shares.mean(axis=0), 3), mean_off, BOUNDS["mean proportions"]))
        print("  each realization       off by at most %.3f (bound %.2f)"
              % (each_off, BOUNDS["each realization's proportions"]))
        if mean_off > BOUNDS["mean proportions"]:
            missed.append("mean proportions")
        if each_off > BOUNDS["each realization's proportions"]:
            missed.append("each realization's proportions")

        expected = model_curves(model, LARGEST_LAG)
        results = []
        curves = []
        for realization in drawn:
            result, measured = measured_curves(vesculan, realization, K)
            results.append(result)
            curves.append(measured)
        mean_curves = np.nanmean(np.array(curves), axis=0)
        _, map_curves = measured_curves(vesculan, cells, K)
        # Unconditional realizations on the same mapped cells: what the estimator's scatter on
        # a map this small, the mask's edges and the method leave without the data's pull.
        # Ten times as many show how much of that is the scatter of 20 estimates.
        free = vesculan.simulate(model, cells.shape, mask=mapped.astype(np.uint8),
                                 realizations=10 * REALIZATIONS, seed=options.seed)
        free_each = np.array([measured_curves(vesculan, realization, K)[1]
                              for realization in free])
        free_curves = np.nanmean(free_each[:REALIZATIONS], axis=0)
        many_curves = np.nanmean(free_each, axis=0)
        print("  transiograms, lags 1 to %d, largest difference from the model:" % LARGEST_LAG)
        for d, name in enumerate(("east (azimuth 90)", "north (azimuth 0)")):
            off = np.abs(mean_curves[d] - expected[d])
            worst = np.unravel_index(np.nanargmax(off), off.shape)
            map_off = np.nanmax(np.abs(map_curves[d] - expected[d]))
            free_off = np.nanmax(np.abs(free_curves[d] - expected[d]))
            many_off = np.nanmax(np.abs(many_curves[d] - expected[d]))
            to_map = np.nanmax(np.abs(mean_curves[d] - map_curves[d]))
            print("    %-18s realizations %.3f (lag %d, %d -> %d; bound %.2f), %.0f %% of the "
                  "entries above the bound" % (name, np.nanmax(off), worst[0] + 1, worst[1] + 1,
                                               worst[2] + 1, BOUNDS["transiograms"],
                                               100 * np.mean(off > BOUNDS["transiograms"])))
            print("    %-18s the map itself %.3f; unconditional realizations on its mapped "
                  "cells %.3f (%d of them %.3f)" % ("", map_off, free_off, len(free), many_off))
            print("    %-18s the realizations from the map's own transiograms %.3f"
                  % ("", to_map))
            if np.nanmax(off) > BOUNDS["transiograms"]:
                missed.append("transiograms " + name.split()[0])

        # The mean lengths of the Markov fits of the realizations' transiograms, pooled over
        # the realizations, against the model's.
        pooled = results[0]
        for result in results[1:]:
            pooled = pooled.merged(result)
        fits = pooled.fit_all("markov")
        map_fits = measured_curves(vesculan, cells, K)[0].fit_all("markov")
        lengths = model.mean_lengths
        for d, axis in enumerate(("east", "north")):
            fitted = np.asarray(fits[d].mean_lengths)
            relative = fitted / lengths[axis] - 1
            print("  mean lengths %-5s model %s, realizations %s (at most %+.0f %%, bound "
                  "%.0f %%)" % (axis, np.round(lengths[axis], 2), np.round(fitted, 2),
                                100 * relative[np.argmax(np.abs(relative))],
                                100 * BOUNDS["mean lengths"]))
            print("  %-18s the map itself %s" % ("", np.round(map_fits[d].mean_lengths, 2)))
            if np.max(np.abs(relative)) > BOUNDS["mean lengths"]:
                missed.append("mean lengths " + axis)

        if figures:
            figures.mkdir(parents=True, exist_ok=True)
            shutil.copy("self/realizations.svg",
                        figures / "jura_rock_simulation_self_conditioned.svg")
            shutil.copy("sample10/realizations.svg", figures / "jura_rock_simulation_sample10.svg")
            print("\nwrote %s/jura_rock_simulation_self_conditioned.svg and "
                  "jura_rock_simulation_sample10.svg" % figures)
        summary = json.loads(Path("sample10/summary.json").read_text())
        assert len(summary["realizations"]) == REALIZATIONS

    if missed:
        print("\nmissed: " + ", ".join(missed))
        return 1
    print("\nevery figure within its bound")
    return 0


if __name__ == "__main__":
    sys.exit(main())
