// The platform's modules include one another one way only. A module is a
// header and a source of the same stem in platform/ (or either alone); it
// depends on every platform header that either of its files includes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
  std::string module;  // the module included
  std::string file;    // the file whose #include says so
};
using ModuleGraph = std::map<std::string, std::vector<Include>>;

// Every #include "platform/x.h" or "x.h" of a header that platform/ has.
ModuleGraph ReadModuleGraph(const fs::path& dir) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"(platform/)?(\w+)\.h")");
  ModuleGraph graph;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".h" && path.extension() != ".cpp") continue;
    const std::string module = path.stem().string();
    std::vector<Include>& includes = graph[module];
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      std::smatch match;
      if (!std::regex_search(line, match, kInclude)) continue;
      const std::string included = match[2];
      if (included != module && fs::exists(dir / (included + ".h"))) {
        includes.push_back({included, path.filename().string()});
      }
    }
  }
  return graph;
}

// One cycle, as the includes that close it ("a.cpp includes b.h, b.h includes
// a.h"); empty when there is none.
class CycleFinder {
 public:
  explicit CycleFinder(const ModuleGraph& graph) : graph_(graph) {}

  std::string Find() {
    for (const auto& [module, includes] : graph_) {
      if (Visit(module)) return cycle_;
    }
    return "";
  }

 private:
  enum class Mark { kNone, kOnPath, kDone };

  bool Visit(const std::string& module) {
    if (marks_[module] == Mark::kDone) return false;
    marks_[module] = Mark::kOnPath;
    const auto found = graph_.find(module);
    if (found != graph_.end()) {
      for (const Include& include : found->second) {
        path_.push_back(include);
        if (marks_[include.module] == Mark::kOnPath) {
          Describe(include.module);
          return true;
        }
        if (Visit(include.module)) return true;
        path_.pop_back();
      }
    }
    marks_[module] = Mark::kDone;
    return false;
  }

  // The includes on the path from `module` back to it.
  void Describe(const std::string& module) {
    std::size_t first = path_.size() - 1;
    while (first > 0 && path_[first - 1].module != module) --first;
    for (std::size_t i = first; i < path_.size(); ++i) {
      if (!cycle_.empty()) cycle_ += ", ";
      cycle_ += path_[i].file + " includes " + path_[i].module + ".h";
    }
  }

  const ModuleGraph& graph_;
  std::map<std::string, Mark> marks_;
  std::vector<Include> path_;
  std::string cycle_;
};

TEST(ModuleGraphTest, PlatformModulesIncludeOneAnotherOneWayOnly) {
  const ModuleGraph graph = ReadModuleGraph(fs::path(KITTYCARD_SOURCE_DIR) / "platform");
  std::size_t includes = 0;
  for (const auto& [module, edges] : graph) includes += edges.size();
  ASSERT_GT(includes, 20u) << "the includes between platform modules were not read";
  EXPECT_EQ(CycleFinder(graph).Find(), "") << "platform modules that include one another";
}

TEST(ModuleGraphTest, ACycleIsNamedByTheIncludesThatCloseIt) {
  const struct {
    ModuleGraph graph;
    std::string cycle;
  } cases[] = {
      {{{"a", {{"b", "a.cpp"}}}, {"b", {{"c", "b.h"}}}}, ""},
      {{{"a", {{"b", "a.cpp"}, {"c", "a.cpp"}}}, {"b", {{"c", "b.h"}}}, {"c", {}}}, ""},
      {{{"a", {{"b", "a.cpp"}}}, {"b", {{"a", "b.cpp"}}}}, "a.cpp includes b.h, b.cpp includes a.h"},
      {{{"a", {{"b", "a.h"}}}, {"b", {{"c", "b.h"}}}, {"c", {{"b", "c.cpp"}}}}, "b.h includes c.h, c.cpp includes b.h"},
  };
  for (const auto& c : cases) EXPECT_EQ(CycleFinder(c.graph).Find(), c.cycle);
}

}  // namespace
