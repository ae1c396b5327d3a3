// The console report of Google Benchmark, keeping the time per item of every
// run so that a benchmark program can print ratios after the runs. With
// --benchmark_repetitions the median of the repetitions counts.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class PerItemReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto items = run.counters.find("items_per_second");
      if (items == run.counters.end() || items->second.value <= 0) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.str();
      if (median || !medians_.count(name)) perItem_[name] = 1e9 / items->second.value;
      if (median) medians_.insert(name);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Nanoseconds per item of the first run whose name begins with prefix; 0
  // when there is none.
  double NanosecondsPerItem(const std::string& prefix) const {
    for (const auto& [runName, ns] : perItem_)
      if (runName.rfind(prefix, 0) == 0) return ns;
    return 0;
  }

 private:
  std::map<std::string, double> perItem_;
  std::set<std::string> medians_;
};
