/*
 * Gives the help and version texts as whole strings, each ending in a line break. The help texts
 * are raw string literals, so indents and line breaks in the source are exactly what the user
 * gets. Defaults, limits and file names are written out by hand and have to agree with the
 * argument structs and the output code, so a change there needs the same change here.
 */
#include "help_text.hpp"

#include "vesculan/version.hpp"

namespace vesculan::cli {

// Scripts may rely on the exit statuses named here, such as 2 for a command line that cannot be
// understood and 130 for Ctrl-C, so the text and the code that sets them have to change together.
std::string programHelpText() {
  // The text starts right behind the opening parenthesis, so no empty line comes first, and the
  // closing delimiter on a line of its own gives the final line break. Parentheses and quotes may
  // appear inside, but a closing parenthesis followed at once by a double quote would end the
  // literal early.
  return R"(Usage: vesculan COMMAND [ARGUMENTS]

Exact experimental transiograms of categorical maps.

Commands:
  transiograms INPUT   count the transiograms of a map and write them, with a figure and
                       a summary, into a folder
  plot DIR             draw the figure of earlier results again, with other options
  simulate --model F   draw realizations of a fitted Markov chain model

  vesculan COMMAND --help   the options of a command
  vesculan --version        the program's version

Exit status: 0 success, 1 failure, 2 a command line that cannot be understood,
130 interrupted (Ctrl-C). See vesculan(1).
)";
}

// The defaults quoted are the initial values in TransiogramsArguments and SpatialArguments: width
// 1, tolerance 22.5, band 1, the columns x, y, z and class, and all hole pairs. The thread count
// starts at 0 there, which the text describes as every core.
std::string transiogramsHelpText() {
  // The output names repeat those in the figure code. The figures of single directions begin at
  // three directions because writeDirectionFigures returns early below that, and D is the label
  // with its slash replaced, so the cone 30/0 gives transiograms-30_0.svg.
  return R"(Usage: vesculan transiograms INPUT [OPTIONS]

Counts, for every lag and ordered pair of classes, the pairs of valid cells of INPUT and
writes into the output folder:
  transiograms.csv   one line for every direction, class pair and lag
  transiograms.svg   the figure
  summary.json       the grid, its classes and the run
  transiograms-D.svg                 with three or more directions, the figure of each
                                     direction D alone (D as in the table: 45)
  lag-map.csv, lag-map.svg           with --lag-map
  fit.json                           with --fit
  VesculanOmni_1.txt ..              with --legacy-files
The outputs are put in place together once all of them are complete: a failed or
interrupted run leaves the folder as it was.

INPUT is a sample file (the free-form layout: columns and rows, the first and last class
code, then the rows; codes 0 and -9999 are no data) when its first value is an integer,
and otherwise a raster GDAL reads, north-up. INPUT - reads standard input, with --output.

Options:
  --width W, --lag-width W
                       the lag width in cell widths, 1 to 100 (default 1)
  --max-lag L          report lags 1 to L (default: the largest lag whose centre lies at
                       most half the map's shorter side away; beyond it pairs come from
                       the map's edges only)
  --directions A,B,..  directional transiograms: azimuths in degrees clockwise from north
                       (default: omnidirectional)
  --tolerance T        the half-width of each direction's sector in degrees, above 0 and
                       at most 90 (default 22.5)
  --lag-map M          also the lag map of every offset up to M cells in each direction
  --fit MODEL          also a model fitted to every direction, weighted by the pairs
                       behind each estimate, drawn over the estimates: markov (a
                       continuous-lag Markov chain; the class table then gives each
                       class's mean length per direction), exponential, spherical or
                       gaussian
  --output DIR         the output folder (default: INPUT.transiograms beside INPUT),
                       created when missing, with its missing parent folders
  --legacy-files       also the console program's result files, with all their lags
                       (at most 35 classes and 3000 lags)
  --band N             the raster band to read (default 1)
  --window COL,ROW,WIDTH,HEIGHT
                       read only these cells of a raster; COL and ROW count from 0
  --nodata V           a further value that marks cells without data (nan: NaN cells)
  --cell-size S        the side of a cell in map units, for a sample file (or in place
                       of a raster's own): distances are labelled in map units, lags
                       stay in cells
  --unit U             the name of those units, such as m (with --cell-size)
  --format sample|raster
                       how to read INPUT, in place of the guess
  --classes LIST       the classes the figure shows, such as 1,3,5, 2-4 or 1,4-6
                       (default: all)
  --y-range unit|column
                       the figure's probability axis: 0 to 1, or fitted to each column
  --threads N          count on N threads (default: every core)
  --quiet              show no progress line

Points, boreholes and voxels: INPUT ending in .csv is a point table with a header line,
--format gslib a GSLIB/Geo-EAS table; --width is then in map units (any number above 0),
--max-lag is required, and the tidy table is in map units.
  --x, --y, --z, --class NAME
                       the columns of the coordinates and the class (default x, y, z,
                       class; without a z column the points are 2-D)
  --hole NAME          the column of hole ids
  --class-names NAME   a column of class names, for the figure
  --hole-pairs all|within|between
                       every pair, pairs in one hole, or pairs of different holes
  --grid NX,NY,NZ      a GSLIB grid file of voxels (x fastest from the west, then y from
                       the south, then z from the bottom)
  --layers N           bands 1..N of a raster as layers, band 1 the top
  --layer-thickness T  the thickness of a raster's layers in map units (default 1)
  --spacing DX,DY,DZ   the voxel size in map units (default 1,1,1, or the raster's cells)
  --directions for 3-D input: vertical, horizontal, omni and AZIMUTH/DIP cones (dip 90
  straight down), each within --tolerance degrees.

While counting, a line on standard error shows the share done and the time left, when
standard error is a terminal and the work lasts over a second.
)";
}

// Both commands fill the same FigureOptions, so --classes and --y-range read alike here and in
// transiogramsHelpText, and new wording belongs in both. --max-lag differs: here it only limits
// what is shown, there it sets which lags are reported.
std::string plotHelpText() {
  // The words on fit.json match readFitCurves, which returns no curves when the file is missing. A
  // file that is there but malformed is refused, not ignored.
  return R"(Usage: vesculan plot DIR [OPTIONS]

Draws the figure of the results in DIR (transiograms.csv and summary.json, as
vesculan transiograms writes them) again, without counting again, with the fitted
curves of fit.json when DIR holds one, and prints the file it wrote.

Options:
  --classes LIST       the classes the figure shows, such as 1,3,5, 2-4 or 1,4-6
                       (default: all)
  --y-range unit|column
                       the probability axis: 0 to 1, or fitted to each column
  --max-lag L          show lags 1 to L only
  --output FILE        the figure's file (default: DIR/transiograms.svg)
)";
}

// Starting from a std::string makes each + a string concatenation, even if the version comes as a
// plain character pointer.
std::string versionText() { return std::string("vesculan ") + libraryVersion() + "\n"; }

}  // namespace vesculan::cli
