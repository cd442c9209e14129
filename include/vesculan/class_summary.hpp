#pragma once
// The classes of a result in one table: code, name, cells and proportion, and where a
// Markov chain is fitted to each direction, each class's mean length per direction and,
// with two or more directions, its anisotropy: the directions of its longest and its
// shortest mean length.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vesculan/models.hpp"
#include "vesculan/transiograms.hpp"

namespace vesculan {

struct ClassMeanLength {
  std::string direction;  // the direction's label, as the tidy table's direction column
  double cells = 0;       // the mean length in cell widths
};

struct ClassSummaryRow {
  int code = 0;
  std::string name;  // "" when the class has none
  int64_t cells = 0;
  double proportion = 0;
  std::vector<ClassMeanLength> meanLengths;  // one per fitted direction, in the run's order
  // With two or more fitted directions: the longest and the shortest mean length (the first
  // such direction on a tie).
  std::optional<ClassMeanLength> longest;
  std::optional<ClassMeanLength> shortest;
};

struct ClassSummary {
  std::vector<std::string> directions;  // the fitted directions' labels; empty without fits
  std::optional<double> cellSize;       // map units per cell width, when known
  std::string unit;
  std::vector<ClassSummaryRow> rows;  // classes 1..K
};

// classNames[code - 1], missing or "" for a class without a name; fits: one Markov chain per
// direction of the result, in its order (fitMarkovChainEachDirection), or none. Throws Error
// (argument out of range) for fits of another number of directions or classes.
ClassSummary classSummaryOf(const Transiograms& result,
                            const std::vector<std::string>& classNames = {},
                            const std::vector<MarkovChainModel>& fits = {},
                            std::optional<double> cellSize = {}, const std::string& unit = {});

// The table for a person, one line per class under a header, columns aligned: class, name
// (where some class has one), cells, proportion, "mean length <label>" per direction (cells, then
// map units in brackets where the cell size is known; three significant digits, whole numbers from
// 100 on), and with two or more directions "longest" and "shortest" as "<length> at <label>". Ends
// with a newline.
std::string formatClassSummary(const ClassSummary& summary);

// A mean length as the class tables show it: three significant digits, whole numbers from 100
// on, never an exponent.
std::string meanLengthText(double length);

}  // namespace vesculan
