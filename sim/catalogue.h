#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::sim {

struct Track {
  std::string title;
  int audio_status = 200;  // anything but 200: the audio URL answers this status
  // Of every flaky_failures + 1 requests for the audio, the first ones answer
  // 503 and the last one the track: each download sees it fail and recover.
  int flaky_failures = 0;
  // When > 0: the audio is this many bytes of silent frames instead of a
  // short track with its title.
  std::size_t audio_size = 0;
  // When > 0: a request without a Range breaks its connection after this
  // many bytes; a Range request gets the rest.
  std::size_t drop_after = 0;
  // When > 0 (with audio_size): the audio goes out at no more than this
  // many bytes a second, as over a user's line.
  std::size_t audio_bytes_per_second = 0;
};

struct Album {
  std::int64_t id = 0;
  std::string title;
  std::vector<Track> tracks;
  int fail_from_page = 0;  // track pages >= this answer garbage (not JSON); 0 = never
};

struct Catalogue {
  std::vector<Album> albums;

  // The album whose decimal ID is exactly `id`; nullptr for unknown or malformed IDs.
  const Album* find(std::string_view id) const;

  // Albums whose title holds `keyword` (UTF-8 bytes, case-sensitive), in
  // catalogue order; an empty keyword matches every album.
  std::vector<const Album*> matching(std::string_view keyword) const;
};

// The platform the demo shows. Things worth trying:
//   search "故事" (3 pages), "有声" (3 pages), "三国" (1 album), "xyz" (nothing);
//   album 20250001: 12 tracks, 1 page          album 20250002: 45 tracks, 3 pages
//   album 20250003: 1,200 tracks, 60 pages     album 20250004: 5 pages, page 3 on is broken
//   album 20250005: track 7's audio answers 404
//   album 20250006: track titles with "/" and ":" ("第1集/上: 开始")
//   album 20250007: the audio of tracks 2 and 5 fails twice (503), then arrives
//   album 20250008: track 2 (48 MB) breaks at 20 MB and resumes from there
//   album 20250009: 8 tracks of 6 MB at 1.5 MB/s, a download to watch
Catalogue demo_catalogue();

// Short lines the demo shows its user: what to search, which links to paste.
std::vector<std::string> demo_hints();

}  // namespace quorvane::sim
