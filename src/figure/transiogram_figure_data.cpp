/*
 * Builds a FigureData from a TransiogramSet: the class list is settled and checked first, then
 * each ordered pair gets its entry, from-class outermost, so with n classes drawn the pair at
 * positions (i, j), counted from 0, lands at i * n + j.
 */
#include "figure/transiogram_figure_data.hpp"

#include "figure/class_list.hpp"

namespace vesculan::plot {

namespace {

// Compares counts alone, so it relies on a list without repeats: 5 of 5 gives "5 classes".
std::string classSummaryOf(const std::vector<int32_t>& classes, int32_t classCount) {
  if (static_cast<int32_t>(classes.size()) == classCount) {
    return std::to_string(classCount) + (classCount == 1 ? " class" : " classes");
  }
  return "classes " + describeClasses(classes) + " of " + std::to_string(classCount);
}

}  // namespace

FigureData figureDataOf(const TransiogramSet& set, const std::vector<int32_t>& classes) {
  std::vector<int32_t> drawn = classes;
  if (drawn.empty()) {
    for (int32_t k = 1; k <= set.classCount(); ++k) drawn.push_back(k);
  }
  checkClassesPresent(drawn, set.classCount());

  FigureData data;
  data.title = "Omnidirectional experimental transiograms";
  data.classSummary = classSummaryOf(drawn, set.classCount());
  data.lagWidth = set.lagWidth();
  for (const int32_t k : drawn) data.classes.push_back({k, "", set.classProportion(k)});
  data.series.reserve(drawn.size() * drawn.size());
  for (const int32_t from : drawn) {
    for (const int32_t to : drawn) {
      FigureSeries series;
      series.direction = "omnidirectional";
      series.points.reserve(static_cast<size_t>(set.lagCount()) + 1);
      for (int32_t lag = 0; lag <= set.lagCount(); ++lag) {
        SeriesPoint point;
        point.lag = lag;
        point.distance = static_cast<double>(set.lagCentre(lag));
        // The test depends on the from-class alone, so a gap shows for every to-class; the point
        // is still added, keeping index equal to lag.
        if (set.hasPairs(from, lag)) point.probability = set.probability(from, to, lag);
        series.points.push_back(point);
      }
      data.series.push_back({std::move(series)});
    }
  }
  return data;
}

}  // namespace vesculan::plot
