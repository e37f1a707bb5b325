/*
 * Builds the bench's catalogue and chooses the sizes of its audio; both take the download album's
 * id and track count from the same constants, so the last track listed is the one answered with
 * the large body.
 */
#include "bench/end_to_end/bench_catalogue.h"

#include <string_view>

namespace quorvane::bench {
namespace {

constexpr std::size_t kSearchAlbums = 200 * 20;
constexpr std::size_t kLongAlbumTracks = 500 * 20;
constexpr std::size_t kDownloadTracks = 11;
// The 4000 search albums take the ids 30000001 to 30004000, which stay clear of the two album ids
// in the header.
constexpr std::int64_t kFirstSearchAlbum = 30000001;

}  // namespace

sim::Catalogue bench_catalogue() {
  sim::Catalogue catalogue;
  for (std::size_t i = 0; i < kSearchAlbums; ++i) {
    catalogue.albums.push_back({kFirstSearchAlbum + static_cast<std::int64_t>(i),
                                std::string(kBenchKeyword) + "有声专辑 第" + std::to_string(i + 1) + "部",
                                {}});
  }
  sim::Album long_album{std::stoll(kLongAlbumId), "长篇连播", {}};
  for (std::size_t i = 0; i < kLongAlbumTracks; ++i) {
    long_album.tracks.push_back({"长篇连播 第" + std::to_string(i + 1) + "集"});
  }
  catalogue.albums.push_back(std::move(long_album));
  sim::Album download_album{std::stoll(kDownloadAlbumId), "下载合集", {}};
  for (std::size_t i = 0; i < kDownloadTracks; ++i) {
    download_album.tracks.push_back({"下载合集 第" + std::to_string(i + 1) + "集"});
  }
  catalogue.albums.push_back(std::move(download_album));
  return catalogue;
}

std::optional<sim::Reply> bench_audio(const sim::Request& request) {
  const std::string prefix = "/audio/" + std::string(kDownloadAlbumId) + "/";
  if (request.server != "mobile" || !request.path.starts_with(prefix)) {
    return std::nullopt;
  }
  const std::string_view track = std::string_view(request.path).substr(prefix.size());
  sim::Reply reply;
  reply.content_type = "audio/mpeg";
  // Only "11.mp3" gets 200 MiB; any other name under the prefix gets 20 MiB, with no check that
  // the album lists it.
  reply.generated_size = track == std::to_string(kDownloadTracks) + ".mp3" ? kLargeTrackBytes : kSmallTrackBytes;
  return reply;
}

}  // namespace quorvane::bench
