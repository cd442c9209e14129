// The names of the basic models' kinds.

#include "vesculan/models.hpp"

namespace vesculan {
namespace {

struct KindName {
  BasicModelKind kind;
  const char* name;
};
constexpr KindName kKindNames[] = {{BasicModelKind::exponential, "exponential"},
                                   {BasicModelKind::spherical, "spherical"},
                                   {BasicModelKind::gaussian, "gaussian"}};

}  // namespace

const char* basicModelName(BasicModelKind kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  // A kind without an entry falls back to this name, so a new kind needs its own row in
  // kKindNames.
  return "exponential";
}

// The match is exact and case-sensitive: "gaussian" is found, "Gaussian" gives nullopt.
std::optional<BasicModelKind> basicModelKindNamed(std::string_view name) {
  for (const KindName& entry : kKindNames) {
    if (name == entry.name) return entry.kind;
  }
  return std::nullopt;
}

}  // namespace vesculan
