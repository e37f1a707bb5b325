#pragma once

namespace quorvane::sim {

// Shuts down, both ways, every connected socket of this process whose local
// end is 127.0.0.1:`port`: the server side of each client connection.
// httplib keeps an idle keep-alive connection open until its timeout even
// after stop(), so without this a platform stopped under a live client would
// take that long to go.
void shut_down_connections_to(int port);

}  // namespace quorvane::sim
