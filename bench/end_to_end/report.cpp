// Prints the end-to-end table from the runs' own records: each run folder
// holds the platform server's log ("server.log") and what the bench script
// measured beside it ("figures", KEY VALUE lines).
//
//   e2e_report RUN_FOLDER...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

struct Exchange {
  std::string kind;  // "search", "tracks <album>", "audio"
  std::string connection;
  double received = 0;  // seconds
  double sent = -1;
  double bytes = 0;
};

std::string kind_of(const std::string& target) {
  if (target.rfind("/revision/search", 0) == 0) {
    return "search";
  }
  if (target.find("/album/track/") != std::string::npos) {
    const std::size_t at = target.find("albumId=");
    return "tracks " + target.substr(at + 8, target.find('&', at) - at - 8);
  }
  return "audio";
}

// In the order the requests arrived; an answer belongs to the oldest
// unanswered request of its connection.
std::vector<Exchange> read_log(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  std::vector<Exchange> exchanges;
  std::map<std::string, std::vector<std::size_t>> open;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string event, server, target;
    long long micros = 0;
    int port = 0;
    fields >> event >> micros >> server >> port;
    const std::string connection = server + ":" + std::to_string(port);
    if (event == "recv") {
      fields >> target;
      open[connection].push_back(exchanges.size());
      exchanges.push_back({kind_of(target), connection, static_cast<double>(micros) / 1e6});
    } else if (event == "sent") {
      int status = 0;
      double bytes = 0;
      fields >> status >> bytes;
      auto& waiting = open[connection];
      if (waiting.empty()) {
        throw std::runtime_error("an answer without its request in " + path);
      }
      Exchange& answered = exchanges[waiting.front()];
      waiting.erase(waiting.begin());
      answered.sent = static_cast<double>(micros) / 1e6;
      answered.bytes = bytes;
    }
  }
  return exchanges;
}

// Consecutive exchanges of one kind; the program runs each phase first, curl after it.
std::vector<std::vector<Exchange>> phases(const std::vector<Exchange>& exchanges) {
  std::vector<std::vector<Exchange>> out;
  for (const Exchange& exchange : exchanges) {
    if (out.empty() || out.back().front().kind != exchange.kind) {
      out.emplace_back();
    }
    out.back().push_back(exchange);
  }
  return out;
}

double span(const std::vector<Exchange>& phase) {
  double last = 0;
  for (const Exchange& exchange : phase) {
    last = std::max(last, exchange.sent);
  }
  return last - phase.front().received;
}

struct Figures {
  std::map<std::string, double> values;
  std::string load;
};

void add_phase_figures(const std::vector<Exchange>& phase, const std::string& who, Figures& run) {
  const std::string kind = phase.front().kind;
  std::string name = kind == "search" ? "search" : kind == "audio" ? "download" : "";
  if (kind == "tracks 40000001") {
    name = "album";
  }
  if (name.empty()) {
    return;
  }
  run.values[name + " " + who] = span(phase);
  run.values[name + " " + who + " pages"] = static_cast<double>(phase.size());
  std::set<std::string> connections;
  for (const Exchange& exchange : phase) {
    connections.insert(exchange.connection);
  }
  run.values[name + " " + who + " connections"] = static_cast<double>(connections.size());
  if (name != "download") {
    return;
  }
  double small_arrival = 0, small_gap = 0, large_arrival = 0, large_gap = NAN;
  int small = 0, small_gaps = 0;
  for (std::size_t i = 0; i < phase.size(); ++i) {
    const bool large = phase[i].bytes > 100 * kMiB;
    const double arrival = phase[i].sent - phase[i].received;
    const double gap = i + 1 < phase.size() ? phase[i + 1].received - phase[i].sent : NAN;
    if (large) {
      large_arrival = arrival;
      large_gap = gap;
    } else {
      small_arrival += arrival;
      ++small;
      if (!std::isnan(gap)) {
        small_gap += gap;
        ++small_gaps;
      }
    }
  }
  run.values["20 MiB arrival " + who] = small ? small_arrival / small : NAN;
  run.values["20 MiB gap " + who] = small_gaps ? small_gap / small_gaps : NAN;
  run.values["200 MiB arrival " + who] = large_arrival;
  if (!std::isnan(large_gap)) {
    run.values["200 MiB gap " + who] = large_gap;
  }
}

Figures read_run(const std::string& folder) {
  Figures run;
  const std::vector<std::vector<Exchange>> all = phases(read_log(folder + "/server.log"));
  std::map<std::string, int> seen;
  for (const auto& phase : all) {
    add_phase_figures(phase, seen[phase.front().kind]++ == 0 ? "program" : "curl", run);
  }
  std::ifstream in(folder + "/figures");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "load") {
      std::getline(fields, run.load);
      continue;
    }
    double value = NAN;
    fields >> value;
    run.values[key] = value;
  }
  const auto& v = run.values;
  if (v.count("rss_before_download_kib") && v.count("hwm_after_download_kib")) {
    // The body held in a memory file counts as well as the resident growth.
    const double held = v.count("memory_files_peak_kib") ? v.at("memory_files_peak_kib") : 0.0;
    run.values["extra peak / body"] =
        (v.at("hwm_after_download_kib") - v.at("rss_before_download_kib") + held) * 1024.0 / (200 * kMiB);
  }
  if (v.count("stall_walk_ms") && v.count("stall_idle_longest_ms")) {
    run.values["stall beyond idle ms"] = v.at("stall_walk_ms") - v.at("stall_idle_longest_ms");
  }
  return run;
}

struct Stat {
  double median = NAN, low = NAN, high = NAN;
};

Stat stat_of(const std::vector<Figures>& runs, const std::string& key,
             double (*derive)(const Figures&, const std::string&) = nullptr) {
  std::vector<double> values;
  for (const Figures& run : runs) {
    const double value = derive ? derive(run, key)
                                : (run.values.count(key) ? run.values.at(key) : NAN);
    if (!std::isnan(value)) {
      values.push_back(value);
    }
  }
  if (values.empty()) {
    return {};
  }
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

double ratio(const Figures& run, const std::string& phase) {
  const auto& v = run.values;
  const std::string ours = phase + " program", theirs = phase + " curl";
  return v.count(ours) && v.count(theirs) ? v.at(ours) / v.at(theirs) : NAN;
}

double startup_ratio(const Figures& run, const std::string&) {
  const auto& v = run.values;
  return v.count("startup_program_s") && v.count("startup_plain_s")
             ? v.at("startup_program_s") / v.at("startup_plain_s")
             : NAN;
}

double startup_extra_mib(const Figures& run, const std::string&) {
  const auto& v = run.values;
  return v.count("startup_program_kib") && v.count("startup_plain_kib")
             ? (v.at("startup_program_kib") - v.at("startup_plain_kib")) / 1024.0
             : NAN;
}

std::string show(const Stat& stat, const char* format, double scale = 1) {
  char text[128];
  char low[32], high[32];
  std::snprintf(text, sizeof text, format, stat.median * scale);
  std::snprintf(low, sizeof low, format, stat.low * scale);
  std::snprintf(high, sizeof high, format, stat.high * scale);
  return std::string(text) + " (" + low + "-" + high + ")";
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::cerr << "usage: e2e_report RUN_FOLDER...\n";
    return 2;
  }
  try {
    std::vector<Figures> runs;
    for (int i = 1; i < argc; ++i) {
      runs.push_back(read_run(argv[i]));
    }
    std::printf("%zu runs; each figure is the median, with the lowest and highest in brackets.\n\n",
                runs.size());
    std::printf("| figure | program | reference | ratio | goal |\n|---|---|---|---|---|\n");
    struct Phase {
      const char* key;
      const char* label;
      double goal;
    };
    for (const Phase& phase : {Phase{"search", "search, 200 pages of 20 albums", 2.0},
                               Phase{"album", "album, 500 pages of 20 tracks", 2.0},
                               Phase{"download", "download, ten 20 MiB tracks and one of 200 MiB, to files", 1.15}}) {
      const std::string key = phase.key;
      const Stat ours = stat_of(runs, key + " program");
      const Stat theirs = stat_of(runs, key + " curl");
      const Stat times = stat_of(runs, key, ratio);
      const Stat pages = stat_of(runs, key + " program pages");
      const Stat ours_connections = stat_of(runs, key + " program connections");
      const Stat curl_connections = stat_of(runs, key + " curl connections");
      std::string per_page;
      if (key != "download" && pages.median > 0) {
        char text[64];
        std::snprintf(text, sizeof text, ", %.2f ms a request", ours.median / pages.median * 1000);
        per_page = text;
      }
      std::printf("| %s | %s s%s, %.0f connection(s) | curl: %s s, %.0f connection(s) | %s | <= %.2fx: %s |\n",
                  phase.label, show(ours, "%.3f").c_str(), per_page.c_str(),
                  ours_connections.high, show(theirs, "%.3f").c_str(), curl_connections.high,
                  show(times, "%.2fx").c_str(), phase.goal, verdict(times.median <= phase.goal));
    }
    const Stat extra = stat_of(runs, "extra peak / body");
    const Stat curl_peak = stat_of(runs, "curl_download_peak_kib");
    std::printf("| extra peak memory for the 200 MiB track | %s the body | curl: %s MiB resident | | <= 1.25x the body: %s |\n",
                show(extra, "%.2fx").c_str(), show(curl_peak, "%.1f", 1 / 1024.0).c_str(),
                verdict(extra.median <= 1.25));
    const Stat stall = stat_of(runs, "stall beyond idle ms");
    const Stat walk = stat_of(runs, "stall_walk_ms");
    const Stat idle = stat_of(runs, "stall_idle_longest_ms");
    std::printf("| longest UI stall during the album walk | %s ms beyond idle (longest ping %s ms) | at rest: longest ping %s ms | | <= 16 ms: %s |\n",
                show(stall, "%.1f").c_str(), show(walk, "%.1f").c_str(), show(idle, "%.1f").c_str(),
                verdict(stall.median <= 16));
    const Stat ours_start = stat_of(runs, "startup_program_s");
    const Stat ours_kib = stat_of(runs, "startup_program_kib");
    const Stat plain_start = stat_of(runs, "startup_plain_s");
    const Stat plain_kib = stat_of(runs, "startup_plain_kib");
    const Stat start_ratio = stat_of(runs, "", startup_ratio);
    const Stat start_extra = stat_of(runs, "", startup_extra_mib);
    std::printf("| start-up to the first painted frame | %s s, %s MiB resident | plain window: %s s, %s MiB | %s, +%s MiB | <= 1.3x and +10 MiB: %s |\n",
                show(ours_start, "%.3f").c_str(), show(ours_kib, "%.1f", 1 / 1024.0).c_str(),
                show(plain_start, "%.3f").c_str(), show(plain_kib, "%.1f", 1 / 1024.0).c_str(),
                show(start_ratio, "%.2fx").c_str(), show(start_extra, "%.1f").c_str(),
                verdict(start_ratio.median <= 1.3 && start_extra.median <= 10));

    std::printf("\nDownload, track by track (arrival: first request byte to last answer byte; gap: to the next request):\n");
    for (const char* who : {"program", "curl"}) {
      const std::string w = who;
      const Stat large_gap = stat_of(runs, "200 MiB gap " + w);
      std::printf("  %-7s 20 MiB: arrival %s ms, gap %s ms; 200 MiB: arrival %s ms%s\n", who,
                  show(stat_of(runs, "20 MiB arrival " + w), "%.1f", 1000).c_str(),
                  show(stat_of(runs, "20 MiB gap " + w), "%.1f", 1000).c_str(),
                  show(stat_of(runs, "200 MiB arrival " + w), "%.1f", 1000).c_str(),
                  std::isnan(large_gap.median) ? "" : (", gap " + show(large_gap, "%.1f", 1000) + " ms").c_str());
    }
    std::printf("\nLoad average (1, 5, 15 min) at the start of each run:\n");
    for (std::size_t i = 0; i < runs.size(); ++i) {
      std::printf("  run %zu:%s\n", i + 1, runs[i].load.c_str());
    }
  } catch (const std::exception& failure) {
    std::cerr << "e2e_report: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
