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

// One request and its answer, joined from a "recv" and a "sent" line. Times are the log's
// microseconds divided by 1e6; `sent` stays -1 until the answer's line is read.
struct Exchange {
  std::string kind;  // "search", "tracks <album>", "audio"
  std::string connection;
  double received = 0;  // seconds
  double sent = -1;
  double bytes = 0;
};

// Sorts a request by its target, and whatever is neither a search nor a track list counts as
// audio. The album's id becomes part of the kind, so walks of two albums never share a phase:
// "albumId=40000001&" gives "tracks 40000001". The 8 is the length of "albumId="; with no '&'
// after the id, substr stops at the end of the target.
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
  // For each connection, the requests still waiting for an answer, oldest first. They are kept as
  // indices because push_back on `exchanges` may move its elements, which would break pointers or
  // references.
  std::map<std::string, std::vector<std::size_t>> open;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string event, server, target;
    long long micros = 0;
    int port = 0;
    fields >> event >> micros >> server >> port;
    // The client's port tells the connections to one server apart; add_phase_figures counts these
    // names to get the number of connections.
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
      // A "sent" line with no open request means the log can't be paired up, so the whole report
      // ends rather than print figures from wrong pairs.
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

// Consecutive exchanges of one kind; the program runs each phase first, curl
// after it. Between the two the bench rests for seconds, so a pause of two
// seconds parts them where nothing else does (a run of the download alone).
std::vector<std::vector<Exchange>> phases(const std::vector<Exchange>& exchanges) {
  constexpr double kPause = 2.0;
  std::vector<std::vector<Exchange>> out;
  for (const Exchange& exchange : exchanges) {
    // The empty check has to come first, since back() on an empty vector is undefined. The pause
    // runs from the end of the previous answer, not from its request: a 200 MiB body at 100 Mbit/s
    // takes about 16.8 s, and would otherwise part a download in two.
    if (out.empty() || out.back().front().kind != exchange.kind ||
        exchange.received - out.back().back().sent >= kPause) {
      out.emplace_back();
    }
    out.back().push_back(exchange);
  }
  return out;
}

// Seconds from the first request to the latest answer. It takes the maximum because the last
// request to arrive need not be the last one answered. The phase must not be empty; phases() puts
// an exchange into each group it opens.
double span(const std::vector<Exchange>& phase) {
  double last = 0;
  for (const Exchange& exchange : phase) {
    last = std::max(last, exchange.sent);
  }
  return last - phase.front().received;
}

// All figures of one run, from the log and from the bench script alike, share one map under text
// keys. A key that is absent means "not measured", which stat_of skips, so a run may leave phases
// out.
struct Figures {
  std::map<std::string, double> values;
  std::string load;
  std::string profile = "loopback";
  std::string folder;
};

// Stores a phase's figures under keys such as "album program", "album program pages" and "album
// program connections", which print_phases and ratio put together again from the same parts. Track
// lists of any album but 40000001 are left out, among them the download album's.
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
    // The bodies are 20 or 200 MiB, so a limit of 100 MiB tells them apart by the bytes sent,
    // without looking at the track's name.
    const bool large = phase[i].bytes > 100 * kMiB;
    const double arrival = phase[i].sent - phase[i].received;
    // The time the client spends between two tracks, from the end of one answer to the arrival of
    // the next request. The last track has no next request, so its gap is NAN and stays out of the
    // mean.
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
  // When the 200 MiB track comes last it has no gap; the key is then left out, and main prints
  // that line without one.
  if (!std::isnan(large_gap)) {
    run.values["200 MiB gap " + who] = large_gap;
  }
}

Figures read_run(const std::string& folder) {
  Figures run;
  const std::vector<std::vector<Exchange>> all = phases(read_log(folder + "/server.log"));
  std::map<std::string, int> seen;
  for (const auto& phase : all) {
    // Whose phase it is follows from the order alone: the first of its kind is the program's, a
    // later one curl's. The bench therefore has to run the program before curl in each phase.
    add_phase_figures(phase, seen[phase.front().kind]++ == 0 ? "program" : "curl", run);
  }
  std::ifstream in(folder + "/figures");
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "load") {
      // The rest of the line is kept as text, with its leading space, which parts it from the
      // colon when main prints it.
      std::getline(fields, run.load);
      continue;
    }
    if (key == "profile") {
      fields >> run.profile;
      continue;
    }
    // A key with no value after it keeps NAN, and stat_of passes over it.
    double value = NAN;
    fields >> value;
    run.values[key] = value;
  }
  // A reference, not a copy, so it sees the figures added to run.values below.
  const auto& v = run.values;
  if (v.count("rss_before_download_kib") && v.count("hwm_after_download_kib")) {
    // A body held in a memory file would not show in the resident size: it counts beside the growth.
    const double held = v.count("memory_files_peak_kib") ? v.at("memory_files_peak_kib") : 0.0;
    // Growth over the resident size before the download, as a share of the 200 MiB body. With
    // 50000 KiB before, a peak of 70480 and 204800 held in memory files, that is 225280 * 1024 /
    // 209715200 = 1.1.
    run.values["extra peak / body"] =
        (v.at("hwm_after_download_kib") - v.at("rss_before_download_kib") + held) * 1024.0 / (200 * kMiB);
  }
  if (v.count("stall_walk_ms") && v.count("stall_idle_median_ms")) {
    run.values["stall beyond idle ms"] = v.at("stall_walk_ms") - v.at("stall_idle_median_ms");
  }
  for (const char* phase : {"search", "album", "download"}) {
    const std::string ours = std::string("cpu_") + phase + "_ms";
    const std::string theirs = std::string("curl_cpu_") + phase + "_ms";
    // A curl time of zero would make the ratio infinite, so the figure is left out for that run.
    if (v.count(ours) && v.count(theirs) && v.at(theirs) > 0) {
      run.values[std::string(phase) + " cpu ratio"] = v.at(ours) / v.at(theirs);
    }
  }
  run.folder = folder;
  return run;
}

struct Stat {
  double median = NAN, low = NAN, high = NAN;
};

// Median, lowest and highest of one figure over the runs, or of what `derive` works out for each
// run. Runs without the figure are dropped, so the median may rest on fewer runs than were given.
// {3, 1, 10, 2} gives a median of 2.5, with 1 and 10 as the ends.
Stat stat_of(const std::vector<Figures>& runs, const std::string& key,
             double (*derive)(const Figures&, const std::string&) = nullptr) {
  std::vector<double> values;
  for (const Figures& run : runs) {
    const double value = derive ? derive(run, key) : (run.values.count(key) ? run.values.at(key) : NAN);
    // NAN has to go before the sort: it compares false with everything, which breaks the ordering
    // std::sort relies on.
    if (!std::isnan(value)) {
      values.push_back(value);
    }
  }
  // With nothing measured all three stay NAN, by which the callers skip a row or print "not
  // measured".
  if (values.empty()) {
    return {};
  }
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

// Worked out within each run, so the table shows the median of the ratios and not the ratio of two
// medians; whatever slows a whole run weighs on both sides.
double ratio(const Figures& run, const std::string& phase) {
  const auto& v = run.values;
  const std::string ours = phase + " program", theirs = phase + " curl";
  return v.count(ours) && v.count(theirs) ? v.at(ours) / v.at(theirs) : NAN;
}

// The second parameter is there only to fit stat_of's `derive`; callers pass an empty key, and the
// start-up figures are looked up by fixed names.
double startup_ratio(const Figures& run, const std::string&) {
  const auto& v = run.values;
  return v.count("startup_program_s") && v.count("startup_plain_s")
             ? v.at("startup_program_s") / v.at("startup_plain_s")
             : NAN;
}

double startup_cpu_ratio(const Figures& run, const std::string&) {
  const auto& v = run.values;
  return v.count("startup_program_cpu_s") && v.count("startup_plain_cpu_s") && v.at("startup_plain_cpu_s") > 0
             ? v.at("startup_program_cpu_s") / v.at("startup_plain_cpu_s")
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

struct Phase {
  const char* key;
  const char* label;
};
// The keys here are the parts from which the figures' names are built, and main reads its CPU
// limits by position in this array, so a phase added or moved here needs the same change there.
constexpr Phase kPhases[] = {{"search", "search, 200 pages of 20 albums"},
                             {"album", "album, 500 pages of 20 tracks"},
                             {"download", "download, ten 20 MiB tracks and one of 200 MiB, to files"}};

// The time and CPU of each phase beside curl's, and where the program's CPU went.
void print_phases(const std::vector<Figures>& runs) {
  std::printf(
      "| phase | program | curl | time ratio | program CPU | curl CPU | CPU ratio |\n"
      "|---|---|---|---|---|---|---|\n");
  for (const Phase& phase : kPhases) {
    const std::string key = phase.key;
    const Stat pages = stat_of(runs, key + " program pages");
    const Stat ours = stat_of(runs, key + " program");
    if (std::isnan(ours.median)) {
      continue;  // a phase the runs left out
    }
    std::string per_page;
    // The downloads are left out, as a mean over tracks of 20 and 200 MiB would say little. For
    // the others, 200 pages in 0.5 s give 2.50 ms a request.
    if (key != "download" && pages.median > 0) {
      char text[64];
      std::snprintf(text, sizeof text, ", %.2f ms a request", ours.median / pages.median * 1000);
      per_page = text;
    }
    // Connections are shown as the highest count of any run, so a single run that opened more than
    // the others is not hidden by the median.
    std::printf("| %s | %s s%s, %.0f connection(s) | %s s, %.0f connection(s) | %s | %s s | %s s | %s |\n", phase.label,
                show(ours, "%.3f").c_str(), per_page.c_str(), stat_of(runs, key + " program connections").high,
                show(stat_of(runs, key + " curl"), "%.3f").c_str(), stat_of(runs, key + " curl connections").high,
                show(stat_of(runs, key, ratio), "%.2fx").c_str(),
                show(stat_of(runs, "cpu_" + key + "_ms"), "%.2f", 1e-3).c_str(),
                show(stat_of(runs, "curl_cpu_" + key + "_ms"), "%.2f", 1e-3).c_str(),
                show(stat_of(runs, key + " cpu ratio"), "%.2fx").c_str());
  }
  std::printf("\nThe program's CPU by thread (s; median of the runs):\n");
  for (const Phase& phase : kPhases) {
    const std::string prefix = std::string("thread_") + phase.key + "_";
    std::set<std::string> kinds;
    for (const Figures& run : runs) {
      for (const auto& [key, value] : run.values) {
        if (key.rfind(prefix, 0) == 0) {
          // Cuts the prefix and the three characters of "_ms": "thread_album_worker_ms" gives
          // "worker". The set gathers the kinds from all runs, so one seen in a single run is
          // listed too.
          kinds.insert(key.substr(prefix.size(), key.size() - prefix.size() - 3));
        }
      }
    }
    if (kinds.empty()) {
      continue;
    }
    std::printf("  %-8s", phase.key);
    for (const std::string& kind : kinds) {
      const Stat spent = stat_of(runs, prefix + kind + "_ms");
      // Threads with no CPU time are left out to keep the line short, but "ui" and "worker" are
      // shown even at 0.
      if (spent.median > 0 || kind == "ui" || kind == "worker") {
        std::printf(" %s %.2f", kind.c_str(), spent.median / 1000);
      }
    }
    std::printf("\n");
  }
}

// One row of the goals table. The limit is in the unit shown, so a figure kept in ms with a limit
// in seconds needs a scale of 1e-3.
struct Goal {
  std::string what;
  Stat figure;
  const char* format;
  double limit;  // in the unit shown
  const char* unit;
  double scale = 1;  // from the figure to the unit shown
};

void print_goals(const std::vector<Goal>& goals) {
  std::printf("| goal | figure (median, lowest-highest) | limit | |\n|---|---|---|---|\n");
  for (const Goal& goal : goals) {
    // The verdict uses the median before rounding: 1.054 against a limit of 1.05 prints as 1.05
    // and is still "NOT met".
    std::printf(
        "| %s | %s%s | <= %g%s | %s |\n", goal.what.c_str(), show(goal.figure, goal.format, goal.scale).c_str(),
        goal.unit, goal.limit, goal.unit,
        std::isnan(goal.figure.median) ? "not measured" : verdict(goal.figure.median * goal.scale <= goal.limit));
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::cerr << "usage: e2e_report RUN_FOLDER...\n";
    return 2;
  }
  try {
    std::map<std::string, std::vector<Figures>> by_profile;
    std::vector<Figures> all;
    for (int i = 1; i < argc; ++i) {
      Figures run = read_run(argv[i]);
      // This copy has to come before the move below, which leaves `run` without its figures.
      by_profile[run.profile].push_back(run);
      all.push_back(std::move(run));
    }
    // The order of the sections. A run of any other profile gets no table, but still counts in the
    // goals marked "all runs".
    const char* profile_names[][2] = {{"loopback", "loopback: the platform answers at once"},
                                      {"network", "network: each answer 20 ms after its request, audio at 100 Mbit/s"},
                                      {"loaded", "loaded: loopback, two CPU-bound processes at nice 10 throughout"}};
    std::printf("Each figure is the median of the runs, with the lowest and highest in brackets.\n");
    for (const auto& [name, label] : profile_names) {
      const auto found = by_profile.find(name);
      if (found == by_profile.end()) {
        continue;
      }
      std::printf("\n## %s (%zu runs)\n\n", label, found->second.size());
      print_phases(found->second);
    }
    // runs_of returns a reference, so the empty list for an absent profile has to live as long as
    // main uses it; a temporary would be gone at once.
    const std::vector<Figures> none;
    const auto runs_of = [&](const char* name) -> const std::vector<Figures>& {
      const auto found = by_profile.find(name);
      return found == by_profile.end() ? none : found->second;
    };
    const std::vector<Figures>& loopback = runs_of("loopback");
    const std::vector<Figures>& network = runs_of("network");
    const std::vector<Figures>& loaded = runs_of("loaded");

    // The program's CPU over the network on this machine when these goals
    // were set (three runs each); a build may use at most 10% more.
    const double todays_cpu[][2] = {{0.45, 0.49}, {0.74, 0.85}, {1.47, 1.52}};
    std::vector<Goal> goals;
    for (const Phase& phase : kPhases) {
      goals.push_back({std::string("1. network, ") + phase.key + ": time / curl's", stat_of(network, phase.key, ratio),
                       "%.2f", 1.05, "x"});
    }
    for (std::size_t i = 0; i < std::size(kPhases); ++i) {
      char what[128];
      // The doubled percent sign becomes a single one here; print_goals passes the text through
      // %s, so it isn't read as a format again.
      std::snprintf(what, sizeof what, "2. network, %s: CPU, at most 10%% over %.2f-%.2f s", kPhases[i].key,
                    todays_cpu[i][0], todays_cpu[i][1]);
      goals.push_back({what, stat_of(network, std::string("cpu_") + kPhases[i].key + "_ms"), "%.2f",
                       todays_cpu[i][1] * 1.1, " s", 1e-3});
    }
    goals.push_back({"3. loopback, album walk: longest stall beyond the idle median",
                     stat_of(loopback, "stall beyond idle ms"), "%.1f", 16, " ms"});
    goals.push_back({"3. loaded, album walk: longest stall beyond the idle median",
                     stat_of(loaded, "stall beyond idle ms"), "%.1f", 16, " ms"});
    // With a limit of 0 this goal is met only when the median run used no measurable CPU at rest.
    goals.push_back({"4. at rest: CPU in 3 s (all runs)", stat_of(all, "rest_cpu_ms"), "%.0f", 0, " ms"});
    goals.push_back({"4. peak memory for the 200 MiB track / the body (all runs)", stat_of(all, "extra peak / body"),
                     "%.2f", 1.25, "x"});
    goals.push_back({"4. start-up to the first painted frame / a plain window's", stat_of(loopback, "", startup_ratio),
                     "%.2f", 1.2, "x"});
    goals.push_back({"4. exit after a close (all runs)", stat_of(all, "exit_ms"), "%.0f", 2000, " ms"});
    std::printf("\n## Goals\n\n");
    print_goals(goals);

    std::printf(
        "\nAlso: start-up %s s and %s MiB resident beside a plain window's %s s and %s MiB (+%s MiB);"
        " curl's peak in the download %s MiB resident.\n",
        show(stat_of(loopback, "startup_program_s"), "%.3f").c_str(),
        show(stat_of(loopback, "startup_program_kib"), "%.1f", 1 / 1024.0).c_str(),
        show(stat_of(loopback, "startup_plain_s"), "%.3f").c_str(),
        show(stat_of(loopback, "startup_plain_kib"), "%.1f", 1 / 1024.0).c_str(),
        show(stat_of(loopback, "", startup_extra_mib), "%.1f").c_str(),
        show(stat_of(loopback, "curl_download_peak_kib"), "%.1f", 1 / 1024.0).c_str());
    std::printf("Start-up CPU until the first painted frame %s s beside a plain window's %s s (%sx).\n",
                show(stat_of(loopback, "startup_program_cpu_s"), "%.3f").c_str(),
                show(stat_of(loopback, "startup_plain_cpu_s"), "%.3f").c_str(),
                show(stat_of(loopback, "", startup_cpu_ratio), "%.2f").c_str());
    std::printf("On loopback, the window's longest ping during the album walk %s ms, at rest %s ms (median %s ms).\n",
                show(stat_of(loopback, "stall_walk_ms"), "%.1f").c_str(),
                show(stat_of(loopback, "stall_idle_longest_ms"), "%.1f").c_str(),
                show(stat_of(loopback, "stall_idle_median_ms"), "%.2f").c_str());
    std::printf("Under load, the window's longest ping during the album walk %s ms, at rest %s ms (median %s ms).\n",
                show(stat_of(loaded, "stall_walk_ms"), "%.1f").c_str(),
                show(stat_of(loaded, "stall_idle_longest_ms"), "%.1f").c_str(),
                show(stat_of(loaded, "stall_idle_median_ms"), "%.2f").c_str());
    std::printf(
        "\nDownload on loopback, track by track (arrival: first request byte to last answer byte; gap: to the next request):\n");
    for (const char* who : {"program", "curl"}) {
      const std::string w = who;
      const Stat large_gap = stat_of(loopback, "200 MiB gap " + w);
      // The log's times are in seconds, hence the scale of 1000. The string built for the gap is a
      // temporary that lives until the printf call is over, so its c_str() stays valid.
      std::printf("  %-7s 20 MiB: arrival %s ms, gap %s ms; 200 MiB: arrival %s ms%s\n", who,
                  show(stat_of(loopback, "20 MiB arrival " + w), "%.1f", 1000).c_str(),
                  show(stat_of(loopback, "20 MiB gap " + w), "%.1f", 1000).c_str(),
                  show(stat_of(loopback, "200 MiB arrival " + w), "%.1f", 1000).c_str(),
                  std::isnan(large_gap.median) ? "" : (", gap " + show(large_gap, "%.1f", 1000) + " ms").c_str());
    }
    std::printf("\nLoad average (1, 5, 15 min) at the start of each run:\n");
    // Lists the runs in the order of the command line, whatever their profile, so that a figure
    // out of line can be set beside the load its run started under.
    for (const Figures& run : all) {
      std::printf("  %s:%s\n", run.folder.c_str(), run.load.c_str());
    }
  } catch (const std::exception& failure) {
    std::cerr << "e2e_report: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
