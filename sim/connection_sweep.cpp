/*
 * Finds sockets by going through the process's own descriptor numbers, not through a list kept by
 * the servers. The numbers are gathered first, then each one is tested by its local address and,
 * where asked, by its peer. Matches are shut down but not closed, so the owner of a descriptor
 * still has to close it.
 */
#include "sim/connection_sweep.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane::sim {
namespace {

// Numbers that are not sockets, or are closed again by the time they are tested, fail getsockname
// and are passed over.
std::vector<int> open_descriptors() {
  std::vector<int> fds;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string name = entry.path().filename().string();
    int fd = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec == std::errc{}) {
      fds.push_back(fd);
    }
  }
  if (error || fds.empty()) {  // no /proc: try every descriptor number there can be
    const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = 0; fd < limit; ++fd) {
      fds.push_back(fd);
    }
  }
  return fds;
}

bool is_loopback_port(const sockaddr_storage& address, int port) {
  if (address.ss_family != AF_INET) {
    return false;
  }
  // Copied bytewise, as reading the storage through a cast pointer would run into the aliasing
  // rules.
  sockaddr_in inet{};
  std::copy_n(reinterpret_cast<const char*>(&address), sizeof inet, reinterpret_cast<char*>(&inet));
  return inet.sin_addr.s_addr == htonl(INADDR_LOOPBACK) && ntohs(inet.sin_port) == port;
}

// remote_port 0: any connected peer.
void shut_down_matching(int port, int remote_port) {
  for (const int fd : open_descriptors()) {
    sockaddr_storage local{};
    socklen_t local_size = sizeof local;
    sockaddr_storage peer{};
    socklen_t peer_size = sizeof peer;
    // A listening socket has the same local port but no peer, so getpeername fails and it is left
    // alone.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) == 0 && is_loopback_port(local, port) &&
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_size) == 0 &&
        (remote_port == 0 || is_loopback_port(peer, remote_port))) {
      ::shutdown(fd, SHUT_RDWR);
    }
  }
}

}  // namespace

void shut_down_connections_to(int port) { shut_down_matching(port, 0); }

// A client socket in the same process has the two ports the other way round, so only the server's
// end matches.
void shut_down_connection(int port, int remote_port) { shut_down_matching(port, remote_port); }

}  // namespace quorvane::sim
